#include "core/DbBackup.h"
#include "core/ui/kit/HandlerGuard.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (IsFinishBackupCall(argc, argv)) // a backup's check handed over by a test's exit
        return FinishBackup(argc, argv);
    // The tests run offscreen; a test that needs a real window system (a window manager's
    // frames) runs this program again on a virtual display with VENDREL_TEST_PLATFORM=xcb.
    const QByteArray platform = qgetenv("VENDREL_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    VendrelApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
