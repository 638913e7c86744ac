#include "core/DbBackup.h"
#include "core/ui/kit/HandlerGuard.h"
#include "support/TestGuards.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (IsFinishBackupCall(argc, argv)) // a backup's check handed over by a test's exit
        return FinishBackup(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VendrelApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    InstallTestGuards();
    return RUN_ALL_TESTS();
}
