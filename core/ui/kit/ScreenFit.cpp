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
                const QPoint inside(qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width())),
                                    qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height())));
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
