#include "core/AppPaths.h"
#include "core/DbBackup.h"
#include "core/ui/kit/HandlerGuard.h"
#include "support/TestGuards.h"

#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char** argv)
{
    if (IsFinishBackupCall(argc, argv)) { // a backup's check handed over by a test's exit
        AppPaths::TakeProgramDirForTestsFromEnvironment(); // that test's program folder
        if (qEnvironmentVariableIsSet("VENDREL_TESTS_STOP_FINISHER"))
            ::raise(SIGKILL); // stopped before its end, as when the computer is shut down
        return FinishBackup(argc, argv);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VendrelApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    InstallTestGuards();
    return RUN_ALL_TESTS();
}
