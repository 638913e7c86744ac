#include "platform/web/ui/WebPageView.h"
#include "support/TestGuards.h"

#include <QApplication>
#include <gtest/gtest.h>

// The web page tests run under xvfb-run (see tests/CMakeLists.txt). A virtual display has
// no GPU, which the engine is told before the application is made, as it requires. The
// engine is otherwise prepared as the program prepares it (as root, CI's account, without
// its sandbox: PrepareWebEngineBeforeApplication).
int main(int argc, char** argv)
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    PrepareWebEngineBeforeApplication();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallTestGuards();
    return RUN_ALL_TESTS();
}
