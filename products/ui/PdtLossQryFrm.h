#pragma once
#include "products/ui/StockMoveQryFrm.h"

// The list of losses booked in a range of days.
class TPdtLossQryFrm : public StockMoveQryFrm {
    Q_OBJECT
public:
    explicit TPdtLossQryFrm(QWidget* parent = nullptr);
};
