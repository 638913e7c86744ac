/*
 * The purchase and sale detail windows share one base. The base builds the toolbar, the product
 * tree and the query frame, and runs the list through ListFrm's paged refresh. Each subclass
 * supplies only its paged statement, its columns and the fields to hide without a right. The query
 * runs on showing and on "查询"; a tree click only hands the selected product to the query frame.
 * ListSql takes the rows part of the same PagedListSql, so the plain and paged paths read the same
 * statement.
 */
#include "finance/ui/PdtDetailFrm.h"

#include "core/CommonInfo.h"
#include "finance/FinanceDao.h"
#include "products/ui/PdtTreeFrm.h"

#include <QDate>
#include <QSqlQueryModel>

namespace {

// Short aliases so each column table fits one call per line.
constexpr auto Text = TextColumn;
constexpr auto Amount = AmountColumn;

// The right is checked against the common info each time HiddenFields is called, so the answer
// follows the current login.
bool UserHas(int right) { return GetCommonInfo()->HasRight(right); }

} // namespace

TPdtDetailFrmBase::TPdtDetailFrmBase(const QString& objectName, const QString& title, int width, bool client,
                                     QWidget* parent)
    : ListFrm(objectName, title, parent)
{
    // The height is shared; the width comes from the subclass, 1160 for purchases and 1250 for
    // sales.
    resize(width, 564);
    AddHeader(QStringLiteral("Panel4"));
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("query"), QStringLiteral("查询"),
                            [this] { RunQuery(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("export"), QStringLiteral("导出到Excel"),
                            [this] { ExportClick(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"),
                            [this] { close(); });

    PdtTreeFrm = new TPdtTreeFrm(this);
    PdtTreeFrm->setObjectName(QStringLiteral("PdtTreeFrm"));
    PdtTreeFrm->Init(true);
    QryFrm = new TQryFrm(this);
    QryFrm->setObjectName(QStringLiteral("QryFrm"));
    // The client flag is passed as is and negated. The sale window passes true and the purchase
    // window false, so exactly one of these two arguments is set.
    ArrangeTreeGrid(PdtTreeFrm, QryFrm, [this] { RunQuery(); }, true, client, !client);
    connect(PdtTreeFrm, &TPdtTreeFrm::NodeSelected, this, Guarded(this, [this] { OnTreeClick(); }));
}

TPdtDetailFrmBase::~TPdtDetailFrmBase() = default;

void TPdtDetailFrmBase::FormShow()
{
    // The tree and the frame's combos are reloaded before RunQuery, because the statement reads
    // its choices from them.
    PdtTreeFrm->Refresh();
    QryFrm->FillCombos();
    RunQuery();
}

void TPdtDetailFrmBase::OnTreeClick() { QryFrm->SetProduct(PdtTreeFrm->GetSelectedPdt(), true); }

bool TPdtDetailFrmBase::RunQuery()
{
    // When the refresh fails, the model is cleared so no rows from an earlier run stay under the
    // error.
    if (RefreshList())
        return true;
    Model()->clear();
    return false;
}

// ---- Purchases into stock -----------------------------------------------------------

TPdtBuyDetailFrm::TPdtBuyDetailFrm(QWidget* parent)
    : TPdtDetailFrmBase(QStringLiteral("PdtBuyDetailFrm"), QStringLiteral("采购明细查询"), 1160, false, parent)
{
}

PagedSql TPdtBuyDetailFrm::PagedListSql() const
{
    // Dates, styles and the filter node all come from the query frame. The supplier id is narrowed
    // to int for the statement.
    return FinanceDao().GetPdtIncListPaged(QryFrm->FilterNode(), QryFrm->GetStyleIds(), QryFrm->StartDate(),
                                         QryFrm->EndDate(), int(QryFrm->GetSelSupplierId()));
}

QList<ListColumn> TPdtBuyDetailFrm::Columns() const
{
    return {Text("fDate", "日期", 60),
            Text("PdtCode", "商品编码", 70),
            Text("Pdt_Name", "商品名称", 100),
            Text("PdtStyleStringName", "商品规格", 120),
            Amount("IncCount", "购进数量", 55, true),
            Amount("IncPrice", "购进价格", 55, true),
            Amount("ExtraPay", "额外成本", 55, true),
            Amount("SumPay", "总成本", 55, true),
            Amount("ActuallyPay", "实际支付", 55, true),
            Amount("ShouldPay", "应付款", 55, true),
            Text("SupplierName", "供应商", 50),
            Text("UserName", "操作员", 70),
            Text("Rem", "备注", 100)};
}

QStringList TPdtBuyDetailFrm::HiddenFields() const
{
    // With the cost right nothing is hidden. Without it, the purchase price and the three payment
    // totals are hidden, while quantity, extra cost and the text columns stay.
    if (UserHas(kCostRight))
        return {};
    return {QStringLiteral("IncPrice"), QStringLiteral("SumPay"), QStringLiteral("ActuallyPay"),
            QStringLiteral("ShouldPay")};
}

// ---- Sales out of stock -------------------------------------------------------------

TPdtSellDetailFrm::TPdtSellDetailFrm(QWidget* parent)
    : TPdtDetailFrmBase(QStringLiteral("PdtSellDetailFrm"), QStringLiteral("销售明细查询"), 1250, true, parent)
{
}

PagedSql TPdtSellDetailFrm::PagedListSql() const
{
    // The same frame choices as the purchase list, but with the selected client in place of the
    // supplier.
    return FinanceDao().GetPdtDecListPaged(QryFrm->FilterNode(), QryFrm->GetStyleIds(), QryFrm->StartDate(),
                                         QryFrm->EndDate(), int(QryFrm->GetSelClientId()));
}

QList<ListColumn> TPdtSellDetailFrm::Columns() const
{
    return {Text("fDate", "日期", 60),
            Text("PdtCode", "商品编码", 70),
            Text("Pdt_Name", "商品名称", 100),
            Text("PdtStyleStringName", "商品规格", 100),
            Amount("PdtCount", "销售数量", 55, false),
            Amount("PdtPrice", "销售价格", 55, false),
            Amount("SumPrice", "销售总价", 55, false),
            Amount("ExtraPay", "额外成本", 50, false),
            Amount("PdtProfit", "利润", 55, false),
            Amount("ActuallyIncome", "实际收款", 55, false),
            Amount("ShouldIncome", "应收款", 50, false),
            Text("ClientName", "客户名称", 55),
            Text("ClientFromName", "客户来源", 55),
            Text("UserName", "操作员", 70),
            Text("Rem", "备注", 100)};
}

QStringList TPdtSellDetailFrm::HiddenFields() const
{
    // Without the profit right only PdtProfit is hidden; prices, totals and payments stay visible.
    if (UserHas(kProfitRight))
        return {};
    return {QStringLiteral("PdtProfit")};
}
