/*
 * Keeps three process-wide tables: factories by window class name, the live instance of each class
 * behind a QPointer, and the names whose factory threw. CreateAllForms walks the fixed creation
 * order, skipping names that are already built, unregistered or failed. It runs each factory under
 * RunGuarded and stores the result for Find. DestroyAllForms deletes the windows in reverse order
 * and forgets the failures, so a later CreateAllForms tries those again; Clear also drops the
 * factories.
 */
#include "core/ui/kit/FormRegistry.h"

#include "core/ui/kit/HandlerGuard.h"

#include <QHash>
#include <QPointer>
#include <QSet>

namespace {
QHash<QString, FormRegistry::Factory>& Factories()
{
    static QHash<QString, FormRegistry::Factory> f;
    return f;
}
QHash<QString, QPointer<QWidget>>& Instances()
{
    static QHash<QString, QPointer<QWidget>> i;
    return i;
}
QSet<QString>& Failed()
{
    static QSet<QString> f;
    return f;
}
} // namespace

namespace FormRegistry {

void Register(const QString& className, Factory factory) { Factories().insert(className, std::move(factory)); }
bool IsRegistered(const QString& className) { return Factories().contains(className); }

const QStringList& CreationOrder()
{
    static const QStringList order = {
        "TPdtTreeFrm", "TFrmContainer", "TListContainer", "TPdtCtrlFrm", "TStyleEditFrm", "TClientEditFrm",
        "TSupplierEditFrm", "TEmployeeEditFrm", "TPdtFuncsFrm", "TSupplierListFrm", "TPdtCountFrm", "TPdtBuyFrm",
        "TPdtSellFrm", "TPdtEditFrm", "TFinanceFuncsFrm", "TPdtBuyDetailFrm", "TPdtSellDetailFrm",
        "TPdtBuyFuncsFrm", "TPdtSellReturnFrm", "TPdtSellFuncsFrm", "TPdtBuyReturnFrm", "TExpensesEditFrm",
        "TExpensesQryFrm", "TPdtLossFrm", "TPdtStockFuncsFrm", "TSupplierInfoEditFrm", "TClientInfoEditFrm",
        "TEmployeeInfoEditFrm", "TIncomeQryFrm", "TShouldPayQryFrm", "TShouldIncomeQryFrm",
        "TSumIncomeExpenseQryFrm", "TStatisticsFuncFrm", "TPdtSellByPdtCodeFrm", "TPdtSellByDateFrm",
        "TProfitTblFrm", "TAssetsLiabilitiesTblFrm", "TMailSettingFrm", "TWorkTimeLoginFrm", "TClientMailFrm",
        "TPdtDirFrm", "TFinanceHistoryFrm", "TOtherIncomeEditFrm", "TProfitByDateFrm", "TPdtCountChartFrm",
        "TEmployeeSellQryFrm", "TWorkTimeQryFrm", "TEmployeeSellDetailQryFrm", "TEmployeeAuthQryFrm",
        "TEmployeeAuthEditFrm", "TAdminEditFrm", "TAuthEditFrm", "TAuthNewFrm", "TAdminInfoEditFrm",
        "TPdtImportFrm", "TPdtExportFrm", "TPdtLossQryFrm", "TPdtImportQryFrm", "TPdtExportQryFrm",
        "TDatabaseSettingFrm", "TWorktimeSettingFrm", "TSalarySettingFrm", "TPdtImage", "TClientReturnQryFrm",
        "TSupplierReturnQryFrm", "TWorkStateEditFrm", "TPdtRootDirEditFrm", "THelpFrm", "TAboutFrm",
        "TPdtSellByClientTypeFrm", "TResFrm", "TPdtCountEditFrm", "TPdtDownLoadFrm", "TOrderListDownloadFrm",
        "TPdtNameEditFrm", "TPdtCreatePdtNameFrm", "TDownloadSettingFrm", "TOrderDetailFrm",
        "TWarehouseEditFrm", "TWarehouseInfoEditFrm", "TShopEditFrm", "TShopInfoEditFrm", "TSellOrdersFrm",
        "TBuyOrdersFrm", "TSellOrderDetailFrm", "TBuyOrderDetailFrm", "TOrderItemFrm", "TPosSaleFrm",
        "TPosSaleModifyFrm", "TPosSalePayFrm", "TPendingOrdersFrm", "TPdtStyleSelFrm", "TPdtTransferFrm",
        "TPdtTransferQryFrm", "TDealShouldAmountFrm", "TOrderBatFrm", "TBuyOrderSaveOptionFrm",
        "TSellOrderSaveOptionFrm", "TOrderCheck", "TMainFrm"};
    return order;
}

void CreateAllForms()
{
    for (const QString& name : CreationOrder()) {
        // A QPointer that went null because its window was deleted elsewhere counts as missing, so
        // that window is built again.
        if (Instances().value(name))
            continue;
        auto it = Factories().constFind(name);
        if (it == Factories().constEnd())
            continue;
        // A window whose constructor throws is left out; the others are still made.
        // Its failure is reported once: it is not tried again at a later call.
        if (Failed().contains(name))
            continue;
        QWidget* w = nullptr;
        // The factory is copied out of the hash before it runs, so a factory that registers
        // another, and so changes Factories(), still runs from a valid copy.
        const Factory factory = *it;
        // With a null parent, RunGuarded reports the failure under the class name; a false result
        // marks the name as failed.
        if (!RunGuarded(nullptr, [&] { w = factory(); }, QStringLiteral("窗口%1创建失败: ").arg(name))) {
            Failed().insert(name);
            continue;
        }
        // The object name defaults to the class name without its first character: "TResFrm"
        // becomes "ResFrm".
        if (w && w->objectName().isEmpty())
            w->setObjectName(name.mid(1));
        // A factory that returns null leaves a null entry: Find then reports the window as not
        // built, and the next CreateAllForms runs that factory again.
        Instances().insert(name, w);
    }
}

QWidget* Find(const QString& className) { return Instances().value(className); }

void DestroyAllForms()
{
    // Newest first: later windows may refer to earlier ones.
    const QStringList& order = CreationOrder();
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        // take removes the entry before the delete. A window already deleted elsewhere gives null,
        // and deleting null does nothing.
        QPointer<QWidget> w = Instances().take(*it);
        delete w.data();
    }
    for (auto& w : Instances())
        delete w.data();
    Instances().clear();
    // Forgetting the failures lets the next CreateAllForms run those factories again.
    Failed().clear();
}

void Clear()
{
    DestroyAllForms();
    // From here on CreateAllForms builds nothing until factories are registered again.
    Factories().clear();
}

} // namespace FormRegistry
