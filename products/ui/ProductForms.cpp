/*
 * Registers each product and stock window class name with FormRegistry, paired with a lambda that
 * creates one new window of that class. The windows are built by these lambdas, not by this
 * function, so none exists until a factory is run. Each call to the same factory yields a separate
 * instance. The string given as the key is what callers must pass to the registry to get that
 * class.
 */
#include "products/ui/ProductForms.h"

#include "core/ui/kit/FormRegistry.h"
#include "products/ui/ListContainer.h"
#include "products/ui/PdtCountEditFrm.h"
#include "products/ui/PdtCountFrm.h"
#include "products/ui/PdtCreatePdtNameFrm.h"
#include "products/ui/PdtCtrlFrm.h"
#include "products/ui/PdtDirFrm.h"
#include "products/ui/PdtDownLoadFrm.h"
#include "products/ui/PdtEditFrm.h"
#include "products/ui/PdtExportFrm.h"
#include "products/ui/PdtExportQryFrm.h"
#include "products/ui/PdtFuncsFrm.h"
#include "products/ui/PdtImage.h"
#include "products/ui/PdtImportFrm.h"
#include "products/ui/PdtImportQryFrm.h"
#include "products/ui/PdtLossFrm.h"
#include "products/ui/PdtLossQryFrm.h"
#include "products/ui/PdtRootDirEditFrm.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "products/ui/PdtTransferFrm.h"
#include "products/ui/PdtTransferQryFrm.h"
#include "products/ui/StyleEditFrm.h"

void RegisterProductForms()
{
    // Each key text matches the class name returned by the lambda beside it. A key spelled
    // differently here would register that window under a name nobody asks for.
    FormRegistry::Register(QStringLiteral("TPdtCtrlFrm"), [] { return new TPdtCtrlFrm; });
    FormRegistry::Register(QStringLiteral("TPdtEditFrm"), [] { return new TPdtEditFrm; });
    FormRegistry::Register(QStringLiteral("TStyleEditFrm"), [] { return new TStyleEditFrm; });
    FormRegistry::Register(QStringLiteral("TPdtStyleSelFrm"), [] { return new TPdtStyleSelFrm; });
    FormRegistry::Register(QStringLiteral("TPdtCreatePdtNameFrm"), [] { return new TPdtCreatePdtNameFrm; });
    // Stock entries.
    FormRegistry::Register(QStringLiteral("TPdtLossFrm"), [] { return new TPdtLossFrm; });
    // Import, export and transfer entries sit beside loss. Each class name here has a matching
    // query list below, except loss, whose list is TPdtLossQryFrm.
    FormRegistry::Register(QStringLiteral("TPdtImportFrm"), [] { return new TPdtImportFrm; });
    FormRegistry::Register(QStringLiteral("TPdtExportFrm"), [] { return new TPdtExportFrm; });
    FormRegistry::Register(QStringLiteral("TPdtTransferFrm"), [] { return new TPdtTransferFrm; });
    // Stock list, its row editor and the stock movement lists.
    FormRegistry::Register(QStringLiteral("TPdtCountFrm"), [] { return new TPdtCountFrm; });
    // The row editor is registered next to the stock list that it edits.
    FormRegistry::Register(QStringLiteral("TPdtCountEditFrm"), [] { return new TPdtCountEditFrm; });
    FormRegistry::Register(QStringLiteral("TPdtLossQryFrm"), [] { return new TPdtLossQryFrm; });
    FormRegistry::Register(QStringLiteral("TPdtImportQryFrm"), [] { return new TPdtImportQryFrm; });
    FormRegistry::Register(QStringLiteral("TPdtExportQryFrm"), [] { return new TPdtExportQryFrm; });
    FormRegistry::Register(QStringLiteral("TPdtTransferQryFrm"), [] { return new TPdtTransferQryFrm; });
    // Product pictures: the manager (slot 2), its viewer and its root dialog.
    FormRegistry::Register(QStringLiteral("TPdtDirFrm"), [] { return new TPdtDirFrm; });
    // The viewer's key, like its class, has no Frm suffix, unlike every other key in this
    // function.
    FormRegistry::Register(QStringLiteral("TPdtImage"), [] { return new TPdtImage; });
    FormRegistry::Register(QStringLiteral("TPdtRootDirEditFrm"), [] { return new TPdtRootDirEditFrm; });
    // The launchers, the list container and the category download: made, opened by nothing.
    FormRegistry::Register(QStringLiteral("TPdtFuncsFrm"), [] { return new TPdtFuncsFrm; });
    FormRegistry::Register(QStringLiteral("TPdtStockFuncsFrm"), [] { return new TPdtStockFuncsFrm; });
    FormRegistry::Register(QStringLiteral("TListContainer"), [] { return new TListContainer; });
    FormRegistry::Register(QStringLiteral("TSupplierListFrm"), [] { return new TSupplierListFrm; });
    FormRegistry::Register(QStringLiteral("TPdtDownLoadFrm"), [] { return new TPdtDownLoadFrm; });
}
