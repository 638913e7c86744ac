#pragma once
#include <QFrame>
#include <QList>

class QLabel;
class QStatusBar;

// The module container: one main module at a time, drawn as the module's picture with
// an icon and a caption per function. Pressing an icon opens its function after the
// rights check. From the keyboard (Tab reaches it): Up and Down move the marker from
// function to function, Enter or Space opens the marked one as a press and release do;
// the marker, with a focus frame, shows while the container has the keyboard.
class TFrmContainer : public QFrame {
    Q_OBJECT
public:
    explicit TFrmContainer(QWidget* parent = nullptr);

    void Init(QStatusBar* statusBar);
    void ShowModule(int module);
    void OpenModulForm(int module, int slot);
    void ShowFrm(int module, int slot);

    int CurrentModule() const { return m_currentModule; }
    int HoveredSlot() const { return m_hoveredSlot; }
    QLabel* ModulePicture(int module) const;
    QLabel* Icon(int slot) const { return m_icons.value(slot); }
    QLabel* Caption(int slot) const { return m_captions.value(slot); }
    QLabel* MarkerLabel() const { return m_marker; }

    // Hover and press of a slot, as the mouse handlers run them.
    void HoverSlot(int slot);
    void HideMarker();
    void PressSlot();
    void ReleaseSlot();
    // The marker moved by `step` functions (Up -1, Down +1), kept within the module's.
    void StepSlot(int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetPanel(int panel, const QString& text);

    QStatusBar* m_statusBar = nullptr;
    QLabel* m_bg = nullptr;
    QList<QLabel*> m_modulePictures; // modules 0..9
    QList<QLabel*> m_icons;          // slot indexes 0..10
    QList<QLabel*> m_captions;       // slot indexes 0..10
    QLabel* m_marker = nullptr;
    int m_currentModule = 0;
    int m_hoveredSlot = -1;
    int m_markerWidth = 0;
    int m_markerHeight = 0;
    static constexpr int kGap = 2;
};

// True when the logged-in user may use right `right` (0 is open to everybody).
bool CurrentUserHasRight(int right);

// Shows the window of function `slotId` without blocking, after the same rights check as
// the module container ("您所在的用户组没有权限访问该模块!" over `owner` when the right is
// missing). False when refused or when the window is not part of this build.
bool ShowSlotWindowModeless(int slotId, QWidget* owner);

// The same for a launcher whose window has no slot of its own: registered window
// `className`, shown without blocking when the user has right `right`.
bool ShowWindowModeless(const QString& className, int right, QWidget* owner);
