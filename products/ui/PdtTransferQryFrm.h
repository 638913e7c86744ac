#pragma once
#include "products/ui/StockMoveQryFrm.h"

// The list of allocations between warehouses booked in a range of days.
class TPdtTransferQryFrm : public StockMoveQryFrm {
    Q_OBJECT
public:
    explicit TPdtTransferQryFrm(QWidget* parent = nullptr);
};
