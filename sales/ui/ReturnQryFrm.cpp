/*
 * Builds the client-return and supplier-return query windows on one shared base. The base lays out
 * the toolbar, the product tree and the filter panel, and reruns the list when the window is shown
 * and on 查询. Each subclass supplies its paged SQL from FinanceDao, its columns and the fields
 * hidden from users without the profit right. The base's ListSql uses only the row part of that
 * paged SQL.
 */
#include "sales/ui/ReturnQryFrm.h"

#include "core/CommonInfo.h"
#include "finance/FinanceDao.h"
#include "products/ui/PdtTreeFrm.h"

#include <QDate>
#include <QDateEdit>

namespace {

constexpr auto Text = TextColumn;

// A ".##" amount.
ListColumn Amount(const char* field, const char* caption, int width)
{
    // The true flag asks AmountColumn for the two-decimal form.
    return AmountColumn(field, caption, width, true);
}

// The right is looked up again on each call instead of being kept.
bool MaySeeProfit() { return GetCommonInfo()->HasRight(TReturnQryFrmBase::kProfitRight); }

} // namespace

TReturnQryFrmBase::TReturnQryFrmBase(const QString& objectName, const QString& title, int width, QWidget* parent)
    : ListFrm(objectName, title, parent)
{
    // The window is two pixels wider than the width each subclass passes; the height is fixed at
    // 564.
    resize(width + 2, 564);
    AddHeader(QStringLiteral("Panel4"));
    AddToolPicture(QStringLiteral("Image3"), QStringLiteral("query"), QStringLiteral("查询"), [this] { RunQuery(); });
    AddToolPicture(QStringLiteral("Image1"), QStringLiteral("export"), QStringLiteral("导出到Excel"),
                   [this] { ExportClick(); });
    AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { close(); });

    PdtTreeFrm = new TPdtTreeFrm(this);
    PdtTreeFrm->Init(true);
    QryFrm = new TQryFrm(this);
    ArrangeTreeGrid(PdtTreeFrm, QryFrm, [this] { RunQuery(); }, true, false, false);
    // Both date bounds start at today, so the first list holds only today's returns.
    QryFrm->DateTimePicker2->setDate(QDate::currentDate());
    QryFrm->DateTimePicker3->setDate(QDate::currentDate());
    // A tree change only hands the selected product to the filter panel; the list itself is not
    // rerun here.
    connect(PdtTreeFrm, &TPdtTreeFrm::NodeSelected, this, Guarded(this, [this] { PdtTreeChange(); }));
}

TReturnQryFrmBase::~TReturnQryFrmBase() = default;

void TReturnQryFrmBase::FormShow()
{
    // The tree is reloaded before the first query each time the window is shown.
    PdtTreeFrm->Refresh();
    RunQuery();
}

void TReturnQryFrmBase::PdtTreeChange() { QryFrm->SetProduct(PdtTreeFrm->GetSelectedPdt(), true); }

// RefreshList asks PagedListSql again on each run, so the filter's current values apply.
void TReturnQryFrmBase::RunQuery() { RefreshList(); }

TClientReturnQryFrm::TClientReturnQryFrm(QWidget* parent)
    : TReturnQryFrmBase(QStringLiteral("ClientReturnQryFrm"), QStringLiteral("客户退货查询"), 953, parent)
{
}

PagedSql TClientReturnQryFrm::PagedListSql() const
{
    // The node, the chosen style ids and both dates are read from the filter panel when the query
    // runs.
    return FinanceDao().GetClientReturnListPaged(QryFrm->FilterNode(), QryFrm->GetStyleIds(), QryFrm->StartDate(),
                                               QryFrm->EndDate());
}

QList<ListColumn> TClientReturnQryFrm::Columns() const
{
    return {Text("fDate", "日期", 60),           Text("PdtCode", "商品编码", 70),
            Text("Pdt_Name", "商品名称", 100),    Text("PdtStyleStringName", "商品规格", 120),
            Amount("PdtCount", "退货数量", 55),  Amount("PdtPrice", "退货价格", 55),
            Amount("SumPrice", "退货总价", 55),  Amount("ExtraPay", "额外成本", 55),
            Amount("PdtProfit", "盈亏", 50),     Amount("ActuallyPay", "实际支付", 55),
            Amount("ShouldPay", "应付款", 50),   Text("ClientName", "客户名称", 55),
            Text("ClientFromName", "客户来源", 55), Text("UserName", "操作员", 70),
            Text("Rem", "备注", 100)};
}

QStringList TClientReturnQryFrm::HiddenFields() const
{
    // For client returns, a user without the right loses only the profit column; the money columns
    // stay visible.
    if (MaySeeProfit())
        return {};
    return {QStringLiteral("PdtProfit")};
}

TSupplierReturnQryFrm::TSupplierReturnQryFrm(QWidget* parent)
    : TReturnQryFrmBase(QStringLiteral("SupplierReturnQryFrm"), QStringLiteral("供应商退货查询"), 945, parent)
{
}

PagedSql TSupplierReturnQryFrm::PagedListSql() const
{
    return FinanceDao().GetSupplierReturnListPaged(QryFrm->FilterNode(), QryFrm->GetStyleIds(), QryFrm->StartDate(),
                                                 QryFrm->EndDate());
}

QList<ListColumn> TSupplierReturnQryFrm::Columns() const
{
    return {Text("fDate", "日期", 60),             Text("PdtCode", "商品编码", 70),
            Text("Pdt_Name", "商品名称", 100),      Text("PdtStyleStringName", "商品规格", 120),
            Amount("ReturnCount", "退货数量", 55), Amount("ReturnPrice", "退货价格", 55),
            Amount("ExtraPay", "额外成本", 55),    Amount("SumIncome", "退货总额", 50),
            Amount("ActuallyIncome", "实际收款", 55), Amount("ShouldIncome", "应收款", 50),
            Text("SupplierName", "供应商", 60),     Text("UserName", "操作员", 70),
            Text("Rem", "备注", 100)};
}

QStringList TSupplierReturnQryFrm::HiddenFields() const
{
    // For supplier returns, a user without the right loses the price, extra cost and every income
    // column, while the quantity stays.
    if (MaySeeProfit())
        return {};
    return {QStringLiteral("ReturnPrice"), QStringLiteral("ExtraPay"), QStringLiteral("SumIncome"),
            QStringLiteral("ActuallyIncome"), QStringLiteral("ShouldIncome")};
}
