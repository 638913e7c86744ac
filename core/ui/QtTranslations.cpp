#include "core/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace QtTranslations {

namespace {
const QString kBaseName = QStringLiteral("qtbase_zh_CN");
QPointer<QTranslator> s_installed;
} // namespace

QString BaseFile()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') + kBaseName + QStringLiteral(".qm");
}

bool Install(QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return fail(QStringLiteral("no application"));
    if (s_installed)
        return true;
    const QString file = BaseFile();
    if (!QFileInfo::exists(file))
        return fail(QStringLiteral("Qt translation file missing: %1 (package qt6-translations-l10n)").arg(file));
    auto* translator = new QTranslator(app);
    if (!translator->load(file)) {
        delete translator;
        return fail(QStringLiteral("Qt translation file unreadable: %1").arg(file));
    }
    if (!QCoreApplication::installTranslator(translator)) {
        delete translator;
        return fail(QStringLiteral("Qt translation file holds no texts: %1").arg(file));
    }
    s_installed = translator;
    return true;
}

} // namespace QtTranslations
