/*
 * Builds the query of transfers into stock by giving StockMoveQryFrm its form name, its caption,
 * the paged read PdtStockDao::GetPdtImportPaged, and the shared product columns followed by
 * columns for count, cost, total cost, operator and remark.
 */
#include "products/ui/PdtImportQryFrm.h"

// The constructor body is empty, so everything this query lists comes from the arguments passed
// here.
TPdtImportQryFrm::TPdtImportQryFrm(QWidget* parent)
    : StockMoveQryFrm(QStringLiteral("PdtImportQryFrm"), QStringLiteral("库存转入查询"), &PdtStockDao::GetPdtImportPaged,
                      StockMoveProductColumns() + QList<ListColumn>{
                          {QStringLiteral("PdtCount"), QStringLiteral("导入数量"), 60, 2},
                          {QStringLiteral("PdtPrice"), QStringLiteral("导入成本"), 60, 2},
                          {QStringLiteral("PdtAmount"), QStringLiteral("导入总成本"), 80, 2},
                          {QStringLiteral("UserName"), QStringLiteral("操作员"), 75},
                          {QStringLiteral("Rem"), QStringLiteral("备注"), 150},
                      },
                      {QStringLiteral("PdtPrice"), QStringLiteral("PdtAmount")}, parent)
{
}
