/*
 * Routes every file and folder choice either through a replaceable chooser function or to Qt's
 * static QFileDialog calls. It also proposes save paths from a per-run map of the last folder used
 * for each file kind. A save asks the save chooser first, then the general chooser, then the real
 * dialog. ProposedSavePath and RememberSaveFolder share LastFolders, so a remembered "xlsx" save
 * steers only later xlsx proposals.
 */
#include "core/ui/kit/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace FileDialogs {
namespace {
Chooser g_chooser;
SaveChooser g_saveChooser;
FilesChooser g_filesChooser;

// The folder each kind of file was saved to last in this run.
QHash<QString, QString>& LastFolders()
{
    static QHash<QString, QString> folders;
    return folders;
}
}

QString SafeFileName(QString name, const QString& fallback)
{
    // These characters, and control characters below 32, each become '_': "a/b:c" gives "a_b_c".
    // Trimming comes afterwards, so a name of spaces alone falls back.
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name)
        if (refused.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    name = name.trimmed();
    return name.isEmpty() ? fallback : name;
}

QString ProposedSavePath(const QString& kind, const QString& name, const QString& fallback)
{
    QString folder = LastFolders().value(kind);
    // A remembered folder that no longer exists falls back to the documents folder, then to home.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // For kind "pdf" and name "报表 1/2" the result is "<folder>/报表 1_2.pdf".
    return QDir(folder).filePath(SafeFileName(name, fallback) + QLatin1Char('.') + kind);
}

void RememberSaveFolder(const QString& kind, const QString& path)
{
    if (!path.isEmpty())
        LastFolders().insert(kind, QFileInfo(path).absolutePath());
}

QString OpenFile(QWidget* parent, const QString& caption, const QString& filter)
{
    if (g_chooser)
        return g_chooser(Kind::OpenFile, caption, filter);
    // A chooser's answer is returned as it is; the real dialog's path gets native separators, and
    // a cancelled dialog gives an empty string.
    return QDir::toNativeSeparators(QFileDialog::getOpenFileName(parent, caption, QString(), filter));
}

QString SaveFile(QWidget* parent, const QString& caption, const QString& filter)
{
    return SaveFile(parent, caption, filter, QString());
}

QString SaveFile(QWidget* parent, const QString& caption, const QString& filter, const QString& proposed)
{
    if (g_saveChooser)
        return g_saveChooser(caption, filter, proposed);
    if (g_chooser)
        return g_chooser(Kind::SaveFile, caption, filter);
    // proposed becomes the dialog's starting folder and file name.
    return QDir::toNativeSeparators(QFileDialog::getSaveFileName(parent, caption, proposed, filter));
}

QString Folder(QWidget* parent, const QString& caption)
{
    if (g_chooser)
        return g_chooser(Kind::Folder, caption, QString());
    return QDir::toNativeSeparators(QFileDialog::getExistingDirectory(parent, caption));
}

QStringList OpenFiles(QWidget* parent, const QString& caption, const QString& filter, const QString& selectedFilter)
{
    if (g_filesChooser)
        return g_filesChooser(caption, filter);
    QString selected = selectedFilter;
    // A copy is passed so that Qt can write the user's choice back into it; an empty filter is
    // passed as null.
    return QFileDialog::getOpenFileNames(parent, caption, QString(), filter, selected.isEmpty() ? nullptr : &selected);
}

void SetChooser(Chooser chooser) { g_chooser = std::move(chooser); }
void SetFilesChooser(FilesChooser chooser) { g_filesChooser = std::move(chooser); }
void SetSaveChooser(SaveChooser chooser) { g_saveChooser = std::move(chooser); }
} // namespace FileDialogs
