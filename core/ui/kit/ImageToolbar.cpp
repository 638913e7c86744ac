/*
 * Makes a row of picture labels act as toolbar buttons. Init records each picture's home position
 * and puts one shared event filter on the pictures and their header panel. The filter lifts a
 * picture one pixel up and left under the mouse and sets it back on a press. It runs the callback
 * on release, or on a run key when the picture has the keyboard. A mouse move over the panel
 * itself puts every picture home.
 */
#include "core/ui/kit/ImageToolbar.h"

#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/Pictures.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace {

// One filter serves all pictures; m_pictures and m_home are parallel lists, so entry i of one
// belongs to entry i of the other.
class ToolbarEvents : public QObject {
public:
    ToolbarEvents(QObject* parent, QList<QLabel*> pictures, QList<QPoint> home, QWidget* panel,
                  ImageToolbar::Callback onClick)
        : QObject(parent), m_home(std::move(home)), m_panel(panel), m_onClick(std::move(onClick))
    {
        for (QLabel* p : pictures)
            m_pictures << p;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A move seen by the panel lies outside every picture, so all pictures go home; the panel
        // still gets its event.
        if (watched == m_panel) {
            if (event->type() == QEvent::MouseMove)
                Reset();
            return false;
        }
        // Finds the watched picture's index; events of any other object pass on untouched.
        int i = 0;
        while (i < m_pictures.size() && m_pictures.at(i) != watched)
            ++i;
        if (i == m_pictures.size())
            return false;
        QLabel* picture = m_pictures.at(i);
        switch (event->type()) {
        case QEvent::Enter:
            picture->move(m_home.at(i) - QPoint(1, 1));
            break;
        case QEvent::MouseMove:
            picture->move(m_home.at(i) - QPoint(1, 1));
            return true; // not on to the panel, which would put it back
        case QEvent::MouseButtonPress:
        // A press sets the picture back at home, so it looks pushed in after the lift.
        case QEvent::MouseButtonDblClick:
            picture->move(m_home.at(i));
            return true;
        case QEvent::MouseButtonRelease:
            if (m_onClick)
                m_onClick(picture);
            return true;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            // The picture that has the keyboard (Tab reaches it) runs on Space or Enter.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!KeyboardReach::RunsControl(*key))
                return false;
            // Accepting ShortcutOverride keeps a shortcut on the same key from taking it, so the
            // key arrives here as a KeyPress.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            // A held key runs the callback once, not on every repeat.
            if (!key->isAutoRepeat() && picture->isEnabled() && m_onClick)
                m_onClick(picture);
            return true;
        }
        default:
            break;
        }
        return false;
    }

private:
    // Pictures deleted since Init read as null through their QPointer and are skipped.
    void Reset()
    {
        for (int i = 0; i < m_pictures.size(); ++i)
            if (m_pictures.at(i))
                m_pictures.at(i)->move(m_home.at(i));
    }

    QList<QPointer<QLabel>> m_pictures;
    QList<QPoint> m_home;
    QPointer<QWidget> m_panel;
    ImageToolbar::Callback m_onClick;
};

} // namespace

void ImageToolbar::Init(const QList<QLabel*>& pictures, QWidget* headerPanel, Callback onClick)
{
    // Init may run again: the previous filter is deleted first, so no picture keeps a stale
    // filter.
    delete m_events.data();
    // At most Capacity pictures, nulls dropped, before home positions are taken.
    Pictures = pictures.mid(0, Capacity);
    Pictures.removeAll(nullptr);
    Panel = headerPanel;
    Home.clear();
    for (QLabel* p : Pictures) {
        if (!p->pixmap().isNull())
            p->resize(p->pixmap().size());
        Home << p->pos();
    }
    // The filter lives as long as the panel, else the first picture; with neither there is nothing
    // to watch and no filter is made.
    QObject* owner = headerPanel ? static_cast<QObject*>(headerPanel)
                                 : (Pictures.isEmpty() ? nullptr : static_cast<QObject*>(Pictures.first()));
    if (!owner)
        return;
    auto* events = new ToolbarEvents(owner, Pictures, Home, headerPanel, std::move(onClick));
    m_events = events;
    for (QLabel* p : Pictures) {
        // Tracking delivers moves with no button pressed, which the lift and the panel's reset
        // rely on.
        p->setMouseTracking(true);
        p->installEventFilter(events);
        // Tab reaches the picture (the mouse gives it no focus); a frame shows it has the
        // keyboard.
        p->setFocusPolicy(Qt::TabFocus);
        if (!KeyboardReach::FocusFrameOf(p))
            new KeyboardReach::FocusFrame(p, p);
    }
    if (headerPanel) {
        headerPanel->setMouseTracking(true);
        headerPanel->installEventFilter(events);
    }
}

// The label is named after its image and sized to that toolbar picture; the caller places it.
QLabel* MakeToolbarPicture(QWidget* panel, const QString& image, const QString& toolTip)
{
    auto* label = new QLabel(panel);
    label->setObjectName(image);
    label->setPixmap(ToolbarPicture(image));
    label->setToolTip(toolTip);
    label->setCursor(Qt::PointingHandCursor);
    label->resize(label->pixmap().size());
    return label;
}
