// The boxes of the message service as the user gets them: a message of any length comes in
// a box that fits the available area of the screen, with the whole text, and Enter closes
// it wherever the keyboard is in it.
#include "core/ui/kit/MessageService.h"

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
