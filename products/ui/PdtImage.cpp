/*
 * Reads one picture file at a time into m_image and draws it through PictureBox, a widget inside a
 * scroll area whose size is the natural size times the zoom percentage. ShowFileList stores the
 * list and folder, loads the selected file and runs the dialog modally. Previous and next move the
 * list's current row and reload. Each load returns to 100 %, shows either the picture or the error
 * message, and fills status panels 0 to 3. FitFrame then centres the scroll area in the fixed
 * area, and the zoom buttons move m_zoom along kZoomSteps before ApplyZoom resizes the picture
 * widget.
 */
#include "products/ui/PdtImage.h"

#include "core/ui/kit/ModalRunner.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Draws the viewer's picture stretched to the widget's size. Only the exposed part is
// painted, so a picture zoomed far in never needs a scaled copy of its own.
class PictureBox : public QWidget {
public:
    PictureBox(const TPdtImage* viewer, QWidget* parent) : QWidget(parent), m_viewer(viewer) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The image is read from the viewer at each paint, so a new picture appears as soon as
        // update is called.
        const QImage& img = m_viewer->Picture();
        if (img.isNull())
            return;
        QPainter p(this);
        p.setClipRegion(event->region());
        // Smoothing is used only up to four times enlargement: a 1000-pixel-wide picture at 500 %
        // is 5000 wide, which is over 4000, so it is drawn with plain pixels.
        p.setRenderHint(QPainter::SmoothPixmapTransform, width() <= img.width() * 4);
        p.drawImage(rect(), img);
    }

private:
    const TPdtImage* m_viewer;
};

} // namespace

TPdtImage::TPdtImage(QWidget* parent) : FrmBase(QStringLiteral("PdtImage"), QStringLiteral("商品图片查看"), parent)
{
    AddHeader(QStringLiteral("Panel1"));
    AddToolPicture(QStringLiteral("Image2"), QStringLiteral("previous"), QStringLiteral("上一张"),
                   [this] { PreviousClick(); });
    AddToolPicture(QStringLiteral("Image3"), QStringLiteral("next"), QStringLiteral("下一张"), [this] { NextClick(); });
    AddToolPicture(QStringLiteral("Image5"), QStringLiteral("zoomin"), QStringLiteral("放大"),
                   [this] { ZoomInClick(); });
    AddToolPicture(QStringLiteral("Image6"), QStringLiteral("zoomout"), QStringLiteral("缩小"),
                   [this] { ZoomOutClick(); });
    AddToolPicture(QStringLiteral("Image7"), QStringLiteral("zoom100"), QStringLiteral("原始大小"),
                   [this] { NormalZoomClick(); });
    AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { close(); });

    Area = new QWidget(this);
    Area->setObjectName(QStringLiteral("Area"));
    Area->setFixedSize(kAreaWidth, kAreaHeight);
    ScrollBox1 = new QScrollArea(Area);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The scroll area keeps the picture widget at its own size and scrolls when that is larger
    // than the frame.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    // The box is made without a parent; setWidget makes the scroll area its owner.
    Image1 = new PictureBox(this, nullptr);
    Image1->setObjectName(QStringLiteral("Image1"));
    ScrollBox1->setWidget(Image1);
    // The message covers the whole area and takes the scroll area's place when a file cannot be
    // read.
    Message = new QLabel(QStringLiteral("无法读取此图片文件!"), Area);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setAlignment(Qt::AlignCenter);
    Message->setGeometry(0, 0, kAreaWidth, kAreaHeight);
    Message->hide();
    Outer()->addWidget(Area);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Seven panels, addressed 0 to 6 by StatusText and SetStatus in this order.
    const int widths[] = {50, 200, 150, 100, 50, 50, 50};
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(StatusBar1);
        l->setObjectName(QStringLiteral("Panel%1").arg(i));
        l->setFixedWidth(widths[i]);
        StatusBar1->addWidget(l);
        m_panels << l;
    }
    Outer()->addWidget(StatusBar1);
    // With a fixed-size constraint the window follows the layout's size hint and cannot be resized
    // by hand.
    Outer()->setSizeConstraint(QLayout::SetFixedSize);
    FitFrame();
}

QString TPdtImage::StatusText(int panel) const
{
    // An index outside 0 to 6 gives an empty string rather than failing.
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void TPdtImage::SetStatus(int panel, const QString& text)
{
    if (panel >= 0 && panel < m_panels.size())
        m_panels[panel]->setText(text);
}

void TPdtImage::ShowFileList(QListWidget* list, const QString& folder)
{
    // Without a list or a selected item, the viewer is neither loaded nor shown.
    if (!list || !list->currentItem())
        return;
    m_list = list;
    m_folder = folder;
    LoadSelected();
    RunModal(this);
}

void TPdtImage::LoadSelected()
{
    if (m_list && m_list->currentItem())
        LoadPicture(m_folder + QLatin1Char('/') + m_list->currentItem()->text());
}

void TPdtImage::LoadPicture(const QString& fileName)
{
    QImageReader reader(fileName);
    QImage img;
    // A failed read leaves a null image, which the lines below treat as "cannot read".
    if (!reader.read(&img))
        img = QImage();
    m_image = img;
    m_natural = img.size();
    m_zoom = kNormalZoom;
    Message->setVisible(img.isNull());
    ScrollBox1->setVisible(!img.isNull());
    Image1->resize(img.isNull() ? QSize(0, 0) : m_natural);
    Image1->update();
    // The position is one-based: row 2 of a 10-item list shows "3/10".
    SetStatus(0, m_list ? QStringLiteral("%1/%2").arg(m_list->currentRow() + 1).arg(m_list->count()) : QString());
    SetStatus(1, QFileInfo(fileName).fileName());
    SetStatus(2, img.isNull() ? QString() : QStringLiteral("%1x%2").arg(m_natural.width()).arg(m_natural.height()));
    FitFrame();
}

void TPdtImage::FitFrame()
{
    // Worked: a 400 by 300 picture gives a 420 by 320 frame at ((850 - 420) / 2, (600 - 320) / 2)
    // = (215, 140); larger pictures are held to 850 by 600 and scroll.
    const int w = qMin(Image1->width() + 20, kAreaWidth);
    const int h = qMin(Image1->height() + 20, kAreaHeight);
    ScrollBox1->setGeometry((kAreaWidth - w) / 2, (kAreaHeight - h) / 2, w, h);
    SetStatus(3, QString::number(ZoomPercent()) + QLatin1Char('%'));
}

void TPdtImage::ApplyZoom()
{
    if (m_image.isNull())
        return;
    // Computed in 64 bits so that 5000 times a large width cannot overflow int before the divide
    // by 100.
    const qint64 step = ZoomPercent();
    Image1->resize(int(step * m_natural.width() / 100), int(step * m_natural.height() / 100));
    Image1->update();
    FitFrame();
}

void TPdtImage::PreviousClick()
{
    if (!m_list)
        return;
    // At the first row the row stays put and the same file is reloaded, which also resets its
    // zoom.
    if (m_list->currentRow() > 0)
        m_list->setCurrentRow(m_list->currentRow() - 1);
    LoadSelected();
}

void TPdtImage::NextClick()
{
    if (!m_list)
        return;
    // At the last row the row stays put; there is no wrap to the first file.
    if (m_list->currentRow() < m_list->count() - 1)
        m_list->setCurrentRow(m_list->currentRow() + 1);
    LoadSelected();
}

void TPdtImage::ZoomInClick()
{
    if (m_image.isNull())
        return;
    // Clamped at index 16, which is 5000 %.
    m_zoom = qMin(m_zoom + 1, int(kZoomSteps.size()) - 1);
    ApplyZoom();
}

void TPdtImage::ZoomOutClick()
{
    if (m_image.isNull())
        return;
    // Clamped at index 0, which is 5 %.
    m_zoom = qMax(m_zoom - 1, 0);
    ApplyZoom();
}

void TPdtImage::NormalZoomClick()
{
    if (m_image.isNull())
        return;
    m_zoom = kNormalZoom;
    ApplyZoom();
}
