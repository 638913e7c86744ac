// The product and stock launchers, the list container and the category download window:
// made at login, opened by nothing; driven here as a caller or a user would drive them.
#include "core/CommonInfo.h"
#include "core/ModuleSlots.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/PageViewSlot.h"
#include "products/ui/ListContainer.h"
#include "products/ui/PdtDownLoadFrm.h"
#include "products/ui/PdtFuncsFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/PdtTreeModel.h"
#include "products/ui/ProductForms.h"
#include "products/ui/TreeWindowTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>

#include <functional>

namespace {

class ProductLaunchersTest : public TreeWindowTest {
protected:
    void TearDown() override
    {
        PageViews::SetFactory({});
        TreeWindowTest::TearDown();
    }
    // Logs in a user whose group grants `right` only (-1: none).
    static void LoginWithRight(int right)
    {
        LoginInfo li;
        li.UserId = 1;
        li.UserName = QStringLiteral("管理员");
        li.Rights.fill(false);
        if (right >= 0)
            li.Rights[size_t(right)] = true;
        GetCommonInfo()->SetLoginInfo(li);
    }
};

struct LaunchCase {
    const char* launcher;
    const char* button;
    int slotId;        // the container slot that opens the same window
    int right;         // that slot's right (0: everybody)
    const char* window;
};

// Every launcher button against the container slot of its window.
const LaunchCase kLaunches[] = {
    {"TPdtFuncsFrm", "Button4", 0, 0, "TPdtCtrlFrm"},
    {"TPdtFuncsFrm", "Button5", 1, 0, "TStyleEditFrm"},
    {"TPdtFuncsFrm", "Button6", 2, 1, "TPdtDirFrm"},
    {"TPdtStockFuncsFrm", "Button1", 33, 12, "TPdtCountFrm"},
    {"TPdtStockFuncsFrm", "Button2", 34, 14, "TPdtLossFrm"},
};

TEST_F(ProductLaunchersTest, LaunchersShowTheirWindowsModelessWithTheContainersRightOnly)
{
    RegisterProductForms();
    LoginWithRight(-1);
    FormRegistry::CreateAllForms();
    ASSERT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
    for (const LaunchCase& c : kLaunches) {
        SCOPED_TRACE(std::string(c.launcher) + "." + c.button);
        // The table holds what the container does for the same window.
        const ModuleSlots::Slot& slot = ModuleSlots::SlotAt(c.slotId);
        ASSERT_EQ(slot.window, QString::fromLatin1(c.window));
        ASSERT_EQ(slot.right, c.right);

        QWidget* launcher = FormRegistry::Find(QString::fromLatin1(c.launcher));
        ASSERT_NE(launcher, nullptr);
        auto* button = launcher->findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        QWidget* target = FormRegistry::Find(QString::fromLatin1(c.window)); // null: not in this build

        // A user whose group lacks the slot's right (some other right granted).
        LoginWithRight(c.right == 0 ? -1 : (c.right == 1 ? 2 : 1));
        msgs.Clear();
        button->click();
        if (c.right != 0) {
            EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您所在的用户组没有权限访问该模块!")});
            if (target)
                EXPECT_FALSE(target->isVisible());
        } else if (target) {
            EXPECT_TRUE(target->isVisible());
            EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
            target->close();
        }

        // With the right the window shows, without blocking and without a message.
        LoginWithRight(c.right);
        msgs.Clear();
        button->click();
        EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
        if (!target)
            continue;
        EXPECT_TRUE(target->isVisible());
        EXPECT_FALSE(target->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        target->close();
    }
    // The launchers themselves are opened by nothing.
    for (const char* name : {"TPdtFuncsFrm", "TPdtStockFuncsFrm", "TListContainer", "TSupplierListFrm", "TPdtDownLoadFrm"})
        EXPECT_FALSE(FormRegistry::Find(QString::fromLatin1(name))->isVisible()) << name;
}

// Sends a mouse event of `type` to the middle of `w`.
void Mouse(QWidget* w, QEvent::Type type)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(ProductLaunchersTest, ProductLauncherCaptionHoversAndPresses)
{
    TPdtFuncsFrm frm;
    frm.show();
    EXPECT_EQ(frm.Label2->text(), QStringLiteral("商品树管理"));
    EXPECT_EQ(frm.Label2->font().pixelSize(), 19);
    EXPECT_EQ(frm.Label2->font().family(), QStringLiteral("黑体"));
    for (QPushButton* b : {frm.Button4, frm.Button5, frm.Button6})
        EXPECT_EQ(b->text(), b->objectName());
    EXPECT_FALSE(frm.Image4->isVisible());

    Mouse(frm.Image3, QEvent::MouseMove);
    EXPECT_TRUE(frm.Image4->isVisible());
    const QPoint marker = frm.Image4->pos(), caption = frm.Label2->pos();
    // A press on the caption or on the marker sinks both by one pixel; the release lifts them.
    for (QWidget* pressed : {static_cast<QWidget*>(frm.Label2), static_cast<QWidget*>(frm.Image4)}) {
        SCOPED_TRACE(pressed->objectName().toStdString());
        Mouse(pressed, QEvent::MouseButtonPress);
        EXPECT_EQ(frm.Image4->pos(), marker + QPoint(0, 1));
        EXPECT_EQ(frm.Label2->pos(), caption + QPoint(0, 1));
        Mouse(pressed, QEvent::MouseButtonRelease);
        EXPECT_EQ(frm.Image4->pos(), marker);
        EXPECT_EQ(frm.Label2->pos(), caption);
    }
    Mouse(frm.Image1, QEvent::MouseMove);
    EXPECT_FALSE(frm.Image4->isVisible());
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

TEST_F(ProductLaunchersTest, ListContainerHoldsTheTreeAndAnInertSupplierFrame)
{
    TListContainer frm;
    ASSERT_NE(frm.PdtTreeFrm->Tree, nullptr);
    EXPECT_NE(Find(*frm.PdtTreeFrm->Tree, QStringLiteral("10004")), nullptr);
    EXPECT_EQ(frm.SupplierListFrm->Button1->text(), QStringLiteral("Button1"));
    // The windows shown before (none of this test's own) are not the click's.
    QList<QWidget*> shownBefore;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shownBefore << w;
    frm.show();
    frm.SupplierListFrm->Button1->click(); // bound to nothing
    EXPECT_TRUE(msgs.Texts().isEmpty());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_TRUE(w == &frm || !w->isVisible() || shownBefore.contains(w)) << w->objectName().toStdString();
}

// A page view without a browser that records every address asked of it.
class RecordingPage : public IPageView {
public:
    explicit RecordingPage(QWidget* parent) : m_widget(new QLabel(QStringLiteral("page"), parent)) {}
    QWidget* Widget() override { return m_widget; }
    bool Navigate(const QString& address) override
    {
        Asked << address;
        return true;
    }
    void Back() override { Asked << QStringLiteral("<back>"); }
    void Forward() override { Asked << QStringLiteral("<forward>"); }
    void Reload() override { Asked << QStringLiteral("<reload>"); }
    void TakeSnapshot(std::function<void(const PageSnapshot&)> done) override { done({}); }
    QStringList Asked;

private:
    QLabel* m_widget;
};

TEST_F(ProductLaunchersTest, DownloadWindowMakesItsPageButRequestsNone)
{
    // The download address is set, but the window neither reads nor loads it.
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = 'https://shop.example.com/' "
                        "WHERE SettingType = 'PdtDownloadUrl'"));
    QList<RecordingPage*> pages;
    PageViews::SetFactory([&pages](QWidget* parent) -> std::unique_ptr<IPageView> {
        auto page = std::make_unique<RecordingPage>(parent);
        pages << page.get();
        return page;
    });
    TPdtDownLoadFrm frm;
    EXPECT_TRUE(pages.isEmpty()); // nothing of the page before the window shows
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("商品类别信息下载"));
    EXPECT_EQ(frm.Label1->text(), QStringLiteral("网址:"));
    EXPECT_TRUE(frm.Hint->text().startsWith(QStringLiteral("提示1：")));
    frm.show();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(frm.PageView(), pages.first());
    EXPECT_TRUE(frm.Edit1->text().isEmpty());

    // Typing an address and pressing Enter loads nothing either.
    frm.Edit1->setFocus();
    QTest::keyClicks(frm.Edit1, QStringLiteral("https://shop.example.com/category.htm"));
    QTest::keyClick(frm.Edit1, Qt::Key_Return);
    frm.close();
    frm.show();
    EXPECT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first()->Asked.isEmpty()) << pages.first()->Asked.join(u' ').toStdString();
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
}

TEST_F(ProductLaunchersTest, DownloadWindowWithoutBrowserSaysSoAndStaysUsable)
{
    TPdtDownLoadFrm frm;
    frm.show();
    EXPECT_EQ(frm.PageView(), nullptr);
    bool said = false;
    for (QLabel* l : frm.findChildren<QLabel*>())
        said = said || l->text() == PageViews::UnavailableText();
    EXPECT_TRUE(said);
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

// Clicks the check box of `node` in the download window's category tree.
void ClickBox(TPdtDownLoadFrm& frm, PdtTreeNode* node)
{
    QTreeView* view = frm.TreeView1;
    const QModelIndex i = frm.CategoryModel()->IndexOf(node);
    view->scrollTo(i);
    QStyleOptionViewItem opt;
    opt.initFrom(view->viewport());
    opt.rect = view->visualRect(i);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    opt.text = node->Text;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
    ASSERT_TRUE(opt.rect.contains(box.center()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

TEST_F(ProductLaunchersTest, CategoryCheckBoxesKeepASubtreeTogether)
{
    TPdtDownLoadFrm frm;
    //   女装 ─ 上装 ─ T恤, 衬衫 ; 女装 ─ 裙装 ; 男装
    PdtTreeView& tree = frm.Categories();
    PdtTreeNode* women = tree.AddChild(nullptr, QStringLiteral("女装"), nullptr, kImgCategory);
    PdtTreeNode* tops = tree.AddChild(women, QStringLiteral("上装"), nullptr, kImgCategory);
    PdtTreeNode* tees = tree.AddChild(tops, QStringLiteral("T恤"), nullptr, kImgCategory);
    PdtTreeNode* shirts = tree.AddChild(tops, QStringLiteral("衬衫"), nullptr, kImgCategory);
    PdtTreeNode* skirts = tree.AddChild(women, QStringLiteral("裙装"), nullptr, kImgCategory);
    PdtTreeNode* men = tree.AddChild(nullptr, QStringLiteral("男装"), nullptr, kImgCategory);
    const QList<PdtTreeNode*> all{women, tops, tees, shirts, skirts, men};
    frm.show();
    frm.TreeView1->expandAll();
    const auto checked = [&] {
        QList<PdtTreeNode*> on;
        for (PdtTreeNode* n : all) {
            EXPECT_EQ(frm.IsNodeChecked(n), frm.CategoryModel()->IndexOf(n).data(Qt::CheckStateRole) == Qt::Checked);
            if (frm.IsNodeChecked(n))
                on << n;
        }
        return on;
    };
    ASSERT_TRUE(checked().isEmpty());

    struct Step {
        PdtTreeNode* clicked;
        QList<PdtTreeNode*> after;
    };
    const Step steps[] = {
        {tops, {tops, tees, shirts}},               // a subtree checks as one
        {tops, {}},                                 // and unchecks as one
        {women, {women, tops, tees, shirts, skirts}},
        {shirts, {women, tops, tees, skirts}},      // a leaf alone; nothing above it changes
        {tops, {women, skirts}},                    // a partly checked subtree unchecks whole
        {tops, {women, tops, tees, shirts, skirts}},
        {women, {}},
        {men, {men}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.clicked->Text.toStdString());
        ClickBox(frm, s.clicked);
        EXPECT_EQ(checked(), s.after);
    }

    // The helpers: one node, or the node with everything below it.
    frm.SetNodeChecked(women, true);
    EXPECT_EQ(checked(), (QList<PdtTreeNode*>{women, men}));
    frm.SetSubtreeChecked(tops, true);
    EXPECT_EQ(checked(), (QList<PdtTreeNode*>{women, tops, tees, shirts, men}));
    frm.SetSubtreeChecked(women, false);
    EXPECT_EQ(checked(), (QList<PdtTreeNode*>{men}));
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

} // namespace
