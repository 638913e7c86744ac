/*
 * Turns a window into a map from control name to a text of what that control shows, so that two
 * windows can be compared entry by entry. ShownFields walks every descendant that belongs to the
 * window itself, describes it by its kind and appends whether it is shown and enabled.
 * FieldDifferences joins the keys of two such maps and lists the entries whose texts differ, and
 * ShowSameFields wraps that as a test assertion.
 */
#include "support/ShownFields.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

namespace {

QString Flags(const QWidget* w, const QWidget* window)
{
    // isVisibleTo(window) judges visibility relative to the window, so a control can read as shown
    // even while the window itself is hidden.
    return QStringLiteral("%1%2").arg(w->isVisibleTo(window) ? QStringLiteral("shown") : QStringLiteral("hidden"),
                                      w->isEnabled() ? QString() : QStringLiteral(",disabled"));
}

// The rows of a grid as its visible columns show them (number formats of the column's
// delegate applied), and its current row.
QString GridText(const QTableView* grid)
{
    const QAbstractItemModel* m = grid->model();
    if (!m)
        return QStringLiteral("no model");
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            const QVariant v = m->index(r, c).data(Qt::DisplayRole);
            const auto* d = qobject_cast<const QStyledItemDelegate*>(
                grid->itemDelegateForColumn(c) ? grid->itemDelegateForColumn(c) : grid->itemDelegate());
            cells << (d && v.isValid() ? d->displayText(v, grid->locale()) : v.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            headers << m->headerData(c, Qt::Horizontal).toString();
    // -1 stands for no current index.
    const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
    return QStringLiteral("[%1] %2 current %3").arg(headers.join(QLatin1Char('|')), rows.join(QStringLiteral(" / ")))
        .arg(current);
}

} // namespace

QMap<QString, QString> ShownFields(const QWidget* window, const QStringList& skip)
{
    QMap<QString, QString> shown;
    shown.insert(QStringLiteral("(title)"), window->windowTitle());
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // Windows of their own (a dialog the window opened) are not part of what it shows.
        bool own = true;
        // Walking up from the control to the window, any widget on the way that is a window of its
        // own makes the control belong to that other window.
        for (const QWidget* p = w; p && p != window; p = p->parentWidget())
            own = own && !p->isWindow();
        if (!own)
            continue;
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || skip.contains(name))
            continue;
        // Several controls may share a name (a frame's own controls): the parent tells them apart.
        QString key = name;
        // Only the second and later controls of a name get the parent prefix; the first keeps the
        // bare name, and a third with the same parent name overwrites the second's entry.
        if (shown.contains(key) && w->parentWidget())
            key = w->parentWidget()->objectName() + QLatin1Char('/') + name;
        QString what;
        if (auto* e = qobject_cast<const QLineEdit*>(w))
            what = QStringLiteral("\"%1\"%2").arg(e->text(), e->isReadOnly() ? QStringLiteral(",read-only") : QString());
        else if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
            what = QStringLiteral("\"%1\"%2").arg(m->toPlainText(), m->isReadOnly() ? QStringLiteral(",read-only") : QString());
        else if (auto* c = qobject_cast<const QComboBox*>(w))
            what = QStringLiteral("\"%1\" id %2 of %3")
                       .arg(c->currentText(), c->currentData().toString())
                       .arg(c->count());
        else if (auto* d = qobject_cast<const QDateTimeEdit*>(w))
            what = d->text(); // as shown (a new order's time of day differs by the second)
        else if (auto* b = qobject_cast<const QAbstractButton*>(w))
            what = QStringLiteral("\"%1\"%2").arg(b->text(), b->isCheckable() && b->isChecked() ? QStringLiteral(",checked")
                                                                                              : QString());
        else if (auto* l = qobject_cast<const QLabel*>(w))
            what = QStringLiteral("\"%1\"").arg(l->text());
        else if (auto* g = qobject_cast<const QTableView*>(w))
            what = GridText(g);
        else
            what = QString();
        // Controls of any other kind still get an entry holding only their flags, so a control
        // that appears or vanishes shows up as a difference.
        shown.insert(key, what + QLatin1Char(' ') + Flags(w, window));
    }
    return shown;
}

QStringList FieldDifferences(const QMap<QString, QString>& a, const QMap<QString, QString>& b)
{
    QStringList out;
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    // The keys of both maps are joined and sorted; a key missing from one side is shown there as
    // (none).
    keys.sort();
    for (const QString& k : keys)
        if (a.value(k) != b.value(k))
            out << QStringLiteral("%1: %2 | %3").arg(k, a.value(k, QStringLiteral("(none)")), b.value(k, QStringLiteral("(none)")));
    return out;
}

::testing::AssertionResult ShowSameFields(const QWidget* a, const QWidget* b, const QStringList& skip)
{
    const QStringList diff = FieldDifferences(ShownFields(a, skip), ShownFields(b, skip));
    if (diff.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown differently:\n  " << diff.join(QStringLiteral("\n  ")).toStdString();
}
