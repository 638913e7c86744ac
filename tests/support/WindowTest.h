#pragma once
#include "core/SysRecords.h"
#include "support/MessageRecorder.h"
#include "support/TestEnv.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// The set-up of window tests: a fresh database, no cached lists, no registered windows,
// and every message recorded (questions answered from a script). Windows are driven as
// the user drives them: the visible control pressed at its place (support/SeenInput.h,
// support/ShownWindow.h), keys sent to the control that has the keyboard.
class WindowTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void Exec(const QString& sql, const QVariantList& params = {});
    QVariant Value(const QString& sql, const QVariantList& params = {});
    int Count(const QString& sql, const QVariantList& params = {}) { return Value(sql, params).toInt(); }
    // Makes every write to a table fail, as a full disk or a locked file would.
    void FailWrites(const QString& table);
    // Clears the stale flags, so that a test sees which ones a window sets.
    void ClearDirtyFlags();
    bool Dirty(int index);
    // The administrator "管理员" (user 1, group 1) with every right.
    static LoginInfo AdminLogin();
    // Sets the logged-in user, as the login window does.
    static void SetLoggedIn(const LoginInfo& login);
    static void LogInAsAdmin() { SetLoggedIn(AdminLogin()); }

    MessageRecorder msgs;
};
