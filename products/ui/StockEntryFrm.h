#pragma once
#include "core/ui/kit/FrmBase.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TPdtTreeFrm;
class TQryFrm;

// Base of the four stock entry windows (loss, transfer-in, transfer-out, allocation):
// one product and style in a warehouse, the current stock and average cost shown, a
// count (and for transfer-in a unit cost) typed, one booking of the stock engine per save.
//
// A save is refused, in this order: when it was already saved and nothing that matters
// changed since ("信息已保存!"); when the count or the unit cost is empty; (allocation)
// when both warehouses are the same; when a category is chosen; without a warehouse;
// when the count or cost is no number or the count is negative. A refusal of the engine
// shows its own message; a database failure the write-permission text with the reason.
// Either way nothing is booked and the window keeps its inputs.
class StockEntryFrm : public FrmBase {
    Q_OBJECT
public:
    enum class Kind { Loss, Import, Export, Transfer };
    static constexpr int kCostRight = 32;

    TPdtTreeFrm* PdtTreeFrm = nullptr;
    TQryFrm* QryFrm = nullptr;
    QComboBox* ComboBox2 = nullptr; // warehouse (allocation: from)
    QComboBox* ComboBox3 = nullptr; // allocation: to
    QLineEdit* Edit1 = nullptr;     // current count
    QLineEdit* Edit2 = nullptr;     // current average cost
    QLineEdit* Edit3 = nullptr;     // count
    QLineEdit* Edit4 = nullptr;     // unit cost
    QLineEdit* Edit11 = nullptr;    // total cost
    QPlainTextEdit* Memo1 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // operator
    QPushButton* Button1 = nullptr;
    QList<QWidget*> CostWidgets;    // shown only with the cost right


    void FormShow() override;
    void PdtTreeChange();
    void StyleChange();
    void ComboBox2Select();
    void ShowStockInfo();
    // Books the entry; true when it was booked.
    bool SaveEntry();
    bool Saved() const { return m_saved; }

protected:
    StockEntryFrm(Kind kind, QWidget* parent);

private:
    void UpdateTotal();
    bool Refuse(const QString& text, QWidget* focus = nullptr);
    void Book(double count, double cost);

    Kind m_kind;
    bool m_saved = false;
    QLabel* m_countLabel = nullptr;
    QLabel* m_costLabel = nullptr;
};
