#pragma once
#include "products/ui/StockEntryFrm.h"

// The entry of an allocation of stock from one warehouse to another.
class TPdtTransferFrm : public StockEntryFrm {
    Q_OBJECT
public:
    explicit TPdtTransferFrm(QWidget* parent = nullptr) : StockEntryFrm(Kind::Transfer, parent) {}
};
