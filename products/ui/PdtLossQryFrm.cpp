/*
 * Builds the query of stock losses by giving StockMoveQryFrm its form name, its caption, the paged
 * read PdtStockDao::GetPdtLossPaged, and the shared product columns followed by columns for count,
 * cost, total cost, operator and remark.
 */
#include "products/ui/PdtLossQryFrm.h"

// The constructor body is empty, so everything this query lists comes from the arguments passed
// here.
TPdtLossQryFrm::TPdtLossQryFrm(QWidget* parent)
    : StockMoveQryFrm(QStringLiteral("PdtLossQryFrm"), QStringLiteral("库存损耗查询"), &PdtStockDao::GetPdtLossPaged,
                      StockMoveProductColumns() + QList<ListColumn>{
                          {QStringLiteral("PdtCount"), QStringLiteral("损耗数量"), 60, 2},
                          {QStringLiteral("PdtPrice"), QStringLiteral("损耗成本"), 60, 2},
                          {QStringLiteral("PdtAmount"), QStringLiteral("损耗总成本"), 80, 2},
                          {QStringLiteral("UserName"), QStringLiteral("操作员"), 75},
                          {QStringLiteral("Rem"), QStringLiteral("备注"), 150},
                      },
                      {QStringLiteral("PdtPrice"), QStringLiteral("PdtAmount")}, parent)
{
}
