/*
 * Builds the transfer query window from StockMoveQryFrm by passing its object name, title, the
 * paged fetch PdtStockDao::GetPdtTransferPaged and a column list. The list is the shared product
 * columns followed by source and target warehouse, count, cost, operator and remark.
 */
#include "products/ui/PdtTransferQryFrm.h"

// The final list picks out the cost price and total cost columns, given to the base apart from the
// column list.
TPdtTransferQryFrm::TPdtTransferQryFrm(QWidget* parent)
    : StockMoveQryFrm(QStringLiteral("PdtTransferQryFrm"), QStringLiteral("库存调拨查询"), &PdtStockDao::GetPdtTransferPaged,
                      StockMoveProductColumns() + QList<ListColumn>{
                          {QStringLiteral("FromWarehouseName"), QStringLiteral("调出仓库"), 80},
                          {QStringLiteral("ToWarehouseName"), QStringLiteral("调入仓库"), 80},
                          {QStringLiteral("PdtCount"), QStringLiteral("调拨数量"), 60, 2},
                          {QStringLiteral("PdtPrice"), QStringLiteral("成本单价"), 60, 2},
                          {QStringLiteral("PdtAmount"), QStringLiteral("总成本"), 80, 2},
                          {QStringLiteral("UserName"), QStringLiteral("操作员"), 75},
                          {QStringLiteral("Rem"), QStringLiteral("备注"), 150},
                      },
                      {QStringLiteral("PdtPrice"), QStringLiteral("PdtAmount")}, parent)
{
}
