#pragma once
#include "core/BaseDao.h"
#include "core/DbTypes.h"
#include "core/SqlFragments.h"

#include <QStringList>

// The stock list: the stock rows of a product-tree node (a category: every product below
// it; a product: its code and the chosen style values), per warehouse or summed over
// every warehouse (the rows without a warehouse included), sorted as asked, with the
// "合计" row (IsSum '1') last.
//
// Columns, per warehouse: PdtCode, Pdt_Name, PdtStyleStringName, PdtCount, PdtPrice,
// Cost (count x unit cost), Rem, IsSum, Id, PdtStyleString; the totals row has Id -1.
// Summed: PdtCode, Pdt_Name, PdtStyleStringName, PdtCount (the sum), PdtPrice (the
// value-weighted unit cost, or the plain mean of the unit costs when the counts sum to
// 0), Cost (the sum of the values), IsSum; one row per product code and style string.
//
// Sorts 0-5 (anything else is 0): name and style; name and count; name and unit cost;
// style; count; unit cost. `descending` turns the last key of the sort only. Rows equal
// in every key follow by product code and style.
class PdtCountQryDao : public BaseDao {
public:
    static constexpr int kAllWarehouses = -1;

    // The statement; it touches no table. Everything taken from the user is bound.
    SqlFragment GetPdtCountQry(const PdtFilterNode& node, const QStringList& styleIds, qint64 warehouseId,
                               int sort, bool descending) const;

    template <class Node>
        requires(!std::is_same_v<Node, PdtFilterNode>)
    SqlFragment GetPdtCountQry(const Node& node, const QStringList& styleIds, qint64 warehouseId, int sort,
                               bool descending) const
    {
        return GetPdtCountQry(ToPdtFilterNode(node), styleIds, warehouseId, sort, descending);
    }
};
