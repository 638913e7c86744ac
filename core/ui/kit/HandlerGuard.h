#pragma once
#include <QApplication>
#include <QLocale>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

// Every handler, slot and show event of a window runs through RunGuarded, so that no
// exception crosses Qt's event loop and no handler can end the program.
//
// An error of the program's family (AppError: database, unique key, stock, settings)
// shows failText + its UserText() through the message service; its Detail() (the
// statement, the driver's text) goes to the log only. A unique-key violation shows
// duplicateText when one is given (the window's own "…已经存在" text), else
// failText + a generic "already exists" text. Any other std::exception shows an
// internal-error text. Returns true when fn ran to its end.
bool RunGuarded(QWidget* owner, const std::function<void()>& fn, const QString& failText = QString(),
                const QString& duplicateText = QString());

// The text shown for an exception that is no error of the program's family.
QString InternalErrorText();
// The text shown after failText for a unique-key violation without a duplicate text.
QString DuplicateRecordText();

// A handler for connect(): runs fn guarded, ignoring the signal's arguments.
template <class Fn>
auto Guarded(QWidget* owner, Fn fn, QString failText = QString())
{
    return [owner, fn = std::move(fn), failText = std::move(failText)]() {
        RunGuarded(owner, fn, failText);
    };
}

// The program's application object: notify() is the last backstop for an exception
// that escaped a handler (one not yet moved onto the guard, or thrown by Qt code the
// program called). The exception is reported like RunGuarded does and the event counts
// as handled; the program goes on. It also makes the program minimise as a whole
// (WholeAppMinimise.h) and makes ProgramLocale() the default locale.
class VendrelApplication : public QApplication {
    Q_OBJECT
public:
    VendrelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Simplified Chinese (zh_CN) for dates, month and day names, with numbers written with "."
// and no group separator.
QLocale ProgramLocale();
