#pragma once
#include "core/ui/kit/FrmBase.h"
#include <QList>

class QLabel;
class QMenuBar;
class QStatusBar;
class TFrmContainer;
namespace KeyboardReach {
class FocusFrame;
}

// The window the user works in after login: banner, left bar of ten main modules, the
// main menu, the module container and the status bar.
// By keyboard: the window opens with the keyboard in the left bar; Up and Down choose a
// module (its highlight shows, with a focus frame), Enter, Space or Right shows it and hands
// the keyboard to its functions in the container (Up, Down, Enter; Left goes back). Alt
// (pressed and released alone) marks the first menu of the menu bar and F10 opens it; the
// menus are then walked with the arrow keys and Enter, Esc leaves them.
class TMainFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget* parent = nullptr);

    TFrmContainer* Container() const { return m_container; }
    QStatusBar* StatusBar() const { return m_statusBar; }
    QMenuBar* MainMenu() const { return m_menu; }
    int CurrentMainModule() const { return m_currentModule; }
    int HoveredIndex() const { return m_hovered; }
    QString PanelText(int panel) const;

    // The handlers, callable from tests.
    void FormShow() override;
    void LeftBarMouseMove(int x, int y);
    void HighlightPress();
    void HighlightRelease();
    void MenuItemClick(int topIndex, int itemIndex);
    void SaveOnExit();
    // The left bar's module chosen by `step` (Up -1, Down +1) within modules 0 to 9.
    void StepModule(int step);
    // Enter on the left bar: the chosen module shown, the keyboard in its functions.
    void EnterModule();
    QWidget* LeftBar() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetPanel(int panel, const QString& text);
    void ShowKeyboardChoice(); // the chosen module's highlight alone, framed

    QLabel* m_banner = nullptr;
    QLabel* m_leftBar = nullptr;
    QList<QLabel*> m_highlights;
    KeyboardReach::FocusFrame* m_leftFrame = nullptr;
    QMenuBar* m_menu = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QList<QLabel*> m_panels;
    TFrmContainer* m_container = nullptr;
    int m_currentModule = 0;
    int m_hovered = 0;
    bool m_exiting = false;
};
