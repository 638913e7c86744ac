// The category download window with the real page view: the view is there, and the
// window loads nothing into it.
#include "core/ui/kit/PageViewSlot.h"
#include "platform/web/ui/WebPageViews.h"
#include "products/ui/PdtDownLoadFrm.h"
#include "support/WindowTest.h"
#include "WebTestSupport.h"

#include <QWebEngineView>

namespace {

class PdtDownLoadWindowWebTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        InstallWebPageViews();
    }
    void TearDown() override
    {
        PageViews::SetFactory({});
        WindowTest::TearDown();
    }
};

TEST_F(PdtDownLoadWindowWebTest, ShownWindowLoadsNoPage)
{
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = 'http://127.0.0.1:9/' WHERE SettingType = 'PdtDownloadUrl'"));
    TPdtDownLoadFrm frm;
    frm.show();
    ASSERT_NE(frm.PageView(), nullptr);
    auto* view = qobject_cast<QWebEngineView*>(frm.PageView()->Widget());
    ASSERT_NE(view, nullptr);
    int started = 0;
    QObject::connect(view, &QWebEngineView::loadStarted, view, [&] { ++started; });
    Settle(1500); // anything the window would load has had its chance to start
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(view->url().isEmpty()) << view->url().toString().toStdString();
    EXPECT_TRUE(msgs.Texts().isEmpty());
    frm.hide();
}

} // namespace
