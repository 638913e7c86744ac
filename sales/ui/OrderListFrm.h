#pragma once
#include "core/ui/kit/ListFrm.h"
#include "sales/OrderDao.h"

#include <QDate>
#include <QVector>

#include <functional>

class QAbstractItemView;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

// How the order lists reach the windows they open, by class name through the window
// registry, so that a list works whether or not the other window is built in. Each call
// returns the window's result flag (Saved or done); false when the window is not there.
namespace OrderListCalls {
// Opens an order editor in `mode` on the current row of `grid` (no grid for a new order).
// An empty opener removes the editor's entry.
using EditorOpener = std::function<bool(QWidget* editor, int mode, const QAbstractItemView* grid)>;
void RegisterEditor(const QString& className, EditorOpener open);
bool ShowOrder(const QString& className, int mode, const QAbstractItemView* grid);
// TOrderBatFrm::ShowOrderBatch(ids, kind) and TDealShouldAmountFrm::ShowDeal(id, kind);
// kind 1 sales, 0 purchases.
bool ShowOrderBatch(const QVector<qint64>& orderIds, int kind);
bool ShowDeal(qint64 orderId, int kind);
} // namespace OrderListCalls

// The common part of the sales and purchase order lists: the filter bar (number, source
// number, names, warehouse, people, state, shop, date range with its quick ranges), the
// toolbar and the grid that loads in pages with its totals row under it. Users outside
// the administrators' group see the orders of their own shop only.
class OrderListFrm : public ListFrm {
    Q_OBJECT
public:
    QLineEdit* Edit1 = nullptr; // order number
    QLineEdit* Edit2 = nullptr; // buyer / supplier name
    QLineEdit* Edit3 = nullptr; // sales: nickname; purchases: source number
    QLineEdit* Edit4 = nullptr; // sales: source number (none for purchases)
    QComboBox* ComboBox1 = nullptr; // warehouse
    QComboBox* ComboBox2 = nullptr; // person in charge
    QComboBox* ComboBox3 = nullptr; // state
    QComboBox* ComboBox4 = nullptr; // operator
    QComboBox* ComboBox5 = nullptr; // shop
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // 自定义
    QPushButton* Button1 = nullptr;       // 查询

    void FormShow() override;
    // Runs the list query with the filters as they stand. Without `keepSelection` (at show,
    // "查询", double click) from the first order: no rows are read beyond the first screen.
    // With it (after a change made from the list) the cursor stays on the same order; when
    // the filters are those of the last query, only the page of that order and the totals
    // are read again.
    bool QueryOrders(bool keepSelection = true);
    // The quick ranges: 90, 30, 7, 3 or 0 days back from `today` (the query is not run).
    void SetQuickRange(int days, const QDate& today);
    // The shop the list is held to: -1 for administrators (the box decides), else the
    // user's own shop.
    int FixedShopId() const { return m_fixedShop; }
    // The filter values as the query receives them.
    int ComboFilter(const QComboBox* combo) const;
    int ShopFilter() const;

protected:
    OrderListFrm(const QString& objectName, const QString& title, bool sales, QWidget* parent);
    bool Paged() const override { return true; }
    QString KeyField() const override { return QStringLiteral("Id"); }
    QString RefreshFailText() const override { return QStringLiteral("读取订单列表失败: "); }
    QString DeleteQuestion() const override { return QStringLiteral("确认删除此条订单记录吗？"); }
    QString DeleteTitle() const override { return QStringLiteral("确认删除"); }
    void OpenRecord() override { QueryOrders(false); }

    // The state of the current order, or nullopt (message "无订单可操作！" unless silent)
    // when the cursor is on no order: an empty list or the totals row.
    std::optional<int> CurrentState(bool silent = false);
    // The Ids of every order of the filtered list (no totals row).
    QVector<qint64> AllOrderIds();
    void AddFilterBar(bool sales);
    // The list's two statements for the filters as they stand; built once per query.
    virtual OrderDao::PagedList BuildStatements() const = 0;
    SqlFragment ListSql() const override { return Statements().rows; }
    PagedSql PagedListSql() const override { return Statements(); }

private:
    const OrderDao::PagedList& Statements() const;
    bool m_sales;
    int m_fixedShop = -1;
    mutable std::optional<OrderDao::PagedList> m_statements;
};

// "销售订单管理": saved sales orders with their actions.
class TSellOrdersFrm : public OrderListFrm {
    Q_OBJECT
public:
    explicit TSellOrdersFrm(QWidget* parent = nullptr);

    void NewClick();
    void ModifyClick();
    void DeleteClick();
    void ViewClick();
    void StateClick();
    void ReturnClick();   // 整单退货
    void ExchangeClick(); // 商品退换
    void CollectClick();  // 收应收款
    void BatchClick();

protected:
    OrderDao::PagedList BuildStatements() const override;
    QList<ListColumn> Columns() const override;
    QStringList HiddenFields() const override;

private:
    void Open(int mode);
};

// "采购订单管理": saved purchase orders with their actions.
class TBuyOrdersFrm : public OrderListFrm {
    Q_OBJECT
public:
    explicit TBuyOrdersFrm(QWidget* parent = nullptr);

    void NewClick();
    void ModifyClick();
    void DeleteClick();
    void ViewClick();
    void StateClick();
    void ReturnClick(); // 采购退货
    void PayClick();    // 付应付款
    void BatchClick();

protected:
    OrderDao::PagedList BuildStatements() const override;
    QList<ListColumn> Columns() const override;
    QStringList HiddenFields() const override;

private:
    void Open(int mode);
};
