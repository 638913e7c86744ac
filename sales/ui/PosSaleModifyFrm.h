#pragma once
#include "sales/SellOrderItemInfo.h"
#include "sales/ui/PosKeyFrm.h"

#include <functional>

class QKeyEvent;
class QLineEdit;

// The till's line change (F4): quantity and unit price of one stored line, written back
// at once by the line's Id. Enter confirms, Esc cancels.
class TPosSaleModifyFrm : public TPosKeyFrmBase {
    Q_OBJECT
public:
    explicit TPosSaleModifyFrm(QWidget* parent = nullptr);

    // Shows the line and opens the dialog modally; afterwards Changed tells whether the
    // line was written (the record then holds the new quantity and price). `saleLeft`
    // tells whether the sale the line belongs to was paid or left at another till: a
    // change refused for that closes the dialog without a word of its own, for the caller
    // to say what became of the sale.
    void EditLine(SellOrderItemInfo& line, std::function<bool()> saleLeft = {});
    // EditLine without the modal showing.
    void PrepareLine(SellOrderItemInfo& line, std::function<bool()> saleLeft = {});

    bool Changed = false;
    QLineEdit* Edit1 = nullptr; // quantity
    QLineEdit* Edit2 = nullptr; // unit price
    QPushButton* Button1 = nullptr; // 确定(Enter)
    QPushButton* Button2 = nullptr; // 取消(Esc)

    void Button1Click();
    void Button2Click();

private:
    void HookKey(const QKeyEvent& key);
    SellOrderItemInfo* m_line = nullptr;
    std::function<bool()> m_saleLeft;
};
