#pragma once
#include "core/ui/kit/FrmBase.h"
#include "sales/ui/OrderLinesModel.h"

#include <variant>

class QLabel;
class QLineEdit;
class QTableView;
class TPdtTreeFrm;
class TQryFrm;

// The line editor of both order editors: a product from the tree, its style values,
// the stock and unit cost in the order's warehouse, quantity, price and remark. It works
// on the order's lines held in memory by the editor (OrderLinesModel); nothing is
// written to the data file here — the editor stores the lines with its whole-order save.
//
// Add mode (row -1) stays open for any number of lines and lists the order's lines with
// a delete button; modify mode changes one line and closes after "修改成功!".
class TOrderItemFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TOrderItemFrm(QWidget* parent = nullptr);
    ~TOrderItemFrm() override;

    // Edits the lines of a sales (purchase) order in memory: row -1 adds lines, else the
    // line of that row is changed. Stock and cost are those of `warehouseId`. Returns when
    // the window closes; then Modified tells whether a line was added, changed or deleted.
    void ShowItem(SellOrderLinesModel* lines, int row, int warehouseId);
    void ShowItem(BuyOrderLinesModel* lines, int row, int warehouseId);
    // The preparation of ShowItem without the modal showing (FormShow runs on show).
    void PrepareItem(SellOrderLinesModel* lines, int row, int warehouseId);
    void PrepareItem(BuyOrderLinesModel* lines, int row, int warehouseId);

    bool Modified = false;
    bool IsSale() const { return std::holds_alternative<SellOrderLinesModel*>(m_lines); }
    bool ReadOnlyLine() const { return m_readOnly; }

    void FormShow() override;
    void Button1Click(); // "添加" / "修改"
    void Button3Click(); // "删除"
    void ShowStockInfo();

    TPdtTreeFrm* PdtTreeFrm = nullptr;
    TQryFrm* QryFrm = nullptr;
    QLabel* Title = nullptr; // the window's caption on its header band
    QLabel* Panel9 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label20 = nullptr;
    QLineEdit* Edit1 = nullptr; // stock
    QLineEdit* Edit2 = nullptr; // unit cost
    QLineEdit* Edit3 = nullptr; // price
    QLineEdit* Edit4 = nullptr; // quantity
    QLineEdit* Edit5 = nullptr; // amount
    QLineEdit* Edit6 = nullptr; // remark
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QWidget* Panel7 = nullptr;   // "商品列表" and the grid
    QTableView* DBGrid1 = nullptr;

private:
    void Prepare(int row, int warehouseId);
    void OnPdtTreeChange();
    void UpdateAmount();
    void ApplyGridColumns();
    int LineCount() const;
    // The line of the row being changed, as common fields.
    struct LineView {
        QString pdtCode, styleString, rem;
        double count = 0, price = 0;
    };
    LineView LineAt(int row) const;

    std::variant<SellOrderLinesModel*, BuyOrderLinesModel*> m_lines{static_cast<SellOrderLinesModel*>(nullptr)};
    int m_row = -1;
    int m_warehouseId = 0;
    bool m_readOnly = false;
    bool m_filling = false;
};
