#pragma once
#include "sales/SellOrderInfo.h"
#include "sales/ui/OrderEditFrmBase.h"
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

// The sales order editor: a new order (mode 0), modify (1), set state (2), view (3),
// exchange of a delivered order's goods (4) and whole return (5). A new order draws its
// number from the sales counter; the lines are held in memory until the whole-order save
// (the close path: the save-option dialog, then one save that inserts the order with its
// lines and moves it to the chosen state, or the number is given back).
class TSellOrderDetailFrm : public TOrderEditFrmBase {
    Q_OBJECT
public:
    explicit TSellOrderDetailFrm(QWidget* parent = nullptr);

    int OrderClientId = -1;

    SellOrderLinesModel* Lines() const { return m_lines; }
    // The order as the window shows it, with its lines.
    SellOrderInfo FillOrderInfo() const;

    void Button7Click();  // "加入VIP客户列表"
    void Button8Click();  // "从VIP客户列表中选择": show or hide the VIP list
    void Button10Click(); // take the VIP list's current client
    void RefreshVipList();
    QString VipClientName;
    double RowPreIncome = 0;

    QComboBox* ComboBox1 = nullptr; // state
    QLineEdit* Edit8 = nullptr;  // client name
    QLineEdit* Edit9 = nullptr;  // chat name
    QLineEdit* Edit10 = nullptr; // postage
    QLineEdit* Edit11 = nullptr; // shipping method
    QLineEdit* Edit12 = nullptr; // quick add code
    QLineEdit* Edit13 = nullptr; // quick add quantity
    QLineEdit* Edit15 = nullptr; // marketplace order number
    QLabel* Label21 = nullptr;
    QWidget* Panel20 = nullptr; // the VIP list
    QLineEdit* Edit14 = nullptr; // VIP name filter
    QComboBox* ComboBox6 = nullptr; // VIP source filter ("不限" first)
    QTableView* DBGrid2 = nullptr;
    QPushButton* Button7 = nullptr; // "加入VIP客户列表"
    QPushButton* Button8 = nullptr; // "从VIP客户列表中选择"

    // Whether the logged-in user may move a sales order from `from` to `to`.
    static bool MayChangeState(int from, int to);

protected:
    QAbstractItemModel* LineModel() const override;
    int LineCount() const override { return m_lines->Count(); }
    double LinesTotal() const override { return m_lines->Total(); }
    void SetNoLines() override { m_lines->SetLines({}); }
    void RemoveLine(int row) override { m_lines->Remove(row); }
    bool EditLines(int row, int warehouseId) override;
    void AddQuickLine(const PdtDefineInfo& p, const QString& style, const QString& styleName) override;
    bool ModeOffered(int mode) const override { return mode >= 0 && mode <= 5; }
    bool LoadStoredOrder(int id) override;
    void ForgetStoredOrder() override { m_open.reset(); }
    void FillKindBoxes() override;
    QList<QLineEdit*> EditableFields() const override;
    QComboBox* StateBox() const override { return ComboBox1; }
    bool EditableMode() const override { return Mode == 0 || Mode == 1 || Mode == 4; }
    bool StateMode() const override { return Mode == 2 || Mode == 5; }
    bool ReturnMode() const override { return Mode == 5; }
    QString SaveCaption() const override;
    void ShowNewOrder() override;
    void ShowOpenOrder() override;
    void ShowEditingParts(bool shown) override;
    void AfterShow() override;
    void UpdateTotal() override;
    void PaidEdited() override { UpdateIncome(); }
    QString SaveRefusal() const override;
    bool SaveNewOrder() override;
    bool SaveOpenOrder() override;
    bool SaveState() override;
    QList<std::pair<QString, QString>> ReportTexts() const override;

    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* BuildHeader();
    QWidget* BuildVipPanel();
    // The VIP list over the right half, under the VIP buttons.
    void PlaceVipPanel();
    QWidget* m_vipAnchor = nullptr; // the row of the VIP buttons
    QSqlQueryModel* m_vip = nullptr;
    void StatePick();
    // The ids the warehouse, source, charge and operator boxes stand for.
    struct ChosenBoxes {
        int warehouse = -1, source = -1, charge = -1, oper = -1;
    };
    ChosenBoxes Chosen() const;
    std::optional<SellOrderInfo> m_open; // modes other than 0: the order as read when opened
    void UpdateIncome();

    SellOrderLinesModel* m_lines = nullptr;
};
