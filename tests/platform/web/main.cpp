#include "platform/web/ui/WebPageView.h"
#include "support/TestGuards.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <unistd.h>

// The web page tests run under xvfb-run (see tests/CMakeLists.txt). The browser engine
// refuses to start its sandbox as root (CI runs as root), and a virtual display has no
// GPU; both are set before the application is made, as the engine requires.
int main(int argc, char** argv)
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    PrepareWebEngineBeforeApplication();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallTestGuards();
    return RUN_ALL_TESTS();
}
