#pragma once
#include "core/ui/LoginFrm.h"
#include "support/MessageRecorder.h"
#include "support/TestEnv.h"

#include <QString>

class TMainFrm;

// A fresh program folder with the shipped database as Data/Kestal.mdb, nothing connected,
// no cached lists and no registered windows; every message is recorded.
class StartUpTest : public ProgramDirTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A value of section [Infos] of the program's Kestal.ini.
    QString Ini(const QString& key) const;

    MessageRecorder msgs;
};

// The program started up as at a real start: every window registered, the data file
// open, the login window ready.
class StartedProgramTest : public StartUpTest {
protected:
    void SetUp() override;
    // Logs in through the login window's own handler.
    bool LogIn(const QString& name, const QString& pass, bool remember = false, bool showMain = false);
    TMainFrm* Main() const;

    TLoginFrm login;
};
