/*
 * Tests a picture button that draws a caption over a normal picture and a hover picture, with a
 * click area on top. It is built either at a given place on a window or over an existing push
 * button, whose place, text, visibility and enabled state it then follows. The tests send mouse
 * events straight to its click area, then read which picture shows, where the caption sits and how
 * often the callback ran. The last test does the same for a toolbar of picture labels: hovering
 * lifts a picture, pressing drops it, releasing reports it, and a move over the panel sets them
 * all back at rest.
 */
#include "core/ui/kit/ImageToolbar.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/Pictures.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Sends a mouse event of `type` at (3, 3) of `w` straight to the widget, around the window system,
// so its own handling runs at once and the real cursor stays where it is. On a release no button
// is held any more, because the released one is up; for any other event the given button is also
// the one held.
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
    // The button goes at 10, 20 and is 80 by 27; the callback counts the clicks and keeps the
    // object that sent them.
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

    // A move over the click area swaps in the hover picture, and a Leave event swaps the normal
    // picture back.
    Mouse(button.ClickArea(), QEvent::MouseMove);
    EXPECT_TRUE(button.HoverPicture()->isVisible());
    EXPECT_FALSE(button.NormalPicture()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button.ClickArea(), &leave);
    EXPECT_TRUE(button.NormalPicture()->isVisible());
    EXPECT_FALSE(button.HoverPicture()->isVisible());

    const QPoint captionAt = button.Caption()->pos();
    // A press of any button, the right one included, drops the caption one pixel. The release
    // raises it again, and only then does the callback run, with the click area as its sender.
    Mouse(button.ClickArea(), QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_EQ(button.Caption()->pos(), captionAt + QPoint(0, 1));
    EXPECT_EQ(clicks, 0);
    Mouse(button.ClickArea(), QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_EQ(button.Caption()->pos(), captionAt);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, button.ClickArea());

    // A longer caption is centred again over the normal picture; the one pixel of leeway covers
    // rounding when the widths differ by an odd number.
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
    // QTest::mouseMove, unlike Mouse, moves the real cursor, and that is what makes underMouse
    // true here.
    QTest::mouseMove(button->ClickArea(), QPoint(5, 5));
    ASSERT_TRUE(button->HoverPicture()->isVisible()) << "the mouse is over the button";
    ASSERT_TRUE(button->ClickArea()->underMouse());
    // The test passes if destroying the hovered button does not crash and the window lives on.
    button.reset();
    EXPECT_TRUE(window.isVisible());
}

TEST(MyButton1, DisabledButtonHidesAndIgnoresTheMouse)
{
    QWidget window;
    int clicks = 0;
    // A size of 12 given as the last argument takes the place of the size worked out from the
    // height.
    TMyButton1 button(0, &window, QStringLiteral("保存"), 0, 0, 90, 30, [&](QObject*) { ++clicks; }, 12);
    window.show();
    EXPECT_EQ(button.Caption()->font().pointSize(), 12);
    button.SetEnabled(false);
    EXPECT_FALSE(button.NormalPicture()->isVisible());
    EXPECT_FALSE(button.Caption()->isVisible());
    // While the button is disabled, hover, press and release change nothing, and the callback
    // never runs.
    Mouse(button.ClickArea(), QEvent::MouseMove);
    Mouse(button.ClickArea(), QEvent::MouseButtonPress, Qt::LeftButton);
    Mouse(button.ClickArea(), QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_FALSE(button.HoverPicture()->isVisible());
    EXPECT_EQ(clicks, 0);
    button.SetEnabled(true);
    EXPECT_TRUE(button.NormalPicture()->isVisible());
    EXPECT_TRUE(button.Caption()->isVisible());

    // With 3 as the first argument, no host is made.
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
    // CreateFromControl hands back a new button that the caller owns; here a unique_ptr deletes it
    // at the end of the test.
    std::unique_ptr<TMyButton1> button(TMyButton1::CreateFromControl(0, push));
    window.show();
    ASSERT_NE(button->Host(), nullptr);
    // The push button keeps its place in the layout; the picture fills it.
    EXPECT_GE(layout->indexOf(push), 0);
    // The host is a child of the push button and covers its whole rect, so it moves, hides and
    // shows with it.
    EXPECT_EQ(button->Host()->parentWidget(), push);
    EXPECT_EQ(button->Host()->geometry(), push->rect());
    EXPECT_TRUE(button->Host()->isVisible());
    EXPECT_EQ(button->Caption()->text(), QStringLiteral("查询"));

    // A click on the picture's area emits the push button's clicked signal.
    Mouse(button->ClickArea(), QEvent::MouseButtonPress, Qt::LeftButton);
    Mouse(button->ClickArea(), QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(clicked, 1);

    push->setEnabled(false); // the window disables its button: the picture button follows
    EXPECT_FALSE(button->IsEnabled());
    push->setEnabled(true);
    EXPECT_TRUE(button->IsEnabled());

    // The QPointer turns null once the host is deleted, which shows that destroying the button
    // takes its host with it.
    QPointer<QWidget> host = button->Host();
    button.reset();
    EXPECT_TRUE(host.isNull());
}

// What the window does to its push button is what the user sees of the picture: its
// place (also when the row was attached to the window after the picture was made), its
// caption, hiding and showing, enabling.
TEST(MyButton1, ThePictureShowsWhatItsControlShows)
{
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    outer->addWidget(new QLabel(QStringLiteral("上面的一行"), &window));
    // The pictures are made while the row has no parent layout, so their true places are known
    // only after the window lays the row out.
    auto* row = new QHBoxLayout; // not yet attached
    QList<QPushButton*> pushes;
    std::vector<std::unique_ptr<TMyButton1>> pictures;
    for (const char* caption : {"新增下级商品", "新增同级商品", "删除选择节点"}) {
        auto* push = new QPushButton(QString::fromUtf8(caption), &window);
        push->setFixedSize(110, 25);
        row->addWidget(push);
        pictures.emplace_back(TMyButton1::CreateFromControl(0, push));
        pushes << push;
    }
    outer->addLayout(row);
    window.show();
    QApplication::processEvents();

    QSet<int> lefts;
    for (int i = 0; i < pushes.size(); ++i) {
        QWidget* host = pictures[i]->Host();
        // The host's top-left corner, mapped into window coordinates and paired with its size,
        // must equal the push button's geometry in the window.
        const QRect inWindow(host->mapTo(&window, QPoint(0, 0)), host->size());
        EXPECT_EQ(inWindow, pushes[i]->geometry()) << i;
        EXPECT_GT(inWindow.top(), 0) << "under the first row, not at the window's corner";
        lefts << inWindow.left();
    }
    EXPECT_EQ(lefts.size(), 3) << "side by side, not stacked";

    pushes[0]->setText(QStringLiteral("保存状态"));
    QApplication::processEvents();
    EXPECT_EQ(pictures[0]->Caption()->text(), QStringLiteral("保存状态"));
    // This second change is followed only by a repaint, with no event processing, and the caption
    // must already carry it.
    pushes[0]->setText(QStringLiteral("整单退货"));
    window.repaint();
    QLabel* caption = pictures[0]->Caption();
    EXPECT_EQ(caption->text(), QStringLiteral("整单退货"));

    pushes[2]->hide();
    EXPECT_FALSE(pictures[2]->Host()->isVisible());
    pushes[2]->show();
    EXPECT_TRUE(pictures[2]->Host()->isVisible());

    // Disabling the push button hides the normal picture and blocks clicks; once it is enabled
    // again, the same click reaches the push button's clicked signal.
    pushes[1]->setEnabled(false);
    EXPECT_FALSE(pictures[1]->IsEnabled());
    EXPECT_FALSE(pictures[1]->NormalPicture()->isVisible());
    int clicked = 0;
    QObject::connect(pushes[1], &QPushButton::clicked, [&] { ++clicked; });
    QTest::mouseClick(pictures[1]->ClickArea(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicked, 0);
    pushes[1]->setEnabled(true);
    QTest::mouseClick(pictures[1]->ClickArea(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicked, 1);

    // A click at the push button's place in the window reaches the picture.
    QWidget* under = window.childAt(pushes[2]->geometry().center());
    EXPECT_EQ(under, pictures[2]->ClickArea());
}

TEST(ImageToolbar, PicturesLiftDropAndReport)
{
    QWidget panel;
    panel.resize(400, 60);
    QList<QLabel*> pictures;
    const QStringList names{QStringLiteral("add"), QStringLiteral("modify"), QStringLiteral("close")};
    for (int i = 0; i < names.size(); ++i) {
        // Each picture is a label sized to its toolbar picture, and they are set 50 pixels apart
        // on one row.
        QLabel* p = MakeToolbarPicture(&panel, names.at(i));
        p->move(10 + 50 * i, 10);
        pictures << p;
    }
    EXPECT_EQ(pictures.at(0)->size(), ToolbarPicture(QStringLiteral("add")).size());
    QList<QObject*> senders;
    ImageToolbar toolbar;
    toolbar.Init(pictures, &panel, [&](QObject* s) { senders << s; });
    panel.show();

    // Hovering lifts a picture one pixel up and left, so 10,10 becomes 9,9.
    Mouse(pictures.at(0), QEvent::MouseMove);
    EXPECT_EQ(pictures.at(0)->pos(), QPoint(9, 9));
    Mouse(pictures.at(1), QEvent::MouseMove);
    EXPECT_EQ(pictures.at(0)->pos(), QPoint(9, 9)); // stays lifted until a reset
    EXPECT_EQ(pictures.at(1)->pos(), QPoint(59, 9));

    // A press drops the lifted picture one pixel each way, from 59,9 to 60,10. A release with any
    // button then reports that picture as the sender.
    Mouse(pictures.at(1), QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(pictures.at(1)->pos(), QPoint(60, 10));
    Mouse(pictures.at(1), QEvent::MouseButtonRelease, Qt::RightButton);
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders.at(0), pictures.at(1));

    // A move over the panel itself sets every picture back at rest, at 10,10 and 110,10.
    Mouse(&panel, QEvent::MouseMove);
    EXPECT_EQ(pictures.at(0)->pos(), QPoint(10, 10));
    EXPECT_EQ(pictures.at(2)->pos(), QPoint(110, 10));
}

} // namespace
