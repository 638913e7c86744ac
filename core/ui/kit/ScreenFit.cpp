#include "core/ui/kit/ScreenFit.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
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

QMargins (*g_frameReader)(const QWidget*) = nullptr;

// The frame the window system reports for the window, or null while it has none that can
// be a frame. While a window manager frames a window the window system may report its frame
// for a moment as 1x1 at the window's origin: margins of (0, 0, 1 - width, 1 - height).
// Fitted to those, a window that fills the screen would take twice the screen's size.
// Margins that are negative, or wider or taller together than the window, are no frame.
QMargins FrameOf(const QWidget* window)
{
    QMargins frame;
    if (g_frameReader) {
        frame = g_frameReader(window);
    } else if (const QWindow* handle = window->windowHandle()) {
        frame = handle->frameMargins();
    }
    const bool aFrame = frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0
                        && frame.left() + frame.right() <= window->width()
                        && frame.top() + frame.bottom() <= window->height();
    return aFrame ? frame : QMargins();
}

// Where the top left corner of `frame` goes for the frame to lie inside `area` (its top
// left corner inside when it is larger).
QPoint InsideTopLeft(const QRect& area, const QRect& frame)
{
    return QPoint(qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width())),
                  qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height())));
}

// Places a window at each showing, until and once the window manager has framed it. The
// frame is known only after the window is mapped, and not always with an event of the
// window's: the window system may learn it from a notice that moves and resizes nothing.
// So the window is placed at its showing, on its moves, resizes and exposure, and, until
// the frame is known, at short intervals for a few seconds; once the frame is known it is
// placed once more and left to the user. Without a window manager (no frame ever) the
// intervals end with the few seconds.
class UntilFramed : public QObject {
public:
    UntilFramed(QWidget* window, const QString& name) : QObject(window), m_window(window)
    {
        setObjectName(name);
        window->installEventFilter(this);
        m_poll.setInterval(kPollMs);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_polls.hasExpired(kPollForMs))
                m_poll.stop();
            Placing();
        });
    }

    // Starts placing the shown window (as its showing does; for a caller in the show event,
    // which came before this filter).
    void Start()
    {
        if (!m_window || !m_window->isVisible())
            return;
        m_placing = true;
        // The system window exists now: its exposure tells when it is on the screen.
        if (QWindow* handle = m_window->windowHandle(); handle && handle != m_handle) {
            if (m_handle)
                m_handle->removeEventFilter(this);
            m_handle = handle;
            handle->installEventFilter(this);
        }
        m_polls.start();
        m_poll.start();
        Placing();
    }

protected:
    // Places the window for `frame` (null: not framed yet).
    virtual void Place(const QMargins& frame) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_window)
            return false;
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Show:
                Start();
                break;
            case QEvent::Hide:
                Done();
                break;
            case QEvent::Move:
            case QEvent::Resize:
                Placing();
                break;
            default:
                break;
            }
        } else if (watched == m_handle && event->type() == QEvent::Expose) {
            Placing();
        }
        return false;
    }

    QPointer<QWidget> m_window;

private:
    static constexpr int kPollMs = 50, kPollForMs = 5000;

    void Placing()
    {
        if (!m_placing || m_moving || !m_window->isVisible())
            return;
        const QMargins frame = FrameOf(m_window);
        if (!frame.isNull())
            Done(); // framed: placed once more, then left to the user
        m_moving = true;
        Place(frame);
        m_moving = false;
    }
    void Done()
    {
        m_placing = false;
        m_poll.stop();
    }

    QPointer<QWindow> m_handle;
    QTimer m_poll;
    QElapsedTimer m_polls;
    bool m_placing = false;
    bool m_moving = false;
};

// Fits the window to the available area, frame included (FitToAvailableArea).
class Refit : public UntilFramed {
public:
    explicit Refit(QWidget* window) : UntilFramed(window, QStringLiteral("ScreenFit")) {}
    // Fits the window now; a shown window is fitted again until it is framed.
    void Fit()
    {
        FitFor(FrameOf(m_window));
        Start();
    }

protected:
    // Fitted again only for a frame other than the one it was fitted for: a size the window
    // was given since stays.
    void Place(const QMargins& frame) override
    {
        if (frame != m_frame)
            FitFor(frame);
    }

private:
    void FitFor(const QMargins& frame)
    {
        if (!m_window)
            return;
        const QRect area = AvailableArea(m_window);
        if (area.isEmpty())
            return;
        m_frame = frame;
        QRect inside = InsideOfArea(area, frame);
        if (inside.isEmpty() || !area.contains(inside))
            inside = area; // never larger than the available area
        if (m_window->geometry() != inside)
            m_window->setGeometry(inside);
    }

    QMargins m_frame;
};

// Moves the window inside the available area (OpenInAvailableArea).
class OpenInside : public UntilFramed {
public:
    explicit OpenInside(QWidget* window) : UntilFramed(window, QStringLiteral("OpenInside")) {}

protected:
    void Place(const QMargins& frame) override
    {
        const QRect area = AvailableArea(m_window);
        if (area.isEmpty())
            return;
        const QRect framed = m_window->geometry().marginsAdded(frame);
        const QPoint inside = InsideTopLeft(area, framed);
        if (inside != framed.topLeft())
            m_window->move(inside); // a window is moved by its frame
    }
};

// Moves the window back inside the available area when it is moved or resized past an
// edge, once it is placed. While a window is being shown, the positions that pass are not
// where it goes: at its show event a dialog is not yet centred over its window (that comes
// after the filters), and a window moved then counts as placed by the program, so it is
// never centred and stays where it was moved (a message box in the screen's corner). So the
// window counts as placed only at its first exposure after its showing (on the screen then,
// framed under a window manager); it is brought inside then if it is not, and kept inside
// on each move and resize from then on.
class KeepIn : public QObject {
public:
    explicit KeepIn(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("KeepIn"));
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
                m_placed = false;
                // The system window exists now: its exposure tells when it is placed.
                if (QWindow* handle = m_window->windowHandle(); handle && handle != m_handle) {
                    if (m_handle)
                        m_handle->removeEventFilter(this);
                    m_handle = handle;
                    handle->installEventFilter(this);
                }
                break;
            case QEvent::Hide:
                m_placed = false;
                break;
            case QEvent::Move:
            case QEvent::Resize:
                if (m_placed)
                    Keep();
                break;
            default:
                break;
            }
        } else if (watched == m_handle && event->type() == QEvent::Expose && !m_placed && m_handle->isExposed()
                   && m_window->isVisible()) {
            m_placed = true;
            Keep();
        }
        return false;
    }

private:
    void Keep()
    {
        if (m_moving)
            return;
        const QRect area = AvailableArea(m_window);
        if (area.isEmpty())
            return;
        const QRect frame = m_window->frameGeometry();
        const QPoint inside = InsideTopLeft(area, frame);
        if (inside != frame.topLeft()) {
            m_moving = true;
            m_window->move(inside); // a window is moved by its frame
            m_moving = false;
        }
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    bool m_placed = false;
    bool m_moving = false;
};

// The helper of that kind made for the window before, or null. Looked up by its name:
// findChild<Helper*> would take the window's first child (a message box's label) for it, as
// the helpers have no meta object of their own.
template <class Helper> Helper* HelperOf(QWidget* window, const QString& name)
{
    return dynamic_cast<Helper*>(window->findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
}

} // namespace

void OpenInAvailableArea(QWidget* window)
{
    if (window && !HelperOf<OpenInside>(window, QStringLiteral("OpenInside")))
        new OpenInside(window);
}

void KeepInAvailableArea(QWidget* window)
{
    if (window && !HelperOf<KeepIn>(window, QStringLiteral("KeepIn")))
        new KeepIn(window);
}

void SetFrameReaderForTests(QMargins (*reader)(const QWidget* window)) { g_frameReader = reader; }

void FitToAvailableArea(QWidget* window)
{
    if (!window)
        return;
    auto* refit = HelperOf<Refit>(window, QStringLiteral("ScreenFit"));
    if (!refit)
        refit = new Refit(window);
    refit->Fit();
}
