#include "core/ui/kit/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QRect InsideOfArea(const QRect& available, const QMargins& frame) { return available.marginsRemoved(frame); }

QRect AvailableArea(const QWidget* widget)
{
    QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

namespace {

QMargins FrameOf(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// Fits the window again while it is shown whenever its frame turns out other than the one
// it was fitted for (the window manager frames a window after it is mapped).
class Refit : public QObject {
public:
    explicit Refit(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("ScreenFit"));
        window->installEventFilter(this);
    }
    void Fit()
    {
        if (!m_window)
            return;
        const QRect area = AvailableArea(m_window);
        if (area.isEmpty())
            return;
        m_frame = FrameOf(m_window);
        m_window->setGeometry(InsideOfArea(area, m_frame));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && m_window->isVisible()
            && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Expose
                || event->type() == QEvent::Show)
            && FrameOf(m_window) != m_frame)
            Fit();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QMargins m_frame;
};

// Where the top left corner of `frame` goes for the frame to lie inside `area` (its top
// left corner inside when it is larger).
QPoint InsideTopLeft(const QRect& area, const QRect& frame)
{
    return QPoint(qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width())),
                  qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height())));
}

// Moves the window inside the available area at its showing, until and once the window
// manager has framed it (OpenInAvailableArea).
class OpenInside : public QObject {
public:
    explicit OpenInside(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("OpenInside"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_window)
            return false;
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Show:
                m_placing = true;
                // The system window exists now: its exposure tells when it is on the screen.
                if (QWindow* handle = m_window->windowHandle(); handle && handle != m_handle) {
                    if (m_handle)
                        m_handle->removeEventFilter(this);
                    m_handle = handle;
                    handle->installEventFilter(this);
                }
                Place();
                break;
            case QEvent::Hide:
                m_placing = false;
                break;
            case QEvent::Move:
            case QEvent::Resize:
                Place();
                break;
            default:
                break;
            }
        } else if (watched == m_handle && event->type() == QEvent::Expose) {
            Place();
        }
        return false;
    }

private:
    void Place()
    {
        if (!m_placing || m_moving || !m_window->isVisible())
            return;
        const QRect area = AvailableArea(m_window);
        if (area.isEmpty())
            return;
        const QMargins frame = FrameOf(m_window);
        if (!frame.isNull())
            m_placing = false; // framed: placed once more, then left to the user
        const QRect framed = m_window->geometry().marginsAdded(frame);
        const QPoint inside = InsideTopLeft(area, framed);
        if (inside == framed.topLeft())
            return;
        m_moving = true;
        m_window->move(inside); // a window is moved by its frame
        m_moving = false;
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    bool m_placing = false;
    bool m_moving = false;
};

// Moves the window back inside the available area whenever it is shown or moved past an
// edge.
class KeepIn : public QObject {
public:
    explicit KeepIn(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && !m_moving && m_window->isVisible()
            && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            const QRect area = AvailableArea(m_window);
            if (!area.isEmpty()) {
                const QRect frame = m_window->frameGeometry();
                const QPoint inside = InsideTopLeft(area, frame);
                if (inside != frame.topLeft()) {
                    m_moving = true;
                    m_window->move(inside); // a window is moved by its frame
                    m_moving = false;
                }
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_moving = false;
};

} // namespace

void OpenInAvailableArea(QWidget* window)
{
    // Looked up by name: findChild<OpenInside*> would take any child (the class has no meta
    // object of its own).
    if (window && !dynamic_cast<OpenInside*>(window->findChild<QObject*>(QStringLiteral("OpenInside"),
                                                                         Qt::FindDirectChildrenOnly)))
        new OpenInside(window);
}

void KeepInAvailableArea(QWidget* window)
{
    if (window && !window->findChild<KeepIn*>(QString(), Qt::FindDirectChildrenOnly))
        new KeepIn(window);
}

void FitToAvailableArea(QWidget* window)
{
    if (!window)
        return;
    auto* refit = dynamic_cast<Refit*>(window->findChild<QObject*>(QStringLiteral("ScreenFit"), Qt::FindDirectChildrenOnly));
    if (!refit)
        refit = new Refit(window);
    refit->Fit();
}
