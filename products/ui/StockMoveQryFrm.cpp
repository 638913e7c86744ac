/*
 * Shared body of the stock movement list windows: a row of start and end dates above a paged list,
 * whose statement is a PdtStockDao member function chosen by the subclass. The query button and
 * the toolbar picture both end in RefreshList, which asks PagedListSql for the statement built
 * from the dates currently shown. The unpaged ListSql is the rows part of that same paged
 * statement, so both views come from the same query.
 */
#include "products/ui/StockMoveQryFrm.h"

#include "core/CommonInfo.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

StockMoveQryFrm::StockMoveQryFrm(const QString& objectName, const QString& title, Statement statement,
                                 QList<ListColumn> columns, QStringList costFields, QWidget* parent)
    : ListFrm(objectName, title, parent), m_statement(statement), m_columns(std::move(columns)),
      m_costFields(std::move(costFields))
{
    resize(960, 520);
    Panel4 = AddHeader(QStringLiteral("Panel4"));
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("query"), QStringLiteral("查询"),
                            [this] { RunQuery(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("export"), QStringLiteral("导出到Excel"),
                            [this] { ExportClick(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"),
                            [this] { accept(); });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(6, 4, 6, 4);
    auto addDate = [&](const QString& name, const QString& label) {
        row->addWidget(new QLabel(label, Panel1));
        auto* d = new QDateEdit(Panel1);
        d->setObjectName(name);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        row->addWidget(d);
        return d;
    };
    DateTimePicker1 = addDate(QStringLiteral("DateTimePicker1"), QStringLiteral("起始日期:"));
    DateTimePicker2 = addDate(QStringLiteral("DateTimePicker2"), QStringLiteral("结束日期:"));
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("查询"), [this] { Button1Click(); });
    row->addStretch(1);
    // The date row is passed to ArrangeQueryList, which places it with the list.
    ArrangeQueryList(Panel1);
}

void StockMoveQryFrm::FormShow()
{
    const QDate today = QDate::currentDate();
    // Qt's addMonths clamps the day to the end of a shorter month, so the start is always a valid
    // date.
    DateTimePicker1->setDate(today.addMonths(-1));
    DateTimePicker2->setDate(today);
    // The base FormShow runs only after both dates are set, so anything it loads uses the new
    // range.
    ListFrm::FormShow();
}

void StockMoveQryFrm::RunQuery() { RefreshList(); }

PagedSql StockMoveQryFrm::PagedListSql() const
{
    PdtStockDao dao;
    // Calls the member function pointer held by the subclass on a temporary DAO with the two
    // picked dates.
    return (dao.*m_statement)(DateTimePicker1->date(), DateTimePicker2->date());
}

QStringList StockMoveQryFrm::HiddenFields() const
{
    // An empty list hides nothing. Otherwise the subclass's cost fields are hidden.
    if (GetCommonInfo()->HasRight(kCostRight))
        return {};
    return m_costFields;
}

QList<ListColumn> StockMoveProductColumns()
{
    return {{QStringLiteral("PdtCode"), QStringLiteral("商品编码"), 80},
            {QStringLiteral("Pdt_Name"), QStringLiteral("商品名称"), 200},
            {QStringLiteral("PdtStyleStringName"), QStringLiteral("规格"), 200}};
}
