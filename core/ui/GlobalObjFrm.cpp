/*
 * Runs the program's life: registers every window, hands shared pictures to CommonInfo, settles
 * the data and backup paths, opens the data file or asks for it, runs the login modally, then
 * tears down. Run calls these steps in that order. The find-database and login windows live in an
 * inner block, so they are destroyed before FreeGlobals frees the registry, CommonInfo and the
 * database manager.
 */
#include "core/ui/GlobalObjFrm.h"

#include "core/AppPaths.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/DbBackup.h"
#include "core/IniFile.h"
#include "core/ui/Artwork.h"
#include "core/ui/CoreForms.h"
#include "core/ui/kit/Pictures.h"
#include "core/ui/FindDatabaseFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/LoginFrm.h"
#include "finance/ui/FinanceForms.h"
#include "partners/ui/PartnerForms.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "finance/ui/FinanceForms.h"
#include "products/ui/ProductForms.h"
#include "sales/ui/EntryForms.h"
#include "sales/ui/MarketForms.h"
#include "partners/ui/StaffForms.h"
#include "sales/ui/OrderForms.h"

#include <QApplication>
#include <QDebug>
#include <QDir>

namespace GlobalObjFrm {

void RegisterAllForms()
{
    RegisterCoreForms();
    RegisterProductForms();
    RegisterMarketForms();
    RegisterEntryForms();
    RegisterPartnerForms();
    RegisterStaffForms();
    RegisterOrderForms();
    RegisterFinanceForms();
}

void StoreButtonImages()
{
    CommonInfo* ci = GetCommonInfo();
    ci->TreeImages = {Artwork::TreeImage(0).toImage(), Artwork::TreeImage(1).toImage(), Artwork::TreeImage(2).toImage()};
    ci->ButtonPictures[0] = ButtonPicture(0).toImage();
    ci->ButtonHotPictures[0] = ButtonHotPicture(0).toImage();
    ci->TreeFramePicture = Artwork::TreeFramePicture().toImage();
}

// Empty paths get defaults and are written back to the ini file; a failed write only warns. Paths
// are kept with native separators and converted to forward slashes before opening. On failure the
// find-database window gets the reason and lock flag, and its opened connection replaces the
// failed one. Success also needs SetDBConnection to return non-null.
bool StartUp(TFindDatabaseFrm& findDatabase)
{
    CommonInfo* ci = GetCommonInfo();
    IniInfo ini = LoadIniInfo();
    if (ini.DataPath.isEmpty())
        ini.DataPath = QDir::toNativeSeparators(AppPaths::DefaultDataFilePath());
    if (ini.BakDataPath.isEmpty())
        ini.BakDataPath = QDir::toNativeSeparators(AppPaths::DefaultBackupDir());
    try {
        SaveIniInfo(ini);
    } catch (const std::exception& e) {
        Msg().Warning(nullptr, QStringLiteral("无法写入配置文件: ") + QString::fromUtf8(e.what()));
    }
    ci->SetDataPath(ini.DataPath);
    ci->SetBakDataPath(ini.BakDataPath);
    AppPaths::SetDataFilePath(QDir::fromNativeSeparators(ini.DataPath));

    QString why;
    bool locked = false;
    QSqlDatabase db = TFindDatabaseFrm::OpenShowingWait(nullptr, QDir::fromNativeSeparators(ini.DataPath), &why, &locked);
    if (!db.isValid()) {
        qWarning().noquote() << "vendrel: the data file cannot be opened:" << why;
        findDatabase.ShowFindDatabase(why, locked);
        if (!findDatabase.Connected)
            return false;
        db = findDatabase.Connection;
    }
    return SetDBConnection(db) != nullptr;
}

void FreeGlobals()
{
    WaitForBackgroundBackups(); // the login's backup ends (and is reported) first
    FormRegistry::DestroyAllForms();
    FreeCommonInfo();
    FreeDBMgr();
}

// Returns 0 in every case, including when no data file could be opened and the login never ran.
int Run()
{
    RegisterAllForms();
    StoreButtonImages();
    {
        TFindDatabaseFrm findDatabase;
        TLoginFrm login;
        if (StartUp(findDatabase))
            RunModal(&login);
    }
    FreeGlobals();
    return 0;
}

} // namespace GlobalObjFrm
