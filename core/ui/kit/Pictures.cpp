#include "core/ui/kit/Pictures.h"

#include <QFile>

static void InitPictureResources()
{
    Q_INIT_RESOURCE(resources);
}

void EnsurePictureResources()
{
    static const bool done = [] {
        InitPictureResources();
        return true;
    }();
    (void)done;
}

QPixmap LoadPicture(const QString& name)
{
    EnsurePictureResources();
    return QPixmap(QStringLiteral(":/images/") + name);
}

QPixmap ButtonPicture(int style)
{
    return style == 0 ? LoadPicture(QStringLiteral("buttons/MyBtn1Left.png")) : QPixmap();
}

QPixmap ButtonHotPicture(int style)
{
    return style == 0 ? LoadPicture(QStringLiteral("buttons/MyBtn1SelLeft.png")) : QPixmap();
}

QPixmap ToolbarPicture(const QString& name)
{
    return LoadPicture(QStringLiteral("toolbar/%1.png").arg(name));
}
