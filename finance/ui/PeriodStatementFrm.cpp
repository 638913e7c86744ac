/*
 * Four period-statement windows from one class. A static table indexed by PeriodStatement supplies
 * the object name, title, FinanceDao statement and captions for each. PeriodStatementLayout turns
 * a kind and mode into captions, widths and the amount column's position. Columns then pairs those
 * captions with the model's field names by position. RunQuery stores the mode before refreshing,
 * because PagedListSql and Columns both read m_mode.
 */
#include "finance/ui/PeriodStatementFrm.h"

#include "core/Utils.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/QryFrm.h"
#include "finance/FinanceDao.h"

#include <QDateEdit>
#include <QLabel>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

namespace {

// What differs between the four windows.
struct StatementKind {
    const char* objectName;
    const char* title;
    // A pointer to one FinanceDao member. PagedListSql calls it on a fresh dao with the two dates,
    // the mode and the shop id.
    PagedSql (FinanceDao::*statement)(const QDate&, const QDate&, int, int);
    // Captions of the kind, counterpart and amount columns per entry, then grouped; the
    // width of the kind column and of the counterpart column per entry.
    const char* kind;
    const char* source;
    const char* target;
    const char* amount;
    int kindWidth;
    int sourceWidth;
    bool blankZero; // ".##": 0.5 shows ".5", 0 an empty cell
};

const StatementKind& KindOf(PeriodStatement k)
{
    // The entries must stay in the enum's order (Expense, Income, Payable, Receivable), since
    // KindOf indexes the array with int(k).
    static const StatementKind kinds[] = {
        {"ExpensesQryFrm", "支出查询", &FinanceDao::GetExpensePaged, "支出类型", "支出对象", "支出对象", "支出金额", 100, 80,
         false},
        {"IncomeQryFrm", "收入查询", &FinanceDao::GetIncomePaged, "收入类型", "收入来源", "收入对象", "收入金额", 100, 150,
         true},
        {"ShouldPayQryFrm", "应付查询", &FinanceDao::GetPayablePaged, "应付款类型", "应付来源", "应付对象", "应付金额", 100,
         80, false},
        {"ShouldIncomeQryFrm", "应收查询", &FinanceDao::GetReceivablePaged, "应收款类型", "应收来源", "应收对象", "应收金额",
         80, 80, false},
    };
    return kinds[int(k)];
}

} // namespace

PeriodLayout PeriodStatementLayout(PeriodStatement kind, int mode)
{
    const StatementKind& k = KindOf(kind);
    const QString kindCaption = QString::fromUtf8(k.kind);
    const QString amount = QString::fromUtf8(k.amount);
    PeriodLayout l;
    // Entry mode has six fixed columns, with the amount at position 3. Only this mode uses the
    // source caption and sourceWidth.
    if (mode == StatMode::Entry) {
        l.captions = {QStringLiteral("日期"), kindCaption, QString::fromUtf8(k.source), amount, QStringLiteral("经手人"),
                      QStringLiteral("备注")};
        l.widths = {100, k.kindWidth, k.sourceWidth, 80, 80, 240};
        l.amountColumn = 3;
        return l;
    }
    // Any mode other than Entry, Day or Month gets the year-only prefix. In Day mode the captions
    // are 年份, 月份, 日, kind, target, amount, with widths 50, 50, 50, kindWidth, 80, 80.
    const QStringList period = mode == StatMode::Day
        ? QStringList{QStringLiteral("年份"), QStringLiteral("月份"), QStringLiteral("日")}
        : mode == StatMode::Month ? QStringList{QStringLiteral("年份"), QStringLiteral("月份")}
                                  : QStringList{QStringLiteral("年份")};
    l.captions = period;
    for (qsizetype i = 0; i < period.size(); ++i)
        l.widths << 50;
    l.captions << kindCaption << QString::fromUtf8(k.target) << amount;
    l.widths << k.kindWidth << 80 << 80;
    // The amount column follows the period columns and the kind and target columns: Day gives
    // 3+2=5, Month 4, and Year 3.
    l.amountColumn = int(period.size()) + 2;
    return l;
}

TPeriodStatementFrm::TPeriodStatementFrm(PeriodStatement kind, QWidget* parent)
    : ListFrm(QString::fromUtf8(KindOf(kind).objectName), QString::fromUtf8(KindOf(kind).title), parent), m_kind(kind)
{
    resize(760, 520);
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("query"), QStringLiteral("查询"),
                            [this] { RunQuery(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("export"), QStringLiteral("导出"),
                            [this] { ExportClick(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"),
                            [this] { accept(); });
    QryFrm3 = new TQryFrm3(this);
    QryFrm3->setObjectName(QStringLiteral("QryFrm3"));
    ArrangeQueryList(QryFrm3);
}

void TPeriodStatementFrm::FormShow()
{
    QryFrm3->Init([this] { RunQuery(); });
    RunQuery();
}

bool TPeriodStatementFrm::RunQuery()
{
    // m_mode is set before RefreshList, since the statement and the columns built during the
    // refresh both depend on it.
    m_mode = QryFrm3->Mode();
    // Each mode has its own columns: the model forgets the field names of the last one.
    Model()->clear();
    if (!RefreshList()) {
        Model()->clear();
        // The totals model may not exist, so it is cleared only when present.
        if (SumModel())
            SumModel()->clear();
        return false;
    }
    return true;
}

PagedSql TPeriodStatementFrm::PagedListSql() const
{
    FinanceDao dao;
    return (dao.*KindOf(m_kind).statement)(QryFrm3->DateTimePicker1->date(), QryFrm3->DateTimePicker2->date(), m_mode,
                                           int(QryFrm3->GetSelShopId()));
}

QList<ListColumn> TPeriodStatementFrm::Columns() const
{
    // The statement's columns by position: the captioned ones, then IsSum.
    const PeriodLayout l = PeriodStatementLayout(m_kind, m_mode);
    const QSqlRecord rec = Model()->record();
    QList<ListColumn> cols;
    // The loop stops at the shorter of the captions and the record. Fields past the captions, such
    // as IsSum, get no column.
    for (int i = 0; i < l.captions.size() && i < rec.count(); ++i) {
        const bool amount = i == l.amountColumn;
        // Only the amount column gets 2 and its kind's blankZero flag. Since only the income kind
        // sets that flag, only its amount cells are built with it.
        cols << ListColumn{rec.fieldName(i), l.captions.at(i), l.widths.at(i), amount ? 2 : -1,
                           amount && KindOf(m_kind).blankZero};
    }
    return cols;
}
