#pragma once
#include "products/ui/StockEntryFrm.h"

// The entry of a stock loss, booked at the row's average cost.
class TPdtLossFrm : public StockEntryFrm {
    Q_OBJECT
public:
    explicit TPdtLossFrm(QWidget* parent = nullptr) : StockEntryFrm(Kind::Loss, parent) {}
};
