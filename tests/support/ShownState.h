#pragma once
// What a window shows of its record, for the checks that a window shown again on another
// record shows that record and nothing of the one before.
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

class QDialog;
class QWidget;

// Every named control that `window` shows (not hidden ones, nor those of windows it
// owns), one line each, in a fixed order: the text of edits, memos and labels (with whether they can be changed),
// the chosen item of combo boxes (index, text and the id it carries), check boxes and
// radio buttons, dates, and the items of list boxes. A window shown on a record gives
// the same lines as a window made afresh and shown on that record.
QStringList ShownState(const QWidget* window);
// The lines of `after` that differ from `before` (for a readable failure).
QStringList StateDifference(const QStringList& before, const QStringList& after);
// Success when a showing shows what a window made afresh shows; otherwise the lines that
// differ ("+" shown only now, "-" shown only by the fresh window).
::testing::AssertionResult SameShown(const QStringList& fresh, const QStringList& shown);
// Of the lines of ShownState, those of the controls named in `names`, and those of every
// other control: for windows that keep some fields from one showing to the next and show
// the rest afresh. A name is a control's own name, or names of its place in order ending
// with its own ("PdtTreeFrm/Edit1"); "(title)" names the title line.
QStringList LinesOf(const QStringList& lines, const QStringList& names);
QStringList LinesBesides(const QStringList& lines, const QStringList& names);
// Success when the two sets of lines are the same; otherwise both, one line each.
::testing::AssertionResult SameLines(const QStringList& expected, const QStringList& shown);
// What a user does who works on a record and leaves without saving: every edit and memo
// that takes typing gets other text, every combo box another item and every date another
// day, every check box the other state, and of each group of radio buttons another one
// is chosen.
void ScribbleOver(QWidget* window);
// Every column of the row of `table` whose `key` is `id`, as "column=value" lines.
QStringList RowText(const QString& table, qint64 id, const QString& key = QStringLiteral("Id"));
// The ids the shown combo boxes of `window` carry, in the order of their names (-1: none).
QList<qint64> ComboIds(const QWidget* window);

// What one opening of a modal dialog showed.
struct Opening {
    QStringList shown;  // ShownState
    QList<qint64> ids;  // ComboIds
    int result = -1;    // the dialog's result
};
// What is done with a dialog once its state is taken.
using DialogAction = std::function<void(QDialog*)>;
// Presses the dialog's push button named `name` where it is seen.
DialogAction PressSave(const QString& name);
// What a user does who works on a record and leaves without saving: `work` (by default
// ScribbleOver), then the dialog is closed without saving.
DialogAction LeaveUnsaved(const std::function<void(QWidget*)>& work = ScribbleOver);
// Runs `press`, which opens one modal dialog through the modal runner; shows the dialog,
// takes what it shows, then does `act` with it.
Opening OpenDialog(const std::function<void()>& press, const DialogAction& act);
