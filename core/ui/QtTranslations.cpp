/*
 * Installs Qt's own simplified-Chinese texts into the running application, at most once per run.
 * Install checks that an application exists, then loads the base module's file from Qt's
 * translations folder into a translator owned by the application and installs it. After that it
 * installs a second translator that answers the few file-icon-provider texts. s_installed holds
 * the first translator, so later calls return true without loading again; being a QPointer, it
 * reads null once that translator is deleted.
 */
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

// Texts Qt shows that its Chinese file leaves out: the kinds of entries in the file
// dialog's list ("类型" column), which Qt names in the context of its file icon provider.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // It loads no file, so this override keeps it from reporting itself empty to Qt.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        // Only the file icon provider's texts are answered; a null QString lets Qt go on to the
        // other installed translators and finally to the English source text.
        if (!context || !sourceText || qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const struct {
            const char* source;
            const char* chinese;
        } texts[] = {{"Folder", "文件夹"},     {"File Folder", "文件夹"}, {"Drive", "驱动器"},
                     {"Shortcut", "快捷方式"}, {"Alias", "替身"},        {"Unknown", "未知"}};
        for (const auto& t : texts)
            if (qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf8(t.chinese);
        return QString();
    }
};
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
    // Parented to the application, which then owns it and deletes it with itself.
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
    // Qt consults the most recently installed translator first, so these six texts are looked up
    // here before the base file; every other text falls through to it. The return value is not
    // checked.
    QCoreApplication::installTranslator(new MissingTexts(app));
    return true;
}

} // namespace QtTranslations
