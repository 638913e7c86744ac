/*
 * Looks up a product by trimmed code or barcode for a quick add and turns away a miss or an entry
 * with SortFlg set. When the product has style groups, it runs the style picker and returns the
 * chosen style string and name with the product.
 */
#include "sales/ui/QuickAddProduct.h"

#include "core/SysDao.h"
#include "core/ui/kit/MessageService.h"
#include "products/PdtStyleDao.h"
#include "products/ui/PdtStyleSelFrm.h"

std::optional<QuickAddProduct> FindQuickAddProduct(QWidget* owner, const QString& code, bool barcode,
                                                   const QString& notFoundText,
                                                   const std::function<TPdtStyleSelFrm*()>& picker)
{
    SysDao sys;
    std::optional<PdtDefineInfo> p = barcode ? sys.GetPdtDefineByBarCode(code.trimmed())
                                             : sys.GetPdtDefineByCode(code.trimmed());
    if (!p || p->SortFlg) {
        Msg().ShowMessageGuarded(owner, notFoundText);
        return std::nullopt;
    }
    QuickAddProduct found;
    // The styles are attached to the product before the picker opens so it can offer them; no
    // result or an empty list skips the picker and leaves both style fields empty.
    if (auto styles = PdtStyleDao().GetStyles(p->PdtCode); styles && !styles->isEmpty()) {
        p->SetStyles(*styles);
        TPdtStyleSelFrm* sel = picker();
        sel->PickStyle(*p);
        // The picker reports a cancel as the style string "0".
        if (sel->PickedStyleString == QStringLiteral("0"))
            return std::nullopt; // cancelled
        found.styleString = sel->PickedStyleString;
        found.styleName = sel->PickedStyleName;
    }
    found.product = std::move(*p);
    return found;
}
