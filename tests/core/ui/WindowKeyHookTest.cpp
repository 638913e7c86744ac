// The window key hook acts once per key press: not again when the key travels on to the
// window, not again when its handler took the keyboard away or made a window with a hook
// of its own while the press was being delivered.
#include "core/ui/kit/WindowKeyHook.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

TEST(WindowKeyHookTest, AKeyPressActsOnceWhateverItsHandlerDoes)
{
    QDialog window;
    auto* edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    int calls = 0;
    std::unique_ptr<QDialog> made;
    new WindowKeyHook(&window, [&](QWidget*, const QKeyEvent& key) {
        ++calls;
        if (key.key() == Qt::Key_F5 && !made) { // a window made on first use, with its own hook
            made = std::make_unique<QDialog>();
            new WindowKeyHook(made.get(), [](QWidget*, const QKeyEvent&) {});
        }
        if (key.key() == Qt::Key_F6) // the keyboard leaves the control
            edit->clearFocus();
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));

    const Qt::Key keys[] = {Qt::Key_F5, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7};
    for (Qt::Key k : keys) {
        SCOPED_TRACE(int(k));
        edit->setFocus();
        calls = 0;
        QTest::keyClick(edit, k); // none of them is taken by the edit: all travel on
        EXPECT_EQ(calls, 1);
    }
}

namespace {
// A key press as the platform hands it over: a new event each time, and (as events made in
// the same place usually are) at the same address as the one before.
void PressAtTheSameAddress(QWidget* target, Qt::Key key, quint64 time)
{
    static std::optional<QKeyEvent> event;
    event.emplace(QEvent::KeyPress, key, Qt::NoModifier);
    event->setTimestamp(time);
    QApplication::sendEvent(target, &*event);
}
} // namespace

TEST(WindowKeyHookTest, TheNextPressActsAfterADialogTookTheRelease)
{
    QDialog window;
    auto* edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    int calls = 0;
    new WindowKeyHook(&window, [&](QWidget*, const QKeyEvent& key) {
        ++calls;
        if (key.key() != Qt::Key_Return)
            return;
        // A dialog opened by the key; the key is let go while it is up.
        QDialog dialog(&window);
        QTimer::singleShot(0, &dialog, [&dialog] {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &release);
            dialog.reject();
        });
        dialog.exec();
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));

    struct Case {
        const char* name;
        Qt::Key next;
    };
    const Case cases[] = {{"another key", Qt::Key_F5}, {"the same key again", Qt::Key_Return}};
    quint64 time = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setFocus();
        calls = 0;
        PressAtTheSameAddress(edit, Qt::Key_Return, ++time);
        ASSERT_EQ(calls, 1);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
        edit->setFocus();
        PressAtTheSameAddress(edit, c.next, ++time);
        EXPECT_EQ(calls, 2) << "the first press after the dialog is not lost";
        QKeyEvent release(QEvent::KeyRelease, c.next, Qt::NoModifier);
        QApplication::sendEvent(edit, &release);
    }
}
