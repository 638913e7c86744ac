#include "core/ui/kit/MyButton1.h"

#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/Pictures.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QWidget>

class MyButton1Events : public QObject {
public:
    MyButton1Events(TMyButton1* button, QObject* parent) : QObject(parent), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_button->m_host) {
            if (event->type() == QEvent::Resize)
                m_button->Fit();
            // A window closed while the mouse was over its button gets no leave event:
            // the button comes back at rest when the window is shown again.
            else if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                m_button->Rest();
            return false;
        }
        if (watched != m_button->m_clickArea)
            return false;
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            m_button->OnHover();
            break;
        case QEvent::Leave:
            m_button->OnLeave();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_button->OnPress();
            return true;
        case QEvent::MouseButtonRelease:
            m_button->OnRelease();
            return true;
        default:
            break;
        }
        return false;
    }

private:
    TMyButton1* m_button;
};

// Keeps a button in step with the push button it was built over: the picture fills the
// control at every size, follows its text and enabled state, and the control itself draws
// nothing under it.
class MyButton1ControlEvents : public QObject {
public:
    MyButton1ControlEvents(TMyButton1* button, QAbstractButton* control) : QObject(button->Host()), m_button(button)
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* control = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Resize:
            if (QWidget* host = m_button->Host())
                host->setGeometry(control->rect());
            break;
        case QEvent::EnabledChange:
        case QEvent::Show:
            m_button->FollowControl();
            break;
        case QEvent::Paint:
            // A changed caption reaches the picture at the latest when the control is
            // repainted (setText repaints it); the control's own look stays hidden.
            m_button->FollowControl();
            return true;
        case QEvent::KeyPress: {
            // Enter on the button that has the keyboard clicks it (Space does already),
            // not the window's default button.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Space && KeyboardReach::RunsControl(*key)) {
                if (!key->isAutoRepeat() && control->isEnabled())
                    static_cast<QAbstractButton*>(control)->click();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    TMyButton1* m_button;
};

TMyButton1::TMyButton1(int style, QWidget* parent, const QString& caption, int left, int top, int width,
                       int height, ClickHandler onClick, int fontSize)
    : m_style(style), m_onClick(std::move(onClick))
{
    Build(style, parent, caption, width, height, fontSize);
    if (m_host)
        m_host->move(left, top);
    // Without a push button under it the click area takes the keyboard.
    if (m_clickArea && !(parent && parent->inherits("QAbstractButton"))) {
        ReachByKeyboard(m_clickArea);
        KeyboardReach::RunOnKey(m_clickArea, [this] {
            if (m_enabled && m_onClick)
                m_onClick(m_clickArea);
        });
    }
}

void TMyButton1::Build(int style, QWidget* parent, const QString& caption, int width, int height, int fontSize)
{
    if (style >= 3 || style < 0)
        return;
    m_host = new QWidget(parent);
    m_host->setObjectName(QStringLiteral("MyButton1"));
    m_host->resize(width, height);
    m_host->setMinimumSize(width, height);

    auto picture = [&](const QPixmap& pixmap) {
        auto* label = new QLabel(m_host);
        label->setPixmap(pixmap);
        label->setScaledContents(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setGeometry(0, 0, width, height);
        return label;
    };
    m_normal = picture(ButtonPicture(style));
    m_hover = picture(ButtonHotPicture(style));
    m_hover->hide();

    m_caption = new QLabel(caption, m_host);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_caption->font();
    font.setPointSize(fontSize == -1 ? std::max(1, height / 3) : std::max(1, fontSize));
    m_caption->setFont(font);
    QPalette pal = m_caption->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_caption->setPalette(pal);
    // Inside a push button a child would take the button's text role (dark): the caption
    // keeps its own.
    m_caption->setForegroundRole(QPalette::WindowText);

    m_clickArea = new QWidget(m_host);
    m_clickArea->setObjectName(QStringLiteral("ClickArea"));
    m_clickArea->setGeometry(0, 0, width, height);
    m_clickArea->setMouseTracking(true);
    m_clickArea->setCursor(Qt::PointingHandCursor);
    m_clickArea->raise();

    auto* events = new MyButton1Events(this, m_host);
    events->setObjectName(QStringLiteral("MyButton1Events"));
    m_clickArea->installEventFilter(events);
    m_host->installEventFilter(events);
    CentreCaption();
    m_host->show();
}

void TMyButton1::ReachByKeyboard(QWidget* taker)
{
    if (!m_host || !taker)
        return;
    taker->setFocusPolicy(Qt::TabFocus);
    new KeyboardReach::FocusFrame(taker, m_host);
}

TMyButton1* TMyButton1::CreateFromControl(int style, QAbstractButton* control)
{
    if (!control)
        return nullptr;
    QPointer<QAbstractButton> target(control);
    const QSize size = control->size().expandedTo(QSize(1, 1));
    auto* button = new TMyButton1(style, control, control->text(), 0, 0, size.width(), size.height(),
                                  [target](QObject*) {
                                      if (target && target->isEnabled())
                                          target->click();
                                  },
                                  control->font().pointSize());
    if (QWidget* host = button->Host()) {
        // The control's layout decides the size; the picture only fills it.
        host->setMinimumSize(0, 0);
        host->setGeometry(control->rect());
        button->m_control = control;
        // Tab reaches the control; the picture draws a focus frame while it has the keyboard.
        button->ReachByKeyboard(control);
        button->SetEnabled(control->isEnabled());
        new MyButton1ControlEvents(button, control);
    }
    return button;
}

QLabel* TMyButton1::Caption() const
{
    const_cast<TMyButton1*>(this)->FollowControl();
    return m_caption;
}

void TMyButton1::FollowControl()
{
    if (!m_host || !m_control)
        return;
    if (m_caption->text() != m_control->text())
        SetCaption(m_control->text());
    if (m_enabled != m_control->isEnabled())
        SetEnabled(m_control->isEnabled());
}

TMyButton1::~TMyButton1()
{
    // Widgets deleted while the mouse is over them are sent a leave event on the way: the
    // button stops listening before its pieces go.
    if (m_host)
        delete m_host->findChild<QObject*>(QStringLiteral("MyButton1Events"), Qt::FindDirectChildrenOnly);
    delete m_host.data();
}

void TMyButton1::SetCaption(const QString& caption)
{
    if (!m_host)
        return;
    m_caption->setText(caption);
    CentreCaption();
}

void TMyButton1::CentreCaption()
{
    if (!m_host)
        return;
    m_caption->adjustSize();
    const QRect pic = m_normal->geometry();
    m_caption->move(pic.left() + (pic.width() - m_caption->width()) / 2,
                    pic.top() + (pic.height() - m_caption->height()) / 2 + (m_pressed ? 1 : 0));
}

void TMyButton1::Fit()
{
    if (!m_host)
        return;
    const QRect r(QPoint(0, 0), m_host->size());
    m_normal->setGeometry(r);
    m_hover->setGeometry(m_pressed ? r.translated(0, 1) : r);
    m_clickArea->setGeometry(r);
    CentreCaption();
}

void TMyButton1::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!m_host)
        return;
    m_normal->setVisible(enabled);
    m_caption->setVisible(enabled);
    m_hover->hide();
    if (!enabled && m_pressed) {
        m_pressed = false;
        Fit();
    }
}

void TMyButton1::OnHover()
{
    if (!m_enabled)
        return;
    m_hover->show();
    m_normal->hide();
}

void TMyButton1::Rest()
{
    if (!m_host)
        return;
    m_pressed = false;
    m_hover->hide();
    m_normal->setVisible(m_enabled);
    Fit();
}

void TMyButton1::OnLeave()
{
    if (!m_enabled)
        return;
    m_normal->show();
    m_hover->hide();
}

void TMyButton1::OnPress()
{
    if (!m_enabled || m_pressed)
        return;
    m_pressed = true;
    m_hover->move(m_hover->x(), m_hover->y() + 1);
    m_caption->move(m_caption->x(), m_caption->y() + 1);
}

void TMyButton1::OnRelease()
{
    if (!m_enabled || !m_pressed)
        return;
    m_pressed = false;
    m_hover->move(m_hover->x(), m_hover->y() - 1);
    m_caption->move(m_caption->x(), m_caption->y() - 1);
    if (m_onClick)
        m_onClick(m_clickArea);
}
