/*
 * Builds the product launcher: a fixed-size picture area with a background, the module picture, a
 * slot icon with a hidden marker and caption over it, and a row of three buttons below. Mouse
 * events on the pictures reach eventFilter. It shows the marker while the pointer moves over the
 * icon and hides it over the background. While the left button is held on the marker or the
 * caption, both sit one pixel lower. Every button of this launcher and of TPdtStockFuncsFrm opens
 * a container slot window through ShowSlotWindowModeless.
 */
#include "products/ui/PdtFuncsFrm.h"

#include "core/ModuleSlots.h"
#include "core/ui/Artwork.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/kit/HandlerGuard.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kPictureWidth = 150;
constexpr int kPictureHeight = 470;
constexpr int kIconWidth = 240;
constexpr int kIconHeight = 48;
constexpr int kGap = 2;
// Worked: 150 + 2 + 240 + 40 = 432 pixels wide and 470 + 20 = 490 high, which holds the picture,
// the gap and the icon with a margin.
constexpr int kAreaWidth = kPictureWidth + kGap + kIconWidth + 40;
constexpr int kAreaHeight = kPictureHeight + 20;

// Each picture label takes its pixmap's size and has mouse tracking on, so move events arrive even
// with no button held; the hover marker depends on this.
QLabel* Picture(QWidget* parent, const char* name, const QPixmap& pm)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setPixmap(pm);
    l->resize(pm.size());
    l->setMouseTracking(true);
    return l;
}
} // namespace

TPdtFuncsFrm::TPdtFuncsFrm(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PdtFuncsFrm"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("PictureArea"));
    area->setFixedSize(kAreaWidth, kAreaHeight);
    outer->addWidget(area);

    Image1 = Picture(area, "Image1", Artwork::ContainerBackground(kAreaWidth, kAreaHeight));
    Image2 = Picture(area, "Image2", Artwork::ModulePicture(0, kPictureWidth, kPictureHeight));
    // Centred vertically: (490 - 470) / 2 = 10, so the module picture sits at (20, 10).
    Image2->move(20, (kAreaHeight - kPictureHeight) / 2);
    // The icon is drawn onto a transparent strip as wide as the marker, so the two line up when
    // laid at the same spot.
    QPixmap icon(kIconWidth, kIconHeight);
    icon.fill(Qt::transparent);
    {
        // The painter lives in its own block so it has finished with the pixmap before Picture
        // copies it.
        QPainter p(&icon);
        p.drawPixmap(0, 0, Artwork::SlotIcon(0, 0, kIconHeight));
    }
    // The icon starts kGap pixels right of the module picture, and its height follows the offset
    // of slot (0, 0) below the picture's top.
    const int iconX = Image2->x() + Image2->width() + kGap;
    const int iconY = Image2->y() + ModuleSlots::SlotAt(ModuleSlots::SlotId(0, 0)).offset;
    Image3 = Picture(area, "Image3", icon);
    Image3->move(iconX, iconY);
    // The marker covers the icon exactly and stays hidden until the pointer moves over the icon.
    Image4 = Picture(area, "Image4", Artwork::Marker(kIconWidth, kIconHeight));
    Image4->move(iconX, iconY);
    Image4->hide();

    Label2 = new QLabel(QStringLiteral("商品树管理"), area);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(19);
    Label2->setFont(font);
    Label2->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Label2->setAttribute(Qt::WA_TranslucentBackground);
    Label2->setMouseTracking(true);
    Label2->adjustSize();
    // Centres the caption on the icon, using the size adjustSize just gave it.
    Label2->move(iconX + (kIconWidth - Label2->width()) / 2, iconY + (kIconHeight - Label2->height()) / 2);
    Label2->raise();
    // Image2 gets no filter, so moving over the module picture neither shows nor hides the marker.
    for (QLabel* l : {Image1, Image3, Image4, Label2})
        l->installEventFilter(this);

    auto* row = new QHBoxLayout;
    row->addStretch();
    const auto button = [this, row](const char* name, void (TPdtFuncsFrm::*handler)()) {
        auto* b = new QPushButton(QString::fromLatin1(name), this);
        b->setObjectName(QString::fromLatin1(name));
        // Each button calls its handler through the member pointer, wrapped by Guarded.
        connect(b, &QPushButton::clicked, this, Guarded(this, [this, handler] { (this->*handler)(); }));
        row->addWidget(b);
        return b;
    };
    Button4 = button("Button4", &TPdtFuncsFrm::Button4Click);
    Button5 = button("Button5", &TPdtFuncsFrm::Button5Click);
    Button6 = button("Button6", &TPdtFuncsFrm::Button6Click);
    row->addStretch();
    outer->addLayout(row);
}

// Column 0 of the slots: (0, 0), (0, 1) and (0, 2) open the three windows named in the header.
void TPdtFuncsFrm::Button4Click() { ShowSlotWindowModeless(ModuleSlots::SlotId(0, 0), this); }
void TPdtFuncsFrm::Button5Click() { ShowSlotWindowModeless(ModuleSlots::SlotId(0, 1), this); }
void TPdtFuncsFrm::Button6Click() { ShowSlotWindowModeless(ModuleSlots::SlotId(0, 2), this); }

void TPdtFuncsFrm::Image3MouseMove()
{
    Image4->show();
    // Showing the marker could cover the caption, so the caption is raised again on top.
    Label2->raise();
}

void TPdtFuncsFrm::Image1MouseMove()
{
    Image4->hide();
}

void TPdtFuncsFrm::MarkerMouseDown()
{
    // The flag keeps a repeated press from shifting twice, and keeps a release without a press
    // from shifting up.
    if (m_pressed)
        return;
    m_pressed = true;
    Image4->move(Image4->pos() + QPoint(0, 1));
    Label2->move(Label2->pos() + QPoint(0, 1));
}

void TPdtFuncsFrm::MarkerMouseUp()
{
    if (!m_pressed)
        return;
    m_pressed = false;
    Image4->move(Image4->pos() - QPoint(0, 1));
    Label2->move(Label2->pos() - QPoint(0, 1));
}

bool TPdtFuncsFrm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    // Only left-button presses and releases count; the cast is made only after the type check has
    // shown a mouse event.
    const bool left = (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease)
                      && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (t == QEvent::MouseMove) {
        if (watched == Image3)
            Image3MouseMove();
        else if (watched == Image1)
            Image1MouseMove();
    } else if (left && (watched == Image4 || watched == Label2)) {
        if (t == QEvent::MouseButtonPress)
            MarkerMouseDown();
        else
            MarkerMouseUp();
        // Left clicks on the marker or the caption are consumed here; move events still go on to
        // the base filter.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

TPdtStockFuncsFrm::TPdtStockFuncsFrm(QWidget* parent)
    : FrmBase(QStringLiteral("PdtStockFuncsFrm"), QStringLiteral("PdtStockFuncsFrm"), parent)
{
    // The stock launcher is fixed at 447 by 202, with its button row centred vertically between
    // two stretches.
    setFixedSize(447, 202);
    QVBoxLayout* outer = PaddedOuter();
    outer->addStretch();
    QHBoxLayout* row = AddButtonRow(outer);
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("库存查询"), [this] { Button1Click(); }, 120, 40);
    Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("库存损耗"), [this] { Button2Click(); }, 120, 40);
    outer->addStretch();
}

// Column 3 of the slots: (3, 0) is the stock list and (3, 1) the loss entry.
void TPdtStockFuncsFrm::Button1Click() { ShowSlotWindowModeless(ModuleSlots::SlotId(3, 0), this); }
void TPdtStockFuncsFrm::Button2Click() { ShowSlotWindowModeless(ModuleSlots::SlotId(3, 1), this); }
