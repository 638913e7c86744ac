#include "core/ui/kit/ImageToolbar.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/Pictures.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button = Qt::NoButton)
{
    const QPointF at(3, 3);
    QMouseEvent e(type, at, w->mapToGlobal(at), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(MyButton1, CaptionHoverPressAndRelease)
{
    QWidget window;
    int clicks = 0;
    QObject* sender = nullptr;
    TMyButton1 button(0, &window, QStringLiteral("查询"), 10, 20, 80, 27, [&](QObject* s) {
        ++clicks;
        sender = s;
    });
    window.show();
    ASSERT_NE(button.Host(), nullptr);
    EXPECT_EQ(button.Host()->pos(), QPoint(10, 20));
    EXPECT_EQ(button.Caption()->font().pointSize(), 9); // 27 / 3
    EXPECT_FALSE(button.NormalPicture()->pixmap().isNull());
    EXPECT_FALSE(button.HoverPicture()->pixmap().isNull());
    EXPECT_TRUE(button.NormalPicture()->isVisible());
    EXPECT_FALSE(button.HoverPicture()->isVisible());

    Mouse(button.ClickArea(), QEvent::MouseMove);
    EXPECT_TRUE(button.HoverPicture()->isVisible());
    EXPECT_FALSE(button.NormalPicture()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button.ClickArea(), &leave);
    EXPECT_TRUE(button.NormalPicture()->isVisible());
    EXPECT_FALSE(button.HoverPicture()->isVisible());

    const QPoint captionAt = button.Caption()->pos();
    Mouse(button.ClickArea(), QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_EQ(button.Caption()->pos(), captionAt + QPoint(0, 1));
    EXPECT_EQ(clicks, 0);
    Mouse(button.ClickArea(), QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_EQ(button.Caption()->pos(), captionAt);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, button.ClickArea());

    button.SetCaption(QStringLiteral("更长的标题"));
    const QRect pic = button.NormalPicture()->geometry();
    EXPECT_NEAR(button.Caption()->geometry().center().x(), pic.center().x(), 1);
}

// A button taken down while the mouse is over it (a window destroyed while shown, such
// as a wait window that closes itself) gets the leave event its widgets are sent on the
// way: it must not answer it with pieces already gone.
TEST(MyButton1, DestroyedUnderTheMouseWithoutHarm)
{
    QWidget window;
    window.resize(200, 100);
    auto button = std::make_unique<TMyButton1>(0, &window, QStringLiteral("取消"), 10, 20, 80, 27, [](QObject*) {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseMove(button->ClickArea(), QPoint(5, 5));
    ASSERT_TRUE(button->HoverPicture()->isVisible()) << "the mouse is over the button";
    ASSERT_TRUE(button->ClickArea()->underMouse());
    button.reset();
    EXPECT_TRUE(window.isVisible());
}

TEST(MyButton1, DisabledButtonHidesAndIgnoresTheMouse)
{
    QWidget window;
    int clicks = 0;
    TMyButton1 button(0, &window, QStringLiteral("保存"), 0, 0, 90, 30, [&](QObject*) { ++clicks; }, 12);
    window.show();
    EXPECT_EQ(button.Caption()->font().pointSize(), 12);
    button.SetEnabled(false);
    EXPECT_FALSE(button.NormalPicture()->isVisible());
    EXPECT_FALSE(button.Caption()->isVisible());
    Mouse(button.ClickArea(), QEvent::MouseMove);
    Mouse(button.ClickArea(), QEvent::MouseButtonPress, Qt::LeftButton);
    Mouse(button.ClickArea(), QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_FALSE(button.HoverPicture()->isVisible());
    EXPECT_EQ(clicks, 0);
    button.SetEnabled(true);
    EXPECT_TRUE(button.NormalPicture()->isVisible());
    EXPECT_TRUE(button.Caption()->isVisible());

    TMyButton1 none(3, &window, QStringLiteral("x"), 0, 0, 10, 10, {});
    EXPECT_EQ(none.Host(), nullptr);
}

TEST(MyButton1, TakesOverAPushButtonInItsLayout)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* push = new QPushButton(QStringLiteral("查询"), &window);
    layout->addWidget(push);
    int clicked = 0;
    QObject::connect(push, &QPushButton::clicked, [&] { ++clicked; });
    std::unique_ptr<TMyButton1> button(TMyButton1::CreateFromControl(0, push));
    window.show();
    ASSERT_NE(button->Host(), nullptr);
    EXPECT_FALSE(push->isVisible());
    EXPECT_GE(layout->indexOf(button->Host()), 0);
    EXPECT_EQ(button->Caption()->text(), QStringLiteral("查询"));

    Mouse(button->ClickArea(), QEvent::MouseButtonPress, Qt::LeftButton);
    Mouse(button->ClickArea(), QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(clicked, 1);

    push->setEnabled(false); // the window disables its button: the picture button follows
    EXPECT_FALSE(button->IsEnabled());
    push->setEnabled(true);
    EXPECT_TRUE(button->IsEnabled());

    QPointer<QWidget> host = button->Host();
    button.reset();
    EXPECT_TRUE(host.isNull());
}

TEST(ImageToolbar, PicturesLiftDropAndReport)
{
    QWidget panel;
    panel.resize(400, 60);
    QList<QLabel*> pictures;
    const QStringList names{QStringLiteral("add"), QStringLiteral("modify"), QStringLiteral("close")};
    for (int i = 0; i < names.size(); ++i) {
        QLabel* p = MakeToolbarPicture(&panel, names.at(i));
        p->move(10 + 50 * i, 10);
        pictures << p;
    }
    EXPECT_EQ(pictures.at(0)->size(), ToolbarPicture(QStringLiteral("add")).size());
    QList<QObject*> senders;
    ImageToolbar toolbar;
    toolbar.Init(pictures, &panel, [&](QObject* s) { senders << s; });
    panel.show();

    Mouse(pictures.at(0), QEvent::MouseMove);
    EXPECT_EQ(pictures.at(0)->pos(), QPoint(9, 9));
    Mouse(pictures.at(1), QEvent::MouseMove);
    EXPECT_EQ(pictures.at(0)->pos(), QPoint(9, 9)); // stays lifted until a reset
    EXPECT_EQ(pictures.at(1)->pos(), QPoint(59, 9));

    Mouse(pictures.at(1), QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(pictures.at(1)->pos(), QPoint(60, 10));
    Mouse(pictures.at(1), QEvent::MouseButtonRelease, Qt::RightButton);
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders.at(0), pictures.at(1));

    Mouse(&panel, QEvent::MouseMove);
    EXPECT_EQ(pictures.at(0)->pos(), QPoint(10, 10));
    EXPECT_EQ(pictures.at(2)->pos(), QPoint(110, 10));
}

} // namespace
