#pragma once
#include "sales/BuyOrderInfo.h"
#include "sales/ui/OrderEditFrmBase.h"
#include "sales/ui/OrderLinesModel.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// The purchase order editor: a new order (mode 0), modify (1), set state (2), view (3)
// and purchase return (6). A new order draws its number ("CG…") from the purchase counter;
// the lines are held in memory until the whole-order save. Closing with unsaved changes
// asks whether to save; a new order then goes through the save-option dialog and one
// save that inserts it with its lines and moves it to the chosen state. Set state and
// return move the stored order through the purchase state machine.
class TBuyOrderDetailFrm : public TOrderEditFrmBase {
    Q_OBJECT
public:
    explicit TBuyOrderDetailFrm(QWidget* parent = nullptr);

    double RowPrePay = 0;

    BuyOrderLinesModel* Lines() const { return m_lines; }
    // The order as the window shows it, with its lines.
    BuyOrderInfo FillOrderInfo() const;

    void Button7Click(); // "点此添加": the supplier list, then the suppliers again

    QComboBox* ComboBox1 = nullptr; // supplier
    QComboBox* ComboBox6 = nullptr; // state
    QLineEdit* Edit8 = nullptr;     // quick add code
    QLineEdit* Edit9 = nullptr;     // quick add quantity
    QLineEdit* Edit10 = nullptr;    // quick add unit price
    QLineEdit* Edit11 = nullptr;    // the supplier's own order number
    QLabel* Label18 = nullptr;
    QPushButton* Button7 = nullptr;

    // Whether the logged-in user may move a purchase order from `from` to `to`.
    static bool MayChangeState(int from, int to);

protected:
    QAbstractItemModel* LineModel() const override;
    int LineCount() const override { return m_lines->Count(); }
    double LinesTotal() const override { return m_lines->Total(); }
    void SetNoLines() override { m_lines->SetLines({}); }
    void RemoveLine(int row) override { m_lines->Remove(row); }
    bool EditLines(int row, int warehouseId) override;
    bool QuickAddReady(QWidget*& keyboardTo) override;
    QWidget* FieldOfRefusal(const QString& refusal) const override;
    void AddQuickLine(const PdtDefineInfo& p, const QString& style, const QString& styleName) override;
    bool ModeOffered(int mode) const override { return (mode >= 0 && mode <= 3) || mode == 6; }
    bool LoadStoredOrder(int id) override;
    void ForgetStoredOrder() override { m_open.reset(); }
    void FillKindBoxes() override;
    QList<QLineEdit*> EditableFields() const override { return {Edit3, Edit4, Edit6, Edit11}; }
    QComboBox* StateBox() const override { return ComboBox6; }
    bool StateMode() const override { return Mode == 2 || Mode == 6; }
    bool ReturnMode() const override { return Mode == 6; }
    QString SaveCaption() const override;
    void ShowNewOrder() override;
    void ShowOpenOrder() override;
    void ShowEditingParts(bool shown) override;
    void AfterShow() override;
    void UpdateTotal() override;
    QString SaveRefusal() const override;
    QString SaveButtonRefusal() const override;
    bool SaveNewOrder() override;
    bool SaveOpenOrder() override;
    bool SaveState() override;
    void AfterSaveYes() override;
    QString PrintRefusal() const override;
    QList<std::pair<QString, QString>> ReportTexts() const override;

private:
    QWidget* BuildHeader();
    void StatePick();
    int SupplierId() const;
    void FillSuppliers();

    std::optional<BuyOrderInfo> m_open; // modes other than 0: the order as read when opened
    BuyOrderLinesModel* m_lines = nullptr;
    QLabel* m_addSupplierCaption = nullptr; // "供应商不在列表？" before Button7
};
