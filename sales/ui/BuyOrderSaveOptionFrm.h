#pragma once
#include "sales/ui/OrderSaveOptionFrm.h"

// The state a new purchase order is stored in (93 to 97 and 100).
class TBuyOrderSaveOptionFrm : public TOrderSaveOptionFrm {
    Q_OBJECT
public:
    explicit TBuyOrderSaveOptionFrm(QWidget* parent = nullptr);
};
