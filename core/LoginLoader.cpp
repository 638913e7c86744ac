/*
 * Runs the steps after a login check: RememberLogin writes the settings file, LoadForUser refills
 * CommonInfo and sets the user last, and StartLoginBackup hands the connected database to the
 * background backup.
 */
#include "core/LoginLoader.h"

#include "core/AppPaths.h"
#include "core/Cipher.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/IniFile.h"

namespace LoginLoader {

void RememberLogin(const QString& loginName, const QString& password, bool remember)
{
    LastLoginInfo last;
    if (remember) {
        // Both texts are checked before anything is assigned or saved, so a refusal writes
        // nothing.
        if (!IsStorableText(password) || !IsStorableText(loginName))
            throw AppError(QStringLiteral("登录名称或密码中含有无法保存的字符(只能保存简体中文、英文字母、数字和常用符号),"
                                          "本次登录信息未被记住"));
        last.LastLoginUser = loginName;
        last.LastLoginPass = EncryptText(password);
        last.RememberLastLogin = QStringLiteral("1");
    } else {
        last.RememberLastLogin = QStringLiteral("0");
    }
    SaveLastLoginInfo(last);
}

void LoadForUser(const LoginInfo& login)
{
    CommonInfo* ci = GetCommonInfo();
    // Clearing comes first and SetLoginInfo only after every load, so a throw from any load never
    // reaches SetLoginInfo.
    ci->ClearLoginInfo();
    ci->SetProductTree();
    ci->LoadCommonLists();
    for (int i = 0; i < InfoListIndex::Count; ++i)
        ci->GetInfoList(i);
    ci->GetStyleAttrList();
    ci->SetLoginInfo(login);
}

void StartLoginBackup(BackupDone done)
{
    DBMgr* mgr = GetDBMgr();
    if (!mgr) {
        if (done)
            done(false, QStringLiteral("数据库未连接"));
        return;
    }
    const QString folder = AppPaths::BackupDirFromSetting(GetCommonInfo()->BakDataPath);
    // This gets `done` before it is moved into StartBackgroundBackup below; swapping the two lines
    // would pass a moved-from callback.
    ReportChecksFinishedAfterExit(folder, done);
    StartBackgroundBackup(mgr->GetConnection().databaseName(), folder, LoginBackupName(), std::move(done));
}

} // namespace LoginLoader
