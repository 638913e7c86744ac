/*
 * Two fixed-size launcher windows, one for purchases and one for sales. Each has two buttons,
 * centred by stretches above and below. A button fetches its single-entry window through Sub and
 * shows it without blocking the launcher, so both windows stay usable at the same time.
 */
#include "sales/ui/EntryFuncsFrm.h"

#include "sales/ui/SingleEntryFrm.h"

#include <QBoxLayout>
#include <QPushButton>

namespace {

// raise and activateWindow bring a window that is already shown, but hidden behind others, to the
// front and give it focus.
void ShowModeless(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

TPdtBuyFuncsFrm::TPdtBuyFuncsFrm(QWidget* parent)
    : FrmBase(QStringLiteral("PdtBuyFuncsFrm"), QStringLiteral("PdtBuyFuncsFrm"), parent)
{
    setFixedSize(447, 202);
    QVBoxLayout* outer = PaddedOuter();
    // The stretches above and below keep the button row vertically centred in the fixed 447×202
    // window.
    outer->addStretch();
    QHBoxLayout* row = AddButtonRow(outer);
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("商品采购"), [this] { Button1Click(); }, 120, 40);
    Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("采购退货"), [this] { Button2Click(); }, 120, 40);
    outer->addStretch();
}

void TPdtBuyFuncsFrm::Button1Click()
{
    ShowModeless(Sub<TPdtBuyFrm>(QStringLiteral("TPdtBuyFrm")));
}

void TPdtBuyFuncsFrm::Button2Click()
{
    ShowModeless(Sub<TPdtBuyReturnFrm>(QStringLiteral("TPdtBuyReturnFrm")));
}

TPdtSellFuncsFrm::TPdtSellFuncsFrm(QWidget* parent)
    : FrmBase(QStringLiteral("PdtSellFuncsFrm"), QStringLiteral("PdtSellFuncsFrm"), parent)
{
    setFixedSize(447, 202);
    QVBoxLayout* outer = PaddedOuter();
    outer->addStretch();
    QHBoxLayout* row = AddButtonRow(outer);
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("商品销售"), [this] { Button1Click(); }, 120, 40);
    Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("顾客退货"), [this] { Button2Click(); }, 120, 40);
    outer->addStretch();
}

void TPdtSellFuncsFrm::Button1Click()
{
    ShowModeless(Sub<TPdtSellFrm>(QStringLiteral("TPdtSellFrm")));
}

void TPdtSellFuncsFrm::Button2Click()
{
    ShowModeless(Sub<TPdtSellReturnFrm>(QStringLiteral("TPdtSellReturnFrm")));
}
