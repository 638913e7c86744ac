#pragma once
#include "products/ui/StockMoveQryFrm.h"

// The list of transfers out of stock (counts shown positive) booked in a range of days.
class TPdtExportQryFrm : public StockMoveQryFrm {
    Q_OBJECT
public:
    explicit TPdtExportQryFrm(QWidget* parent = nullptr);
};
