/*
 * Builds the shared layout of the finance report tables and shows them. Grid values pass through a
 * delegate that writes doubles with at most two decimals. The choice row takes the year combo,
 * then a subclass's own widgets, and FinishPanel closes it with the stretch and "查询". FormShow
 * fills the years, lets the subclass reset its choices, runs the statement and moves to the
 * current month's row.
 */
#include "finance/ui/StatTblFrm.h"

#include "core/ui/kit/YearList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {
// Amounts as "0.##": at most two decimals, no trailing zeros.
class AmountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        // Only doubles are rewritten; ints, texts and nulls keep the default display.
        if (value.typeId() != QMetaType::Double)
            return QStyledItemDelegate::displayText(value, locale);
        QString t = QString::number(value.toDouble(), 'f', 2);
        // Worked: 12.50 becomes "12.5", and 3.00 becomes "3." and then "3".
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
        // A small negative such as -0.001 rounds to "-0.00" and chops down to "-0", which is shown
        // as "0".
        return t == QStringLiteral("-0") ? QStringLiteral("0") : t;
    }
};
} // namespace

StatTblFrm::StatTblFrm(const QString& objectName, const QString& title, const QString& yearLabel, QWidget* parent)
    : ListFrm(objectName, title, parent)
{
    resize(700, 420);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The grid is the delegate's parent, so the delegate is deleted with it.
    DBGrid1->setItemDelegate(new AmountDelegate(DBGrid1));
    m_row = new QHBoxLayout(Panel1);
    m_row->setContentsMargins(9, 4, 9, 4);
    m_row->addWidget(new QLabel(yearLabel, Panel1));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(90);
    m_row->addWidget(ComboBox1);
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("query"), QStringLiteral("查询"), [this] { Button1Click(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("export"), QStringLiteral("导出"), [this] { ExportClick(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { close(); });
}

void StatTblFrm::FinishPanel()
{
    m_row->addStretch(); // the button goes before it
    Button1 = AddButton(m_row, QStringLiteral("Button1"), QStringLiteral("查询"), [this] { Button1Click(); }, 70, 26);
    SetDefaultButton(Button1);
    ArrangeQueryList(Panel1);
}

int StatTblFrm::FirstYear() const { return FirstDataYear(QStringLiteral("SellOrders"), QStringLiteral("OrderDate")); }

void StatTblFrm::FormShow()
{
    FillYearCombo(ComboBox1, FirstYear());
    // Choices are reset before the first run, so the opening statement uses today's choices.
    ResetChoices();
    Button1Click();
    const int row = CurrentMonthRow();
    // The row is only moved to if the result has it, which covers a failed or short result and the
    // -1 of "none".
    if (row >= 0 && row < Model()->rowCount()) {
        SetCurrentRow(row);
        DBGrid1->scrollTo(DBGrid1->currentIndex());
    }
}
