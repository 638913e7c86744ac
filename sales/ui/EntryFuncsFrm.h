#pragma once
#include "core/ui/kit/FrmBase.h"

class QPushButton;

// The small launcher of the single purchase entries: "商品采购" and "采购退货" show the
// purchase and the purchase-return window, both modeless. No menu item opens it.
class TPdtBuyFuncsFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TPdtBuyFuncsFrm(QWidget* parent = nullptr);
    void Button1Click();
    void Button2Click();

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

// The launcher of the single sales entries: "商品销售" and "顾客退货" show the sale and the
// customer-return window, both modeless. No menu item opens it.
class TPdtSellFuncsFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TPdtSellFuncsFrm(QWidget* parent = nullptr);
    void Button1Click();
    void Button2Click();

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
