#include "core/ui/GlobalObjFrm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Brisa电商进销存系统V30"));
    return GlobalObjFrm::Run();
}
