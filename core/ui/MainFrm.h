#pragma once
#include "core/ui/kit/FrmBase.h"
#include <QList>

class QLabel;
class QMenuBar;
class QStatusBar;
class TFrmContainer;

// The window the user works in after login: banner, left bar of ten main modules, the
// main menu, the module container and the status bar.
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetPanel(int panel, const QString& text);

    QLabel* m_banner = nullptr;
    QLabel* m_leftBar = nullptr;
    QList<QLabel*> m_highlights;
    QMenuBar* m_menu = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QList<QLabel*> m_panels;
    TFrmContainer* m_container = nullptr;
    int m_currentModule = 0;
    int m_hovered = 0;
    bool m_exiting = false;
};
