#include "core/ui/kit/FileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace FileDialogs {
namespace {
Chooser g_chooser;
SaveChooser g_saveChooser;
FilesChooser g_filesChooser;
}

QString OpenFile(QWidget* parent, const QString& caption, const QString& filter)
{
    if (g_chooser)
        return g_chooser(Kind::OpenFile, caption, filter);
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
    return QFileDialog::getOpenFileNames(parent, caption, QString(), filter, selected.isEmpty() ? nullptr : &selected);
}

void SetChooser(Chooser chooser) { g_chooser = std::move(chooser); }
void SetFilesChooser(FilesChooser chooser) { g_filesChooser = std::move(chooser); }
void SetSaveChooser(SaveChooser chooser) { g_saveChooser = std::move(chooser); }
} // namespace FileDialogs
