// The boxes of the message service as the user gets them: a message of any length comes in
// a box that fits the available area of the screen, with the whole text, and Enter closes
// it wherever the keyboard is in it.
#include "core/ui/kit/MessageService.h"
#include "support/TabWalk.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the user saw of the box a message brought up, and how it went away.
struct Seen {
    bool shown = false;
    QRect frame;
    QString text;
    bool scrolls = false; // its text in a scrolling view
    bool closed = false;
};

// Shows `text` through the program's message service as `show` does, reads the box once
// it is up, puts the keyboard into its text with Tab when `tabFirst`, then presses Enter.
Seen ShowAndClose(const std::function<void()>& show, bool tabFirst)
{
    Seen seen;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() && QApplication::focusWidget(); }))
            return;
        QWidget* box = QApplication::activeModalWidget();
        seen.shown = true;
        seen.frame = box->frameGeometry();
        if (auto* plain = qobject_cast<QMessageBox*>(box))
            seen.text = plain->text();
        if (auto* view = box->findChild<QPlainTextEdit*>(QStringLiteral("MessageText"))) {
            seen.text = view->toPlainText();
            seen.scrolls = view->verticalScrollBar()->maximum() > 0;
            if (tabFirst) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), view);
                QTest::keyClick(view, Qt::Key_PageDown);
                EXPECT_GT(view->verticalScrollBar()->value(), 0) << "the keys scroll the text";
            }
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        seen.closed = QTest::qWaitFor([box] { return !box->isVisible(); }, 2000);
        if (!seen.closed)
            box->close();
    });
    show();
    return seen;
}

TEST(MessageBoxTest, AMessageOfAnyLengthComesInABoxThatFitsTheScreen)
{
    SetMessageService(nullptr); // the program's own boxes
    QWidget parent;
    parent.resize(600, 400);
    parent.show();
    const QRect area = parent.screen()->availableGeometry();

    const QString reason = QStringLiteral("订单属于店铺“春风服饰旗舰店”，导入时选择的店铺是“默认店铺”。"
                                          "请在“此订单页隶属店铺”中选择“春风服饰”，再导入这两个文件");
    QStringList perOrder;
    for (int i = 0; i < 40; ++i)
        perOrder << QStringLiteral("订单33158421605612345%1：").arg(i, 2, 10, QLatin1Char('0')) + reason;
    struct Case {
        const char* what;
        QString text;
        bool scrolls; // the box shows it in a scrolling view
    };
    const QList<Case> cases{
        {"a short message", QStringLiteral("导入完成!"), false},
        {"a few lines", perOrder.mid(0, 3).join(QLatin1Char('\n')), false},
        {"a reason per order", perOrder.join(QLatin1Char('\n')), true},
        {"one long paragraph", perOrder.join(QString()), true},
    };
    struct Kind {
        const char* what;
        std::function<void(const QString&)> show;
    };
    const QList<Kind> kinds{
        {"information", [&](const QString& t) { Msg().Information(&parent, t); }},
        {"warning", [&](const QString& t) { Msg().Warning(&parent, t); }},
        {"error", [&](const QString& t) { Msg().Error(&parent, t); }},
    };
    for (const Case& c : cases)
        for (const Kind& k : kinds)
            for (bool tabFirst : {false, true}) {
                if (tabFirst && !c.scrolls)
                    continue;
                SCOPED_TRACE(std::string(c.what) + ", " + k.what + (tabFirst ? ", keyboard in the text" : ""));
                const Seen seen = ShowAndClose([&] { k.show(c.text); }, tabFirst);
                ASSERT_TRUE(seen.shown);
                EXPECT_TRUE(area.contains(seen.frame)) << "box " << seen.frame.width() << "x" << seen.frame.height() << " at "
                                                       << seen.frame.x() << "," << seen.frame.y() << ", screen "
                                                       << area.width() << "x" << area.height();
                EXPECT_EQ(seen.text, c.text);
                EXPECT_EQ(seen.scrolls, c.scrolls);
                EXPECT_TRUE(seen.closed) << "Enter closes the box";
            }
}

} // namespace

// The keyboard alone in every box of the service: Tab goes round the box's controls and
// back (the long message's text gives it up as its button does), and Escape leaves the
// box, with the answer that stands for "no" where the box asks. Walked on the grouped
// report of a file import that refused many orders for a few causes.
TEST(MessageBoxTest, TabGoesRoundEveryBoxAndEscapeLeavesIt)
{
    SetMessageService(nullptr);
    QWidget parent;
    parent.resize(600, 400);
    parent.show();
    QStringList grouped{QStringLiteral("订单文件中有120处不能导入，这些订单没有导入（原因见下）；其余的订单：新增3个")};
    for (int i = 0; i < 60; ++i)
        grouped << QStringLiteral("· 规格“颜色分类:红色/白色拼接%1”在库中不存在（2个订单：3141592653589793%2、2718281828459045%2）")
                       .arg(i)
                       .arg(i, 3, 10, QLatin1Char('0'));
    const QString longText = grouped.join(QLatin1Char('\n'));
    struct Case {
        const char* what;
        std::function<MessageService::Answer()> show;
        bool scrolls;
        MessageService::Answer escape; // the answer Escape gives
    };
    const QList<Case> cases{
        {"a grouped long message", [&] { Msg().Information(&parent, longText); return MessageService::Ok; }, true,
         MessageService::Ok},
        {"a long error", [&] { Msg().Error(&parent, longText); return MessageService::Ok; }, true, MessageService::Ok},
        {"a short warning", [&] { Msg().Warning(&parent, QStringLiteral("导入完成!")); return MessageService::Ok; },
         false, MessageService::Ok},
        {"a yes/no question", [&] { return Msg().YesNo(&parent, QStringLiteral("您确认要删除吗?")); }, false,
         MessageService::No},
        {"a yes/no/cancel question", [&] { return Msg().YesNoCancel(&parent, QStringLiteral("是否保存修改?")); }, false,
         MessageService::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool shown = false, scrolls = false, closed = false;
        QTimer::singleShot(0, [&] {
            if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() && QApplication::focusWidget(); }))
                return;
            QWidget* box = QApplication::activeModalWidget();
            shown = true;
            scrolls = box->findChild<QPlainTextEdit*>(QStringLiteral("MessageText")) != nullptr;
            ExpectTabWalk(box, c.what);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            closed = QTest::qWaitFor([box] { return !box->isVisible(); }, 2000);
            if (!closed)
                box->close();
        });
        const MessageService::Answer answer = c.show();
        ASSERT_TRUE(shown);
        EXPECT_EQ(scrolls, c.scrolls);
        EXPECT_TRUE(closed) << "Escape leaves the box";
        EXPECT_EQ(answer, c.escape);
    }
}
