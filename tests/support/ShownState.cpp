/*
 * Describes what a window shows as sorted text lines, one for each visible named control, so that
 * a window shown again can be compared with one made afresh; it also drives the dialogs for such
 * checks. ShownState builds the lines from NamedControls; StateDifference and SameShown compare
 * whole sets, and LinesOf and LinesBesides split them by control names. ScribbleOver changes every
 * editable control, and RowText and ComboIds read a stored row and the combo ids. OpenDialog runs
 * one modal dialog through a ModalScript, recording its lines and ids before the given action and
 * its result after it.
 */
#include "support/ShownState.h"

#include "core/DBMgr.h"
#include "core/ui/kit/ComboFill.h"
#include "support/MessageRecorder.h"
#include "support/ShownWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>

#include <algorithm>

namespace {

// The control's place: the names of its named parents below the window, then its own.
QString PathOf(const QWidget* w, const QWidget* window)
{
    QStringList names;
    // Unnamed parents are left out of the path, so a control inside an unnamed holder carries only
    // its own name and those of its named ancestors.
    for (const QWidget* p = w; p && p != window; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            names.prepend(p->objectName());
    return names.join(QLatin1Char('/'));
}

QString Flags(const QWidget* w) { return w->isEnabled() ? QString() : QStringLiteral(" [disabled]"); }

// The named controls of the window that it shows (hidden ones and those of its hidden
// panels are not part of what the user sees).
QList<QWidget*> NamedControls(const QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))
            && w->isVisibleTo(window))
            out << w;
    return out;
}

} // namespace

QStringList ShownState(const QWidget* window)
{
    QStringList lines;
    lines << QStringLiteral("(title) ") + window->windowTitle();
    for (QWidget* w : NamedControls(window)) {
        const QString at = PathOf(w, window) + QStringLiteral(": ");
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            lines << at + QStringLiteral("edit \"%1\"%2%3%4")
                              .arg(e->text(), e->isReadOnly() ? QStringLiteral(" [read-only]") : QString(),
                                   e->placeholderText().isEmpty() ? QString() : QStringLiteral(" hint \"%1\"").arg(e->placeholderText()),
                                   Flags(e));
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            lines << at + QStringLiteral("memo \"%1\"%2").arg(m->toPlainText(), Flags(m));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Every item is listed with its data, so a combo filled with other items reads
            // differently even when the chosen item is alike.
            QStringList items;
            for (int i = 0; i < c->count(); ++i)
                items << c->itemText(i) + QLatin1Char('=') + c->itemData(i).toString();
            lines << at + QStringLiteral("combo %1 \"%2\" id %3 of [%4]%5")
                              .arg(c->currentIndex())
                              .arg(c->currentText(), c->currentData().toString(), items.join(QLatin1Char(',')), Flags(c));
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            lines << at + QStringLiteral("date %1%2").arg(d->date().toString(Qt::ISODate), Flags(d));
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            QStringList items;
            for (int i = 0; i < l->count(); ++i)
                items << l->item(i)->text();
            lines << at + QStringLiteral("list %1 of [%2]").arg(l->currentRow()).arg(items.join(QLatin1Char(',')));
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            lines << at + QStringLiteral("choice \"%1\" %2%3").arg(b->text(), b->isChecked() ? QStringLiteral("on") : QStringLiteral("off"), Flags(b));
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            lines << at + QStringLiteral("button \"%1\"%2").arg(b->text(), Flags(b));
        } else if (auto* t = qobject_cast<QLabel*>(w)) {
            if (!t->text().isEmpty())
                lines << at + QStringLiteral("label \"%1\"").arg(t->text());
        }
    }
    // The title stays first; the rest is sorted so that the lines do not depend on the order
    // findChildren returns.
    std::sort(lines.begin() + 1, lines.end());
    return lines;
}

QStringList StateDifference(const QStringList& before, const QStringList& after)
{
    QStringList out;
    // Lines are compared as a set by exact text: a repeated line counts once and order does not
    // matter.
    for (const QString& line : after)
        if (!before.contains(line))
            out << QStringLiteral("+ ") + line;
    for (const QString& line : before)
        if (!after.contains(line))
            out << QStringLiteral("- ") + line;
    return out;
}

::testing::AssertionResult SameShown(const QStringList& fresh, const QStringList& shown)
{
    const QStringList diff = StateDifference(fresh, shown);
    if (diff.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown otherwise than by a window made afresh:\n"
                                         << diff.join(QLatin1Char('\n')).toStdString();
}

namespace {
// Whether `line` shows a control `name` names: its own name, or names of its place in
// order ending with its own ("PdtTreeFrm/Edit1").
bool LineOfControl(const QString& line, const QString& name)
{
    if (line.startsWith(QLatin1String("(title) ")))
        return name == QLatin1String("(title)");
    // The place is the text before the first ": ", split on /. For the line
    // "Panel/PdtTreeFrm/Edit1: edit ..." and the name "PdtTreeFrm/Edit1", the last parts match and
    // PdtTreeFrm is then found before Edit1.
    const QStringList place = line.left(line.indexOf(QLatin1String(": "))).split(QLatin1Char('/'));
    const QStringList parts = name.split(QLatin1Char('/'));
    if (place.last() != parts.last())
        return false;
    qsizetype at = 0;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        at = place.indexOf(parts.at(i), at);
        // Each earlier name must appear, in order, among the parents and never at the control's
        // own last place; other parents may lie between them.
        if (at < 0 || at >= place.size() - 1)
            return false;
        ++at;
    }
    return true;
}

bool LineOfAny(const QString& line, const QStringList& names)
{
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return LineOfControl(line, n); });
}
} // namespace

QStringList LinesOf(const QStringList& lines, const QStringList& names)
{
    QStringList out;
    for (const QString& line : lines)
        if (LineOfAny(line, names))
            out << line;
    return out;
}

QStringList LinesBesides(const QStringList& lines, const QStringList& names)
{
    QStringList out;
    for (const QString& line : lines)
        if (!LineOfAny(line, names))
            out << line;
    return out;
}

::testing::AssertionResult SameLines(const QStringList& expected, const QStringList& shown)
{
    if (expected == shown)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected:\n"
                                         << expected.join(QLatin1Char('\n')).toStdString() << "\nshown:\n"
                                         << shown.join(QLatin1Char('\n')).toStdString();
}

void ScribbleOver(QWidget* window)
{
    for (QWidget* w : NamedControls(window)) {
        if (!w->isEnabled())
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Read-only controls, like the disabled ones skipped above, are left as they are, so
            // only what a user could change is altered.
            if (!e->isReadOnly())
                e->setText(e->text() + QStringLiteral("79"));
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            if (!m->isReadOnly())
                m->setPlainText(m->toPlainText() + QStringLiteral("改过"));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->count() > 1)
                c->setCurrentIndex(c->currentIndex() == c->count() - 1 ? 0 : c->count() - 1);
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            d->setDate(d->date().addDays(-3));
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            b->setChecked(!b->isChecked());
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            if (!r->isChecked())
                r->setChecked(true); // of a group, the last one ends up chosen
        }
    }
}

QStringList RowText(const QString& table, qint64 id, const QString& key)
{
    QSqlQuery q(GetDBMgr()->GetConnection());
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, key));
    q.addBindValue(id);
    QStringList out;
    // An id with no row, or a query that fails, gives an empty list.
    if (!q.exec() || !q.next())
        return out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i) + QLatin1Char('=') + (q.isNull(i) ? QStringLiteral("(null)") : q.value(i).toString());
    return out;
}

QList<qint64> ComboIds(const QWidget* window)
{
    QList<QComboBox*> combos;
    for (QWidget* w : NamedControls(window))
        if (auto* c = qobject_cast<QComboBox*>(w))
            combos << c;
    // Sorted by object name so that the order of ids does not depend on the order of the children.
    std::sort(combos.begin(), combos.end(),
              [](const QComboBox* a, const QComboBox* b) { return a->objectName() < b->objectName(); });
    QList<qint64> ids;
    for (const QComboBox* c : combos)
        ids << GetComboId(c);
    return ids;
}

DialogAction PressSave(const QString& name)
{
    return [name](QDialog* d) {
        // A missing button is reported as a test failure, and the action then returns without
        // pressing anything.
        auto* save = d->findChild<QPushButton*>(name);
        EXPECT_NE(save, nullptr) << name.toStdString();
        if (save)
            PressShown(save);
    };
}

DialogAction LeaveUnsaved(const std::function<void(QWidget*)>& work)
{
    return [work](QDialog* d) {
        work(d);
        d->reject();
    };
}

Opening OpenDialog(const std::function<void()>& press, const DialogAction& act)
{
    Opening seen;
    ModalScript dialogs;
    // The handler runs while the dialog is open: it shows the dialog and records its lines and
    // combo ids before act changes anything, then records the result act left and hides it. seen
    // is captured by reference and filled during press().
    dialogs.Then([&](QDialog* d) {
        ShowWindow(d);
        seen.shown = ShownState(d);
        seen.ids = ComboIds(d);
        act(d);
        seen.result = d->result();
        d->hide();
        return seen.result;
    });
    press();
    // Exactly one modal dialog must open; with none, seen keeps its defaults, including result -1.
    EXPECT_EQ(dialogs.Shown().size(), 1);
    return seen;
}
