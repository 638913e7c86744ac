/*
 * A modal dialog that changes the quantity and unit price of one stored sale line and writes the
 * change back at once. EditLine, or PrepareLine alone, points the dialog at the caller's record
 * and at an optional check of whether the sale has left the till. Button1Click checks the two
 * numbers, writes a copy of the line through OrderDao, and copies it into the caller's record only
 * when a row was written. A window key hook turns Enter into confirm and Esc into cancel, so the
 * dialog keeps no default button.
 */
#include "sales/ui/PosSaleModifyFrm.h"

#include "core/AppError.h"
#include "core/Utils.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/WindowKeyHook.h"
#include "sales/OrderDao.h"

#include <QFormLayout>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

TPosSaleModifyFrm::TPosSaleModifyFrm(QWidget* parent)
    : TPosKeyFrmBase(QStringLiteral("PosSaleModifyFrm"), QStringLiteral("商品信息修改"), parent)
{
    AddHeaderTitle(QStringLiteral("数量价格修改"));
    QFormLayout* form = AddForm();
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("数量："), KeyFilterKind::Decimal);
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("价格:"), KeyFilterKind::Decimal);
    QHBoxLayout* row = AddButtonRow();
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("确定(Enter)"), [this] { Button1Click(); }, 100);
    Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("取消(Esc)"), [this] { Button2Click(); }, 100);
    SetDefaultButton(nullptr); // Enter and Esc are the key hook's
    new WindowKeyHook(this, [this](QWidget* target, const QKeyEvent& key) {
        // Enter on a button Tab went to clicks that button, not "确定(Enter)".
        const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        if (!(enter && qobject_cast<QAbstractButton*>(target)))
            HookKey(key);
    });
}

void TPosSaleModifyFrm::PrepareLine(SellOrderItemInfo& line, std::function<bool()> saleLeft)
{
    // m_line points into the caller's record, which must live as long as the dialog uses it;
    // EditLine clears it afterwards so a later click writes nothing.
    m_line = &line;
    m_saleLeft = std::move(saleLeft);
    Edit1->setText(FormatNumber(line.ItemCount));
    Edit2->setText(FormatNumber(line.ItemPrice));
    // Changed stays false and the result stays Rejected unless Button1Click stores the line, so
    // Esc or closing the window reports no change.
    Changed = false;
    setResult(QDialog::Rejected);
    Edit1->setFocus();
    Edit1->selectAll();
}

void TPosSaleModifyFrm::EditLine(SellOrderItemInfo& line, std::function<bool()> saleLeft)
{
    PrepareLine(line, std::move(saleLeft));
    RunModal(this);
    m_line = nullptr;
    m_saleLeft = {};
}

void TPosSaleModifyFrm::HookKey(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Escape)
        Button2Click();
    else if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        Button1Click();
}

void TPosSaleModifyFrm::Button1Click()
{
    // No line is prepared, or EditLine has already returned: there is nothing to write.
    if (!m_line)
        return;
    const double count = TextToNumber(Edit1->text(), 0);
    const double price = TextToNumber(Edit2->text(), 0);
    // Only positive numbers pass; the negated comparison also turns away NaN.
    if (!(count > 0)) {
        Msg().ShowMessageGuarded(this, QStringLiteral("数量不合法!"));
        Edit1->setFocus();
        return;
    }
    if (!(price > 0)) {
        Msg().ShowMessageGuarded(this, QStringLiteral("价格不合法!"));
        Edit2->setFocus();
        return;
    }
    // The line is changed only once it is written; a failure keeps the dialog and what
    // was typed.
    SellOrderItemInfo line = *m_line;
    line.ItemCount = count;
    line.ItemPrice = price;
    int written = 0;
    // Refused because the sale was paid (its goods gone out) or left at another till
    // meanwhile: the caller says so, not the refusal meant for the order editor.
    bool saleLeft = false;
    // Guard returns false when the lambda let an exception out; the dialog then stays open with
    // what was typed.
    if (!Guard(
            [&] {
                try {
                    written = OrderDao().UpdateSellOrderItem(line);
                } catch (const AppError&) {
                    // An AppError is kept back only when the caller's check says the sale has
                    // gone; otherwise it is rethrown for Guard to report.
                    if (!(saleLeft = m_saleLeft && m_saleLeft()))
                        throw;
                }
                // No row written and no error: the row may be missing because the sale left, so
                // the caller's check decides between closing quietly and the message below.
                if (written == 0 && !saleLeft)
                    saleLeft = m_saleLeft && m_saleLeft();
            },
            QStringLiteral("修改商品失败: ")))
        return;
    // The record stays untouched and Changed stays false; the caller reports what became of the
    // sale.
    if (saleLeft) {
        reject();
        return;
    }
    if (written == 0) {
        Msg().ShowMessageGuarded(this, QStringLiteral("此商品行已不存在,修改未能保存!"));
        return;
    }
    *m_line = line;
    // Changed and accept follow only once the record holds the values that were written.
    Changed = true;
    accept();
}

void TPosSaleModifyFrm::Button2Click() { reject(); }
