#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The file and folder choosers of the program, replaceable by tests.
namespace FileDialogs {
enum class Kind { OpenFile, SaveFile, Folder };
using Chooser = std::function<QString(Kind kind, const QString& caption, const QString& filter)>;

QString OpenFile(QWidget* parent, const QString& caption = QString(), const QString& filter = QString());
QString SaveFile(QWidget* parent, const QString& caption = QString(), const QString& filter = QString());
// The save chooser opened on `proposed` (a folder and file name the user may keep).
QString SaveFile(QWidget* parent, const QString& caption, const QString& filter, const QString& proposed);
QString Folder(QWidget* parent, const QString& caption = QString());
// Several files at once (an empty list when the user cancels); `selectedFilter` is the
// filter shown first.
QStringList OpenFiles(QWidget* parent, const QString& caption = QString(), const QString& filter = QString(),
                      const QString& selectedFilter = QString());
// The file a save dialog of `kind` ("xlsx", "pdf") proposes: `name` made fit for a file
// name (characters file systems refuse become "_"; `fallback` when nothing is left), with
// the suffix `kind`, in the folder a file of that kind was saved to last in this run,
// else the user's documents folder, else the home folder.
QString ProposedSavePath(const QString& kind, const QString& name, const QString& fallback);
// Remembers the folder of `path` (a file just saved) as the last one of `kind`.
void RememberSaveFolder(const QString& kind, const QString& path);
// `name` without the characters file systems refuse; `fallback` when nothing is left.
QString SafeFileName(QString name, const QString& fallback);

// An empty function restores the real dialogs.
void SetChooser(Chooser chooser);
using FilesChooser = std::function<QStringList(const QString& caption, const QString& filter)>;
void SetFilesChooser(FilesChooser chooser);
// A save chooser that also sees the proposed file (tests); it comes before SetChooser's.
using SaveChooser = std::function<QString(const QString& caption, const QString& filter, const QString& proposed)>;
void SetSaveChooser(SaveChooser chooser);
}
