#include "core/ui/kit/FileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace FileDialogs {
namespace {
Chooser g_chooser;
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
    if (g_chooser)
        return g_chooser(Kind::SaveFile, caption, filter);
    return QDir::toNativeSeparators(QFileDialog::getSaveFileName(parent, caption, QString(), filter));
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
} // namespace FileDialogs
