#pragma once
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class QObject;
class QWidget;

// A picture button in place of a plain push button: a normal picture, a hover picture,
// a white caption centred over them and an invisible click area on top. The mouse over
// it shows the hover picture; a press moves the hover picture and the caption one pixel
// down, the release moves them back and calls the click handler (any mouse button).
//
// The pieces sit in one host widget. A button built on a parent at a place is a child of
// that parent. A button built over a push button (CreateFromControl) lives inside that
// push button, which keeps its place in its layout and draws nothing of its own: the
// picture stands wherever the push button is laid out, hides and shows with it, takes
// its caption whenever the window changes the text, and is enabled with it. The window
// (or frame) that makes a button owns it; destroying it removes its widgets.
class TMyButton1 {
public:
    // Called with the click area as sender.
    using ClickHandler = std::function<void(QObject* sender)>;

    // Builds the button on `parent` at (left, top) with the given size. fontSize -1 makes
    // the caption one third of the height (integer division) in points. A style of 3 or
    // more builds nothing; every window uses style 0.
    TMyButton1(int style, QWidget* parent, const QString& caption, int left, int top, int width, int height,
               ClickHandler onClick, int fontSize = -1);
    // Builds a button over `control` with its text and font size, filling it wherever it
    // is laid out or moved; a click clicks the control, so its own handlers run. The
    // control stays the window's control: showing, hiding, enabling it or changing its
    // text shows in the picture. It no longer draws itself; Tab reaches it (the mouse gives
    // it no focus), the picture then draws a focus frame, and Space or Enter clicks it.
    // A button built on a parent at a place is reached the same way through its click area.
    static TMyButton1* CreateFromControl(int style, QAbstractButton* control);
    virtual ~TMyButton1();
    TMyButton1(const TMyButton1&) = delete;
    TMyButton1& operator=(const TMyButton1&) = delete;

    void SetCaption(const QString& caption);
    // Shows or hides the normal picture and the caption; a disabled button reacts to no
    // mouse action.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    void SetClickHandler(ClickHandler onClick) { m_onClick = std::move(onClick); }

    // The pieces, for layouts and tests (null when the style built nothing).
    QWidget* Host() const { return m_host; }
    QLabel* NormalPicture() const { return m_normal; }
    QLabel* HoverPicture() const { return m_hover; }
    // The caption, in step with the control's text.
    QLabel* Caption() const;
    QWidget* ClickArea() const { return m_clickArea; }

private:
    friend class MyButton1Events;
    friend class MyButton1ControlEvents;
    void FollowControl(); // caption and state of the control a button was built over
    void ReachByKeyboard(QWidget* taker); // Tab focus for `taker`, its frame over the picture
    void Build(int style, QWidget* parent, const QString& caption, int width, int height, int fontSize);
    void Fit();          // pieces to the host's size, caption centred
    void CentreCaption();
    void OnHover();
    void OnLeave();
    void Rest(); // normal picture, caption in place, not pressed
    void OnPress();
    void OnRelease();

    int m_style;
    bool m_enabled = true;
    bool m_pressed = false;
    ClickHandler m_onClick;
    QPointer<QWidget> m_host;
    QPointer<QAbstractButton> m_control;
    QLabel* m_normal = nullptr;
    QLabel* m_hover = nullptr;
    QLabel* m_caption = nullptr;
    QWidget* m_clickArea = nullptr;
};
