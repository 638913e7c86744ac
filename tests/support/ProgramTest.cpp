/*
 * Test fixtures that put the program into a known state before each test. StartUpTest frees the
 * shared info, the database manager and both registries, then copies the shipped database in;
 * afterwards it empties the file-dialog choosers and frees the globals. StartedProgramTest builds
 * on that, registering every form and running the real start-up, which must succeed before any
 * test body runs.
 */
#include "support/ProgramTest.h"

#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/ui/FindDatabaseFrm.h"
#include "core/ui/GlobalObjFrm.h"
#include "core/ui/MainFrm.h"
#include "core/ui/SlotOpeners.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/FormRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>

#include <gtest/gtest.h>

void StartUpTest::SetUp()
{
    ProgramDirTest::SetUp();
    FreeCommonInfo();
    FreeDBMgr();
    FormRegistry::Clear();
    SlotOpeners::Clear();
    CopyShippedDatabase(ProgramDir() + QStringLiteral("/Data/Kestal.mdb"));
}

void StartUpTest::TearDown()
{
    // The choosers are set back to empty so that a scripted file-dialog answer from one test does
    // not carry into the next.
    FileDialogs::SetChooser({});
    FileDialogs::SetSaveChooser({});
    GlobalObjFrm::FreeGlobals();
    FormRegistry::Clear();
}

QString StartUpTest::Ini(const QString& key) const
{
    QSettings s(ProgramDir() + QStringLiteral("/Kestal.ini"), QSettings::IniFormat);
    return s.value(QStringLiteral("Infos/") + key).toString();
}

void StartedProgramTest::SetUp()
{
    StartUpTest::SetUp();
    GlobalObjFrm::RegisterAllForms();
    TFindDatabaseFrm find;
    ASSERT_TRUE(GlobalObjFrm::StartUp(find));
}

bool StartedProgramTest::LogIn(const QString& name, const QString& pass, bool remember, bool showMain)
{
    login.FormShow();
    login.Edit1->setText(name);
    login.Edit2->setText(pass);
    login.CheckBox1->setChecked(remember);
    // The result of the window's own click handler is returned, so a refused login comes back as
    // false.
    return login.Button1Click(showMain);
}

TMainFrm* StartedProgramTest::Main() const
{
    return FormRegistry::Get<TMainFrm>(QStringLiteral("TMainFrm"));
}
