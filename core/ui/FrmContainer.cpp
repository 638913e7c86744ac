/*
 * Draws one main module at a time as a picture with a column of slot icons and captions beside it,
 * and turns mouse and keyboard input on those labels into hover, press and release of a slot. Each
 * child label created here has the container as its event filter. Moving over an icon or caption
 * calls HoverSlot, which places the shared marker at that slot's offset. A left press and release
 * on the marker or a caption nudge it down and back up, and the release opens the slot through
 * OpenModulForm and ShowFrm. m_currentModule and m_hoveredSlot are the shared state, and
 * ShowModule must lay out a module before hovering so the icons sit where the marker is placed.
 */
#include "core/ui/FrmContainer.h"

#include "core/CommonInfo.h"
#include "core/ModuleSlots.h"
#include "core/ui/Artwork.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/SlotOpeners.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>

namespace {
constexpr int kModulePictureWidth = 150;
constexpr int kModulePictureHeight = 470;
constexpr int kIconWidth = 240;
constexpr int kIconHeight = 48;

// Draws the slot's artwork, asked for at the icon height, onto a transparent 240x48 canvas, so
// every icon label gets a pixmap of one size whatever width the artwork has; anything wider is cut
// off at the right.
QPixmap SlotPixmap(int module, int slot)
{
    QPixmap pm(kIconWidth, kIconHeight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.drawPixmap(0, 0, Artwork::SlotIcon(module, slot, kIconHeight));
    return pm;
}
} // namespace

// Right 0 passes even before anyone has logged in; otherwise a missing login, a negative right or
// one of 37 or more is refused, and rights 1..36 read the user's Rights table, where any nonzero
// entry grants.
bool CurrentUserHasRight(int right)
{
    if (right == 0)
        return true;
    const LoginInfo* info = GetCommonInfo()->LoginInfo;
    if (!info || right < 0 || right >= 37)
        return false;
    return info->Rights[right] != 0;
}

// The refusal message is shown over the owner's top-level window; an empty class name or one
// FormRegistry cannot find gives false with no message. A found window is shown, raised and
// activated without a modal run, so the call returns at once.
bool ShowWindowModeless(const QString& className, int right, QWidget* owner)
{
    if (!CurrentUserHasRight(right)) {
        Msg().Information(owner ? owner->window() : nullptr, QStringLiteral("您所在的用户组没有权限访问该模块!"));
        return false;
    }
    QWidget* w = className.isEmpty() ? nullptr : FormRegistry::Find(className);
    if (!w)
        return false;
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

bool ShowSlotWindowModeless(int slotId, QWidget* owner)
{
    const ModuleSlots::Slot& s = ModuleSlots::SlotAt(slotId);
    return ShowWindowModeless(s.window, s.right, owner);
}

// Every label is built once here and hidden; ShowModule later only fills, moves and shows them.
// Mouse tracking is on so MouseMove reaches eventFilter without a button held.
TFrmContainer::TFrmContainer(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrmContainer"));
    setMouseTracking(true);
    m_bg = new QLabel(this);
    m_bg->setObjectName(QStringLiteral("BgImg"));
    m_bg->setMouseTracking(true);
    m_bg->installEventFilter(this);

    // Ten pictures for modules 0..9; module 10 has none here and borrows icon 0 (see
    // ModulePicture).
    static const char* const pictureNames[10] = {"Image1", "Image2", "Image3", "Image4", "Image5",
                                                 "Image6", "Image7", "Image8", "Image9", "Image22"};
    for (int m = 0; m < 10; ++m) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(pictureNames[m]));
        l->setPixmap(Artwork::ModulePicture(m, kModulePictureWidth, kModulePictureHeight));
        l->resize(l->pixmap().size());
        l->setMouseTracking(true);
        l->installEventFilter(this);
        l->hide();
        m_modulePictures << l;
    }
    QFont captionFont(QStringLiteral("黑体"));
    captionFont.setPixelSize(16);
    captionFont.setBold(true);
    // One icon and one caption per slot index, named Image10 and Label1 upward; the list positions
    // are the slot indexes HoverSlot and eventFilter use.
    for (int s = 0; s < ModuleSlots::kSlotsPerModule; ++s) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Image%1").arg(10 + s));
        icon->resize(kIconWidth, kIconHeight);
        icon->setMouseTracking(true);
        icon->installEventFilter(this);
        icon->hide();
        m_icons << icon;
        auto* caption = new QLabel(this);
        caption->setObjectName(QStringLiteral("Label%1").arg(1 + s));
        caption->setFont(captionFont);
        caption->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        caption->setAttribute(Qt::WA_TranslucentBackground);
        caption->setMouseTracking(true);
        caption->installEventFilter(this);
        caption->hide();
        m_captions << caption;
    }
    m_marker = new QLabel(this);
    m_marker->setObjectName(QStringLiteral("Image21"));
    m_marker->setPixmap(Artwork::Marker(kIconWidth, kIconHeight));
    m_marker->resize(m_marker->pixmap().size());
    // The marker's size is kept for centring captions in ShowModule; it matches the icon canvas,
    // so the marker covers an icon exactly.
    m_markerWidth = m_marker->width();
    m_markerHeight = m_marker->height();
    m_marker->installEventFilter(this);
    m_marker->hide();
    // Tab reaches the functions (the mouse gives the container no focus); the marker then
    // carries a focus frame.
    setFocusPolicy(Qt::TabFocus);
    new KeyboardReach::FocusFrame(this, m_marker);
}

// For module 10 the first icon label serves as the picture, which is why ShowModule gives it slot
// 0's artwork and skips refilling it; any index outside 0..9 yields nullptr from QList::value.
QLabel* TFrmContainer::ModulePicture(int module) const
{
    if (module == 10)
        return m_icons.value(0);
    return m_modulePictures.value(module);
}

// Must run once the container has its size, since the background is painted for the current width
// and height; resizeEvent repaints it afterwards.
void TFrmContainer::Init(QStatusBar* statusBar)
{
    m_statusBar = statusBar;
    m_bg->setGeometry(0, 0, width() + 2, height());
    m_bg->setPixmap(Artwork::ContainerBackground(width() + 2, height()));
}

// Repaints the background, sends it below all other labels so it never covers icons, and lays the
// current module out again so it stays centred.
void TFrmContainer::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_bg->setGeometry(0, 0, width() + 2, height());
    m_bg->setPixmap(Artwork::ContainerBackground(width() + 2, height()));
    m_bg->lower();
    ShowModule(m_currentModule);
}

// An out-of-range module falls back to 0. The picture is centred together with the marker column:
// background 802 wide, picture 150, marker 240 and gap 2 give x = (802-150-240-2)/2 = 205, and
// icons start at 205+150+2 = 357. Each icon's y is the picture's y plus its slot offset; each
// caption is centred in a marker-sized box at its icon.
void TFrmContainer::ShowModule(int module)
{
    if (module < 0 || module >= ModuleSlots::kModuleCount)
        module = 0;
    m_currentModule = module;
    HideMarker();
    QLabel* p = ModulePicture(module);
    // The help module has no picture of its own: the icon of its first slot stands in.
    if (module == 10)
        p->setPixmap(SlotPixmap(10, 0));
    p->move((m_bg->width() - p->width() - m_markerWidth - kGap) / 2, (m_bg->height() - p->height()) / 2);
    for (QLabel* l : m_modulePictures)
        l->hide();
    p->show();
    const int count = ModuleSlots::SlotCount(module);
    // The labels are shared by all modules, so those past this module's slot count are hidden
    // first.
    for (int j = count; j < ModuleSlots::kSlotsPerModule; ++j) {
        m_icons[j]->hide();
        m_captions[j]->hide();
    }
    for (int j = 0; j < count; ++j) {
        const ModuleSlots::Slot& slot = ModuleSlots::SlotAt(ModuleSlots::SlotId(module, j));
        QLabel* icon = m_icons[j];
        QLabel* caption = m_captions[j];
        caption->setText(slot.name);
        caption->adjustSize();
        if (!(module == 10 && j == 0))
            icon->setPixmap(SlotPixmap(module, j));
        icon->move(p->x() + p->width() + kGap, p->y() + slot.offset);
        caption->move((m_markerWidth - caption->width()) / 2 + icon->x(),
                      (m_markerHeight - caption->height()) / 2 + icon->y());
        icon->show();
        caption->show();
        caption->raise();
    }
    // Only the marker's x is set here; HoverSlot gives it the y of the slot hovered.
    m_marker->move(p->x() + p->width() + kGap, m_marker->y());
}

// A slot outside the current module's count is ignored and m_hoveredSlot stays as it was. The
// caption is raised above the marker so its text stays readable.
void TFrmContainer::HoverSlot(int slot)
{
    if (slot < 0 || slot >= ModuleSlots::SlotCount(m_currentModule))
        return;
    QLabel* p = ModulePicture(m_currentModule);
    const ModuleSlots::Slot& s = ModuleSlots::SlotAt(ModuleSlots::SlotId(m_currentModule, slot));
    m_marker->move(m_marker->x(), p->y() + s.offset);
    m_marker->show();
    m_marker->raise();
    m_captions[slot]->raise();
    m_hoveredSlot = slot;
}

void TFrmContainer::HideMarker() { m_marker->hide(); }

// Starts from the hovered slot only while it is valid and the marker shows; otherwise from -step,
// so the first step lands on slot 0. Example with 5 slots: hidden marker, step -1 gives from 1 and
// target 0; visible on slot 4, step 1 gives qBound(0, 5, 4) = 4, staying on the last.
void TFrmContainer::StepSlot(int step)
{
    const int count = ModuleSlots::SlotCount(m_currentModule);
    if (count <= 0)
        return;
    const int from = m_hoveredSlot >= 0 && m_hoveredSlot < count && m_marker->isVisible() ? m_hoveredSlot : -step;
    HoverSlot(qBound(0, from + step, count - 1));
}

// Any modifier besides the keypad flag passes the key on untouched. Enter and Space ignore
// auto-repeat so a held key opens the function only once; a hidden marker is first put on slot 0
// by StepSlot(0), then press and release run as the mouse does them, the release opening the
// function.
void TFrmContainer::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QFrame::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up: StepSlot(-1); break;
    case Qt::Key_Down: StepSlot(1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (event->isAutoRepeat())
            break;
        if (!m_marker->isVisible())
            StepSlot(0);
        PressSlot();
        ReleaseSlot();
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    // Only keys handled above reach here, and they are accepted so they do not travel on to the
    // parent.
    event->accept();
}

void TFrmContainer::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    // The marker on the function chosen last (the first after a module change).
    const int count = ModuleSlots::SlotCount(m_currentModule);
    if (count > 0)
        HoverSlot(m_hoveredSlot >= 0 && m_hoveredSlot < count ? m_hoveredSlot : 0);
}

void TFrmContainer::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    // A window opened from here takes the keyboard for a while: the marker stays for the
    // return. Any other move of the keyboard leaves the functions unmarked.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        HideMarker();
}

// The one-pixel shift down of marker and caption is the pressed look; ReleaseSlot moves both back
// up, so the two calls must pair. Nothing happens before a slot has been hovered.
void TFrmContainer::PressSlot()
{
    if (m_hoveredSlot < 0)
        return;
    m_marker->move(m_marker->pos() + QPoint(0, 1));
    m_captions[m_hoveredSlot]->move(m_captions[m_hoveredSlot]->pos() + QPoint(0, 1));
}

// Status panel 6 names the function for the duration of the OpenModulForm call and is cleared
// after it returns.
void TFrmContainer::ReleaseSlot()
{
    if (m_hoveredSlot < 0)
        return;
    m_marker->move(m_marker->pos() - QPoint(0, 1));
    m_captions[m_hoveredSlot]->move(m_captions[m_hoveredSlot]->pos() - QPoint(0, 1));
    SetPanel(6, QStringLiteral("当前功能模块: ")
                    + ModuleSlots::SlotAt(ModuleSlots::SlotId(m_currentModule, m_hoveredSlot)).name);
    OpenModulForm(m_currentModule, m_hoveredSlot);
    SetPanel(6, QString());
}

// Takes the first child label of the status bar named Panel<n>, e.g. Panel6; with no status bar or
// no such label nothing changes.
void TFrmContainer::SetPanel(int panel, const QString& text)
{
    if (!m_statusBar)
        return;
    const auto labels = m_statusBar->findChildren<QLabel*>(QStringLiteral("Panel%1").arg(panel));
    if (!labels.isEmpty())
        labels.first()->setText(text);
}

// Whether or not the window opened, panel 5 is set to the current main module's name and panel 6
// cleared.
void TFrmContainer::OpenModulForm(int module, int slot)
{
    const int right = ModuleSlots::SlotAt(ModuleSlots::SlotId(module, slot)).right;
    if (CurrentUserHasRight(right))
        ShowFrm(module, slot);
    else
        Msg().Information(window(), QStringLiteral("您所在的用户组没有权限访问该模块!"));
    SetPanel(5, QStringLiteral("当前主模块: ") + ModuleSlots::ModuleName(m_currentModule));
    SetPanel(6, QString());
}

// A bad module or slot, an empty window name or a window not registered ends quietly. A registered
// opener for the slot id takes precedence and receives the window; otherwise only a QDialog is
// shown, modally, and any other widget is not shown.
void TFrmContainer::ShowFrm(int module, int slot)
{
    if (module < 0 || module >= ModuleSlots::kModuleCount || slot < 0 || slot >= ModuleSlots::SlotCount(module))
        return;
    const int id = ModuleSlots::SlotId(module, slot);
    const ModuleSlots::Slot& s = ModuleSlots::SlotAt(id);
    if (s.window.isEmpty())
        return;
    QWidget* w = FormRegistry::Find(s.window);
    if (!w)
        return; // the window of this function is not part of this build
    if (const SlotOpeners::Opener* opener = SlotOpeners::Find(id)) {
        (*opener)(w);
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(w))
        RunModal(dialog);
}

// Only label events are handled. A move over icon or caption i hovers slot i; a move over the
// background or a module picture hides the marker. Left press and release are consumed only on the
// marker or a caption: a hovered icon lies under the raised marker at the same spot, so clicks
// there reach the marker.
bool TFrmContainer::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return QFrame::eventFilter(watched, event);
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseMove) {
        int icon = m_icons.indexOf(label);
        if (icon < 0)
            icon = m_captions.indexOf(label);
        if (icon >= 0)
            HoverSlot(icon);
        else if (label == m_bg || m_modulePictures.contains(label))
            HideMarker();
    } else if (t == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (label == m_marker || m_captions.contains(label)) {
            PressSlot();
            return true;
        }
    } else if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (label == m_marker || m_captions.contains(label)) {
            ReleaseSlot();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
