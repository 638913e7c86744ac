#pragma once
#include "core/ui/kit/FrmBase.h"
#include "sales/SellOrderInfo.h"
#include "sales/ui/OrderLinesModel.h"

#include <optional>

class QAbstractItemView;
class QComboBox;
class QDateTimeEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSqlQueryModel;
class QTableView;

// The sales order editor. This version handles mode 0 (a new order): a number drawn
// from the sales counter, header, client and money fields, the lines held in memory
// (line editor and quick add by code or barcode with the style picker), and the close
// path: the save-option dialog, then one whole-order save that inserts the order with
// its lines and moves it to the chosen state, or gives the number back.
class TSellOrderDetailFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TSellOrderDetailFrm(QWidget* parent = nullptr);

    // Opens the editor in `mode` and returns when it closes; then Saved tells whether the
    // order was written. Mode 0 (new order) needs no grid; modes 1 (modify), 2 (set state),
    // 3 (view) and 5 (whole return)
    // open the order of `grid`'s current row, a row of the sales order list
    // (SellOrderListCol), reading the stored order by its Id.
    void ShowOrder(int mode, const QAbstractItemView* grid = nullptr);
    // The preparation of ShowOrder without the modal showing (FormShow runs on show).
    void PrepareOrder(int mode, const QAbstractItemView* grid = nullptr);
    void FormShow() override;

    int Mode = 0;
    QString CurOrderId;
    int OrderKey = 0;
    int CurState = 88;
    int OrderClientId = -1;
    float QuickCount = 1;
    bool Changed = false;
    bool ItemsChanged = false;
    bool Saved = false;
    int CloseAnswer = 7; // 6 yes, 7 no, 2 cancel

    SellOrderLinesModel* Lines() const { return m_lines; }
    // The order as the window shows it, with its lines.
    SellOrderInfo FillOrderInfo() const;

    void Button1Click(); // line editor: add
    void Button2Click(); // line editor: change the current line
    void Button3Click(); // delete the current line
    void Button4Click(); // "保存订单"
    void Button5Click(); // "放弃保存返回"
    void Button6Click(); // "打印单据"
    void QuickAddItem();
    void Button7Click();  // "加入VIP客户列表"
    void Button8Click();  // "从VIP客户列表中选择": show or hide the VIP list
    void Button10Click(); // take the VIP list's current client
    void RefreshVipList();
    QString VipClientName;
    float RowPreIncome = 0;

    QLineEdit* Edit1 = nullptr;  // order number
    QDateTimeEdit* DateTimePicker1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // state
    QComboBox* ComboBox2 = nullptr; // client source
    QComboBox* ComboBox3 = nullptr; // warehouse
    QComboBox* ComboBox4 = nullptr; // salesperson
    QComboBox* ComboBox5 = nullptr; // operator
    QComboBox* ComboBox7 = nullptr; // quick add by code or barcode
    QLineEdit* Edit2 = nullptr;  // goods total
    QLineEdit* Edit3 = nullptr;  // discount
    QLineEdit* Edit4 = nullptr;  // other payment
    QLineEdit* Edit5 = nullptr;  // total
    QLineEdit* Edit6 = nullptr;  // advance / received
    QLineEdit* Edit7 = nullptr;  // receivable
    QLineEdit* Edit8 = nullptr;  // client name
    QLineEdit* Edit9 = nullptr;  // chat name
    QLineEdit* Edit10 = nullptr; // postage
    QLineEdit* Edit11 = nullptr; // shipping method
    QLineEdit* Edit12 = nullptr; // quick add code
    QLineEdit* Edit13 = nullptr; // quick add quantity
    QLineEdit* Edit15 = nullptr; // marketplace order number
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label21 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QWidget* Panel20 = nullptr; // the VIP list
    QLineEdit* Edit14 = nullptr; // VIP name filter
    QComboBox* ComboBox6 = nullptr; // VIP source filter ("不限" first)
    QTableView* DBGrid2 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;

    // Whether the logged-in user may move a sales order from `from` to `to`.
    static bool MayChangeState(int from, int to);

public slots:
    void done(int r) override;

private:
    QWidget* BuildHeader();
    QWidget* BuildMoney();
    QWidget* BuildLines();
    QWidget* BuildVipPanel();
    QSqlQueryModel* m_vip = nullptr;
    void ShowNewOrder();
    void ShowOpenOrder();
    bool SaveOpenOrder();
    // Modes 2 and 5: the state change with its rights; false only when the write failed.
    bool SaveState();
    void StatePick();
    std::optional<SellOrderInfo> m_open; // modes 1 and 3: the order as read when opened
    void MarkChanged();
    // The keys of the window (application-wide hook, never consuming): Enter in the
    // quick-add fields adds, Delete deletes the current line, numpad +/- step the quantity.
    void HookKey(QWidget* target, const QKeyEvent& key);
    void ItemsEdited();
    void UpdateTotal();
    void UpdateIncome();
    // The first box of warehouse, source, salesperson and operator with no entry chosen
    // (its label), empty when all are chosen.
    QString MissingBox() const;
    // The close path; true when the window may close.
    bool ClosePath();
    bool SaveNewOrder();
    void GiveBackNumber();

    SellOrderLinesModel* m_lines = nullptr;
    bool m_loading = false;
};
