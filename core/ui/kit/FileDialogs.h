#pragma once
#include <QString>
#include <functional>

class QWidget;

// The file and folder choosers of the program, replaceable by tests.
namespace FileDialogs {
enum class Kind { OpenFile, SaveFile, Folder };
using Chooser = std::function<QString(Kind kind, const QString& caption, const QString& filter)>;

QString OpenFile(QWidget* parent, const QString& caption = QString(), const QString& filter = QString());
QString SaveFile(QWidget* parent, const QString& caption = QString(), const QString& filter = QString());
QString Folder(QWidget* parent, const QString& caption = QString());
// An empty function restores the real dialogs.
void SetChooser(Chooser chooser);
}
