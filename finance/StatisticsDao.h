#pragma once
#include "core/BaseDao.h"
#include "core/DbTypes.h"
#include "core/SqlFragments.h"

#include <QList>
#include <QString>
#include <QStringList>

// One slice or bar of a statistics chart.
struct ChartPoint {
    QString label;
    double value = 0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};
using ChartData = QList<ChartPoint>;

// Statements of the statistics charts, the profit table and the balance sheet. Sales
// figures count the counted sales orders only and purchase figures the counted purchase
// orders only (FinanceDao::SellDoneCondition / BuyDoneCondition). Every statement comes
// with its bound values and only reads; a failing statement throws DbError. Years are
// 1-9998 and months 1-12 (0 where "the whole year" is allowed); anything else throws
// DbError before a statement is built.
class StatisticsDao : public BaseDao {
public:
    // Pdt_Name, SellAmount: price x quantity of the lines per product of the year, or of
    // one month of it (month > 0); biggest first. A product no longer defined is named by
    // its code.
    SqlFragment GetPdtSellByPdtCodeQry(int year, int month);
    // Id (1-12), SellAmount (sum of OrderPrice; null for a month without sales).
    SqlFragment GetPdtSellByDateQry(int year);
    // FullName (the client source; its code number when the code row is gone or has no
    // name), SellAmount (sum of OrderPrice) for one month; one row per source with sales,
    // in code order.
    SqlFragment GetPdtSellByClientTypeQry(int year, int month);
    // Id (1-12), Profit (sum of OrderProfit; null for a month without sales).
    SqlFragment GetProfitByDateQry(int year);
    // Pdt_Name and PdtCount (byCount) or PdtCost (count x unit cost summed) of the stock
    // rows under a node: per product for a category (or no node), per style string for a
    // product (named by the style string's display name, or by the product's name when the
    // string has none, as a product without styles has). The style values narrow a
    // product as BuildPdtFilterSql does; warehouseId -1 is every warehouse.
    SqlFragment GetPdtCountChartQry(bool byCount, const PdtFilterNode& node, const QStringList& styleValues,
                                    int warehouseId);
    template <class Node>
        requires(!std::is_same_v<Node, PdtFilterNode>)
    SqlFragment GetPdtCountChartQry(bool byCount, const Node& node, const QStringList& styleValues, int warehouseId)
    {
        return GetPdtCountChartQry(byCount, ToPdtFilterNode(node), styleValues, warehouseId);
    }

    // Twelve rows in month order: Mon ("1月".."12月"), c1 sales (OrderPrice), c2 their
    // cost (negative), c3 other income, c4 other expenses and salaries (negative), c5
    // stock losses at their unit cost (negative), Profit = c1 + ... + c5; 0 where none.
    SqlFragment GetProfitTblQry(int year);
    // Two rows, opening (c0 "期初", month openYear/openMonth) then closing ("期末",
    // year/month), each over its one month: c1 net cash (received on counted sales + other
    // income - expenses - paid on counted purchases), c2 receivables of the month's counted
    // sales, c3 the stock value recorded for the month or, without a record, the latest
    // earlier one (0 when none), c4 = c1 + c2 + c3, c5 payables of the month's counted
    // purchases, c6 = c4 - c5, c7 = c4.
    SqlFragment GetAssetsLiabilitiesTblQry(int openYear, int openMonth, int year, int month);
    // The balance sheet of a month with the month before as its opening row (January:
    // December of the year before).
    SqlFragment GetAssetsLiabilitiesTblQry(int year, int month);

    // Chart data as (label, value) in the statements' row order; an empty value reads 0.
    // Month charts are labelled "1月".."12月".
    ChartData SellByProduct(int year, int month);
    ChartData SellByMonth(int year);
    ChartData SellByClientSource(int year, int month);
    ChartData ProfitByMonth(int year);
    template <class Node>
    ChartData StockByNode(bool byCount, const Node& node, const QStringList& styleValues, int warehouseId)
    {
        return Fetch(GetPdtCountChartQry(byCount, node, styleValues, warehouseId), false);
    }

private:
    // Column 0 as label ("N月" when monthLabels), column 1 as value.
    ChartData Fetch(const SqlFragment& statement, bool monthLabels);
};
