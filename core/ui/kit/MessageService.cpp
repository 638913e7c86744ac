#include "core/ui/kit/MessageService.h"

#include "core/ui/kit/ScreenFit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace {
MessageService g_default;
MessageService* g_current = nullptr;
int g_guardedDepth = 0; // boxes shown by ShowMessageGuarded that are still up (nested ones count)

QString TitleOr(const QString& title, const QString& fallback) { return title.isEmpty() ? fallback : title; }

// The window a box opens over, as the user sees it: its parent's window; where that is not
// shown (a window whose opening failed before it showed, as an order editor whose new
// order could not be started), the nearest shown window it belongs to, else the active
// window. Without a parent, none.
QWidget* ShownOwner(QWidget* parent)
{
    if (!parent)
        return nullptr;
    for (QWidget* w = parent->window(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w->isVisible())
            return w;
    QWidget* active = QApplication::activeWindow();
    return active ? active : parent;
}

QMessageBox::Icon IconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        break;
    }
    return QMessageBox::Information;
}

// What the window manager's frame takes around a dialog: room for a title bar and borders,
// or the frame of the parent's window where that is wider (a dialog's frame may be a few
// pixels wider than its parent's).
QMargins FrameAllowance(QWidget* parent)
{
    QMargins m(8, 40, 8, 8);
    if (parent)
        if (const QWindow* handle = parent->window()->windowHandle()) {
            const QMargins p = handle->frameMargins();
            m = QMargins(qMax(m.left(), p.left()), qMax(m.top(), p.top()), qMax(m.right(), p.right()),
                         qMax(m.bottom(), p.bottom()));
        }
    return m;
}

// The inside of a window whose frame, `frame` wide, fits the available area of the
// parent's screen.
QRect MessageArea(QWidget* parent, const QMargins& frame)
{
    const QRect available = AvailableArea(parent);
    return available.isEmpty() ? QRect() : InsideOfArea(available, frame);
}

// A message too long for a message box: the text scrolls between the icon and the button.
class LongMessageDlg : public QDialog {
public:
    // `area`: where the inside of the dialog may go; `frame`: the frame around it.
    LongMessageDlg(QWidget* parent, MessageKind kind, const QString& title, const QString& text, const QRect& area,
                   const QMargins& frame)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("LongMessageDlg"));
        setWindowTitle(title);
        auto* outer = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel;
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        // The icon a message box of the kind shows, at its size.
        const QStyle::StandardPixmap pixmap = kind == MessageKind::Error     ? QStyle::SP_MessageBoxCritical
                                              : kind == MessageKind::Warning ? QStyle::SP_MessageBoxWarning
                                                                             : QStyle::SP_MessageBoxInformation;
        icon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(side, side));
        icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        row->addWidget(icon);
        m_text = new QPlainTextEdit;
        m_text->setObjectName(QStringLiteral("MessageText"));
        m_text->setReadOnly(true);
        m_text->setTabChangesFocus(true);
        m_text->setPlainText(text);
        m_text->setFrameShape(QFrame::NoFrame);
        QPalette palette = m_text->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        m_text->setPalette(palette);
        m_text->installEventFilter(this); // Enter closes the box from the text too
        row->addWidget(m_text, 1);
        outer->addLayout(row, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
        m_ok = buttons->button(QDialogButtonBox::Ok);
        m_ok->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        outer->addWidget(buttons);

        // As wide as a reading line allows, as tall as the text needs, inside the area;
        // placed over the parent as far as the area lets it.
        const QFontMetrics fm(m_text->font());
        const int width = qMin(area.width(), qMax(560, fm.averageCharWidth() * 90));
        const int lineWidth = width - side - 80;
        const QRect textRect = fm.boundingRect(QRect(0, 0, qMax(lineWidth, 100), 1 << 20), Qt::TextWordWrap, text);
        const int height = qMin(area.height(), textRect.height() + 2 * fm.height() + buttons->sizeHint().height() + 40);
        resize(width, height);
        const QPoint centre = parent ? parent->window()->geometry().center() : area.center();
        QRect placed(QPoint(0, 0), QSize(width, height));
        placed.moveCenter(centre);
        placed.moveLeft(qBound(area.left(), placed.left(), area.right() - width + 1));
        placed.moveTop(qBound(area.top(), placed.top(), area.bottom() - height + 1));
        move(placed.topLeft() - QPoint(frame.left(), frame.top())); // a window is moved by its frame
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        m_ok->setFocus(); // Enter closes the box, as a message box's does
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_text && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_ok->click();
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
};

// The height a message box's text takes, wrapped as a box wraps a long text.
int BoxTextHeight(const QMessageBox& box, const QString& text, int width)
{
    const QFontMetrics fm(box.font());
    return fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
}

void RunBox(QWidget* parent, MessageKind kind, const QString& title, const QString& text)
{
    const std::unique_ptr<QDialog> box = MakeMessageBox(parent, kind, title, text);
    box->exec();
}
} // namespace

std::unique_ptr<QDialog> MakeMessageBox(QWidget* parent, MessageKind kind, const QString& title, const QString& text)
{
    parent = ShownOwner(parent);
    auto box = std::make_unique<QMessageBox>(IconOf(kind), title, text, QMessageBox::Ok, parent);
    KeepInAvailableArea(box.get());
    const QMargins frame = FrameAllowance(parent);
    const QRect area = MessageArea(parent, frame);
    if (area.isEmpty())
        return box;
    // A message box is at most half the screen wide and 500 pixels (wider only for a text
    // that cannot wrap); its text wraps inside that beside the icon. What is not text is
    // its margins and button.
    const int wrap = qMax(200, qMin((area.width() + frame.left() + frame.right()) / 2, 500) - 100);
    const QFontMetrics fm(box->font());
    const int chrome = 5 * fm.height() + 60;
    if (BoxTextHeight(*box, text, wrap) + chrome <= area.height())
        return box;
    auto dialog = std::make_unique<LongMessageDlg>(parent, kind, title, text, area, frame);
    KeepInAvailableArea(dialog.get());
    return dialog;
}

void MessageService::Information(QWidget* parent, const QString& text, const QString& title)
{
    RunBox(parent, MessageKind::Information, TitleOr(title, QStringLiteral("提示")), text);
}

void MessageService::Warning(QWidget* parent, const QString& text, const QString& title)
{
    RunBox(parent, MessageKind::Warning, TitleOr(title, QStringLiteral("警告")), text);
}

void MessageService::Error(QWidget* parent, const QString& text, const QString& title)
{
    RunBox(parent, MessageKind::Error, TitleOr(title, QStringLiteral("错误")), text);
}

MessageService::Answer MessageService::YesNo(QWidget* parent, const QString& text, const QString& title)
{
    const auto r = QMessageBox::question(ShownOwner(parent), TitleOr(title, QStringLiteral("确认")), text,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return r == QMessageBox::Yes ? Yes : No;
}

MessageService::Answer MessageService::YesNoCancel(QWidget* parent, const QString& text, const QString& title)
{
    const auto r = QMessageBox::question(ShownOwner(parent), TitleOr(title, QStringLiteral("确认")), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                         QMessageBox::Cancel);
    if (r == QMessageBox::Yes)
        return Yes;
    if (r == QMessageBox::No)
        return No;
    return Cancel;
}

void MessageService::ShowMessageGuarded(QWidget* parent, const QString& text, const QString& title)
{
    struct Up {
        Up() { ++g_guardedDepth; }
        ~Up() { --g_guardedDepth; }
    } up;
    Information(parent, text, title);
}

int ModalMessageFlag() { return g_guardedDepth > 0 ? 1 : 0; }

MessageService& Msg() { return g_current ? *g_current : g_default; }
void SetMessageService(MessageService* service) { g_current = service; }
