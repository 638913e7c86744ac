#pragma once
#include "core/ui/kit/ListFrm.h"

class QLabel;
class TPdtTreeFrm;

// The lists of single stock movements booked without an order: purchases into stock
// (TPdtBuyDetailFrm, "采购明细查询") and sales out of stock (TPdtSellDetailFrm,
// "销售明细查询"), for the category or product chosen in the tree, its style values, a date
// range (today at first) and a supplier or client ("所有的" for every one), newest first
// with the totals row last. The list runs when the window is shown and on "查询";
// choosing another node only shows its style choices. Columns that a user may not see
// (the purchase money without the cost right, the profit without the profit right) are
// hidden on every run and never exported. A failing statement is reported
// ("查询失败: ") and leaves the grid empty. Over every year a list holds hundreds of
// thousands of records: the grid reads them a page at a time and the totals row stands
// in its own row under the grid.
class TPdtDetailFrmBase : public ListFrm {
    Q_OBJECT
public:
    static constexpr int kProfitRight = 31;
    static constexpr int kCostRight = 32;

    TPdtDetailFrmBase(const QString& objectName, const QString& title, int width, bool client, QWidget* parent);
    ~TPdtDetailFrmBase() override;

    TPdtTreeFrm* PdtTreeFrm = nullptr;
    TQryFrm* QryFrm = nullptr;
    QLabel* Image3 = nullptr; // query
    QLabel* Image1 = nullptr; // export
    QLabel* Image4 = nullptr; // close

    // Tree and partner lists read afresh, then the query.
    void FormShow() override;
    // The list of the frame's choices; false (reported, grid empty) when it failed.
    bool RunQuery();
    // A node chosen in the tree: its style choices ("不限" allowed), no query.
    void OnTreeClick();

protected:
    QString KeyField() const override { return QStringLiteral("Id"); }
    QString RefreshFailText() const override { return QStringLiteral("查询失败: "); }
    bool Paged() const override { return true; }
    SqlFragment ListSql() const override { return PagedListSql().rows; }
};

class TPdtBuyDetailFrm : public TPdtDetailFrmBase {
    Q_OBJECT
public:
    explicit TPdtBuyDetailFrm(QWidget* parent = nullptr);

protected:
    PagedSql PagedListSql() const override;
    QList<ListColumn> Columns() const override;
    QStringList HiddenFields() const override;
};

class TPdtSellDetailFrm : public TPdtDetailFrmBase {
    Q_OBJECT
public:
    explicit TPdtSellDetailFrm(QWidget* parent = nullptr);

protected:
    PagedSql PagedListSql() const override;
    QList<ListColumn> Columns() const override;
    QStringList HiddenFields() const override;
};
