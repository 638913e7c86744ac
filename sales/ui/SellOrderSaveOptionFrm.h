#pragma once
#include "sales/ui/OrderSaveOptionFrm.h"

// The state a new sales order is stored in (88 to 92 and 110).
class TSellOrderSaveOptionFrm : public TOrderSaveOptionFrm {
    Q_OBJECT
public:
    explicit TSellOrderSaveOptionFrm(QWidget* parent = nullptr);
};
