// The window key hook acts once per key press: not again when the key travels on to the
// window, not again when its handler took the keyboard away or made a window with a hook
// of its own while the press was being delivered.
#include "core/ui/kit/WindowKeyHook.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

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
