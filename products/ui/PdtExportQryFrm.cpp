/*
 * Builds the query of transfers out of stock by giving StockMoveQryFrm its form name, its caption,
 * the paged read PdtStockDao::GetPdtExportPaged, and the shared product columns followed by
 * columns for count, cost, total cost, operator and remark.
 */
#include "products/ui/PdtExportQryFrm.h"

// The constructor body is empty, so everything this query lists comes from the arguments passed
// here.
TPdtExportQryFrm::TPdtExportQryFrm(QWidget* parent)
    : StockMoveQryFrm(QStringLiteral("PdtExportQryFrm"), QStringLiteral("库存转出查询"), &PdtStockDao::GetPdtExportPaged,
                      StockMoveProductColumns() + QList<ListColumn>{
                          {QStringLiteral("PdtCount"), QStringLiteral("转出数量"), 60, 2},
                          {QStringLiteral("PdtPrice"), QStringLiteral("转出成本"), 60, 2},
                          {QStringLiteral("PdtAmount"), QStringLiteral("转出总成本"), 80, 2},
                          {QStringLiteral("UserName"), QStringLiteral("操作员"), 75},
                          {QStringLiteral("Rem"), QStringLiteral("备注"), 150},
                      },
                      {QStringLiteral("PdtPrice"), QStringLiteral("PdtAmount")}, parent)
{
}
