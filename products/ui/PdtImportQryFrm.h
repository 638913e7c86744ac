#pragma once
#include "products/ui/StockMoveQryFrm.h"

// The list of transfers into stock booked in a range of days.
class TPdtImportQryFrm : public StockMoveQryFrm {
    Q_OBJECT
public:
    explicit TPdtImportQryFrm(QWidget* parent = nullptr);
};
