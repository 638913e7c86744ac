#pragma once
#include "products/ui/StockEntryFrm.h"

// The entry of a transfer out of stock, booked at the row's average cost.
class TPdtExportFrm : public StockEntryFrm {
    Q_OBJECT
public:
    explicit TPdtExportFrm(QWidget* parent = nullptr) : StockEntryFrm(Kind::Export, parent) {}
};
