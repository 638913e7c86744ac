#pragma once
#include "support/MessageRecorder.h"
#include "support/TestEnv.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// The set-up of window tests: a fresh database, no cached lists, no registered windows,
// and every message recorded (questions answered from a script). Windows are driven
// through their handlers.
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

    MessageRecorder msgs;
};
