#pragma once
#include "products/ui/StockEntryFrm.h"

// The entry of a transfer into stock at a typed unit cost (also the opening stock).
class TPdtImportFrm : public StockEntryFrm {
    Q_OBJECT
public:
    explicit TPdtImportFrm(QWidget* parent = nullptr) : StockEntryFrm(Kind::Import, parent) {}
};
