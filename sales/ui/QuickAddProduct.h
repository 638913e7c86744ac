#pragma once
#include "products/PdtDefineInfo.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TPdtStyleSelFrm;

// A product typed by code or barcode for a quick add (the order editors, the till), with
// the style picked for it when it has style groups.
struct QuickAddProduct {
    PdtDefineInfo product;
    QString styleString; // empty for a product without style groups
    QString styleName;
};

// Looks the trimmed `code` up by code or barcode. No product (a category counts as none):
// `notFoundText` as a guarded message and nullopt. A product with style groups gets the
// style picker (`picker` hands it out); nullopt when it was cancelled.
std::optional<QuickAddProduct> FindQuickAddProduct(QWidget* owner, const QString& code, bool barcode,
                                                   const QString& notFoundText,
                                                   const std::function<TPdtStyleSelFrm*()>& picker);
