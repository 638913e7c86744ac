#pragma once
#include "sales/OrderDao.h"
#include "sales/SellOrderInfo.h"
#include "sales/ui/PosKeyFrm.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSqlQueryModel;
class QTableView;

// The till ("商品Pos销售"): a full-screen counter sale worked from the keyboard. Every
// sale is a sales order: its lines are stored under the sale's number the moment they
// are entered; the order row is written when the sale is paid (State 98, SellState 91,
// goods out of the shop's default warehouse) or held (State 99, SellState 88, no goods
// moved). Keys (application-wide hook, never consuming, idle while a dialog of the till,
// the style picker or a guarded message is up): Enter in the code or quantity box adds a
// line, Esc closes, Page Down clears, Delete deletes the current line, numpad + and -
// step the quantity, numpad / and F5 pay, F4 changes the current line, F8 holds, F9
// restores a held sale. After every message box and dialog of these keys the till is in
// front again with the keyboard in the code box (a refused code chosen, so the next code
// typed replaces it).
class TPosSaleFrm : public TPosKeyFrmBase {
    Q_OBJECT
public:
    explicit TPosSaleFrm(QWidget* parent = nullptr);

    // Opens the till on a new sale and returns when it closes. A shop without a default
    // warehouse, and a program without a lock of its own on the data file (HolderLock),
    // get a message and no till.
    void ShowTill();
    // ShowTill's preparation without the modal showing; false (after its message) when
    // the till cannot open.
    bool PrepareTill();
    void FormShow() override;

    QString OrderNo;        // number of the sale on screen
    int CounterValue = 0;   // the SellOrderInt value the till's own new sale is numbered from
    QString CounterOrderNo; // the number made of it, held while a restored held sale is on
                            // screen: given back, with its lines, at closing
    int HeldId = -1;        // SellOrders.Id of the restored held sale; -1 for a new sale
    int Kind = 98;          // 98 a new sale, 99 a restored held sale
    double Total = 0;       // sum of price x quantity over the stored lines
    double Quantity = 1;    // quantity of the next line
    int LineCount = 0;
    int WarehouseId = -1;

    void AddLine();
    // Deletes the current line; true when a message was shown (a failure).
    bool DeleteLine();
    // Deletes the sale's lines; true when a message was shown.
    bool ClearLines();
    void ModifyLine();
    void IncQuantity();
    void DecQuantity();
    void PaySale();
    void HoldSale();
    void RestoreSale();
    // A new sale on screen, under `drawn` when its number was already drawn (by the
    // payment), else under a number drawn now. Either way nothing is stored under it.
    void NewSale(const DrawnOrderNumber& drawn = {});
    // The till's own new sale (CounterOrderNo) on screen again, its lines not read.
    void ShowOwnSale();
    // Reads the sale's lines; the cursor stays on its row (a change of this sale), or goes
    // to the first line (`keepRow` false: another sale on screen).
    void RefreshLines(bool keepRow = true);
    // A grid row read back as a stored line.
    SellOrderItemInfo ReadLine(int row) const;
    // The sale on screen as an order record in `target` (98 paying, 99 holding), with
    // every grid row as a line.
    SellOrderInfo BuildSale(int target) const;
    QSqlQueryModel* LineModel() const { return m_model; }

    QLabel* Label5 = nullptr;  // order number
    QLabel* Label6 = nullptr;  // warehouse
    QLabel* Label7 = nullptr;  // date
    QLabel* Label8 = nullptr;  // operator
    QLabel* Label9 = nullptr;  // "商品编号:" / "商品条形码:"
    QLabel* Label12 = nullptr; // total
    QLineEdit* Edit1 = nullptr; // code or barcode
    QLineEdit* Edit2 = nullptr; // quantity
    QRadioButton* RadioButton1 = nullptr; // 商品编号输入
    QRadioButton* RadioButton2 = nullptr; // 条形码输入
    QTableView* DBGrid1 = nullptr;
    QWidget* Panel3 = nullptr; // key legend

public slots:
    void done(int r) override;

private:
    QWidget* BuildTopBar();
    QWidget* BuildEntryBar();
    QWidget* BuildLegend();
    void HookKey(QWidget* target, const QKeyEvent& key);
    int CurrentRow() const;
    void SelectRow(int row);
    // Whether the restored held sale is still stored as held.
    bool HeldSaleStored() const;
    // A restored held sale no longer held (paid at another till, or emptied and left or
    // deleted there): says so and shows the till's own sale again; true when it did.
    bool HeldSaleLeftElsewhere();
    // Holds the till's new sale on screen and draws the next one's number with it; false
    // (said) when it failed.
    bool HoldOwnSale(DrawnOrderNumber& next);
    // The restored held sale leaves the screen (OrderDao::LeaveHeldSale); then the till's
    // own sale is shown again.
    void LeaveHeldSale();
    void BackToOwnSale();
    void GiveBackNumber();
    QSqlQueryModel* m_model = nullptr;
};
