/*
 * Builds the category-download window: a header with three greyed, click-through tool pictures and
 * a working close picture, a hint, an address row, and a four-pane splitter. The panes hold the
 * product tree, a host for a page view, a checkable category tree over m_categories and a
 * read-only information memo. The page view is made only on the first FormShow, which also
 * refreshes the product tree on every showing. The check-state methods forward to the category
 * model, which observes m_categories until the destructor detaches it.
 */
#include "products/ui/PdtDownLoadFrm.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/PageViewSlot.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/PdtTreeModel.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeView>

#include <tuple>

namespace {
// A toolbar picture drawn grey, for a picture that has nothing to do.
QPixmap Greyed(const QPixmap& pm)
{
    // ARGB32 lets each scan line be read as QRgb values, and it keeps the alpha channel of the
    // original picture.
    QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The grey value is blended halfway to white, so the picture looks faded: a black
            // pixel (grey 0) becomes 127 and a white pixel stays 255.
            const int g = (qGray(line[x]) + 255) / 2;
            // Alpha is kept, so transparent edges stay transparent in the grey copy.
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(img);
}
} // namespace

TPdtDownLoadFrm::TPdtDownLoadFrm(QWidget* parent)
    : FrmBase(QStringLiteral("PdtDownLoadFrm"), QStringLiteral("商品类别信息下载"), parent)
{
    AddHeader(QStringLiteral("Panel4"));
    // The download has no steps, so these pictures stand for nothing yet: drawn grey, and
    // the mouse passes through them.
    for (const auto& [name, image, tip] : {std::tuple{"Image3", "refresh", "下载"}, std::tuple{"Image4", "save", "保存"},
                                           std::tuple{"Image2", "setting", "设置"}}) {
        // The empty last argument gives the picture no click action; its pixmap is then swapped
        // for a grey copy.
        QLabel* picture = AddToolPicture(QString::fromLatin1(name), QString::fromLatin1(image), QString::fromUtf8(tip), {});
        picture->setPixmap(Greyed(picture->pixmap()));
        picture->setCursor(Qt::ArrowCursor);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    AddToolPicture(QStringLiteral("Image1"), QStringLiteral("close"), QStringLiteral("关闭"), [this] { close(); });
    Hint = new QLabel(QStringLiteral("提示1：下载地址一般为店铺在淘宝上的首页地址，或者店铺中任何一个列有宝贝分类的页面地址，"
                                     "可在系统设置的下载设置中设置。"),
                      this);
    Hint->setObjectName(QStringLiteral("Hint"));
    Hint->setWordWrap(true);
    Hint->setContentsMargins(8, 4, 8, 4);
    Outer()->addWidget(Hint);

    auto* addressRow = new QHBoxLayout;
    addressRow->setContentsMargins(8, 4, 8, 4);
    Label1 = new QLabel(QStringLiteral("网址:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    addressRow->addWidget(Label1);
    addressRow->addWidget(Edit1, 1);
    Outer()->addLayout(addressRow);

    auto* split = new QSplitter(Qt::Horizontal, this);
    PdtTreeFrm = new TPdtTreeFrm(split);
    PdtTreeFrm->setObjectName(QStringLiteral("PdtTreeFrm"));
    PdtTreeFrm->Init(false);
    split->addWidget(PdtTreeFrm);

    auto* page = new QWidget(split);
    page->setObjectName(QStringLiteral("WebBrowser1"));
    page->setMinimumWidth(240);
    m_pageArea = new QVBoxLayout(page);
    m_pageArea->setContentsMargins(0, 0, 0, 0);
    split->addWidget(page);

    TreeView1 = new QTreeView(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->header()->hide();
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model shows m_categories with check boxes and with the common tree images as icons; the
    // destructor detaches it from m_categories.
    m_categoryModel = new PdtTreeModel(this);
    QList<QIcon> icons;
    for (const QImage& img : GetCommonInfo()->TreeImages)
        icons << QIcon(QPixmap::fromImage(img));
    m_categoryModel->SetImages(icons);
    m_categoryModel->SetCheckable(true);
    m_categoryModel->SetView(&m_categories);
    TreeView1->setModel(m_categoryModel);
    split->addWidget(TreeView1);

    Panel1 = new QWidget(split);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* info = new QVBoxLayout(Panel1);
    info->setContentsMargins(0, 0, 0, 0);
    auto* infoCaption = new QLabel(QStringLiteral("信息栏"), Panel1);
    infoCaption->setAlignment(Qt::AlignCenter);
    info->addWidget(infoCaption);
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    info->addWidget(Memo1, 1);
    split->addWidget(Panel1);

    split->setChildrenCollapsible(false);
    // Only the page host, pane 1, takes extra width when the window grows.
    split->setStretchFactor(1, 1);
    // These are the starting widths of the four panes, in the order they were added.
    split->setSizes({220, 420, 180, 180});
    Outer()->addWidget(split, 1);
    PageViews::PrepareHost(this); // the page view comes after the window is on screen
    resize(1000, 680);
}

TPdtDownLoadFrm::~TPdtDownLoadFrm()
{
    // The model observes the categories; it must let go before they are dropped.
    m_categoryModel->SetView(nullptr);
}

void TPdtDownLoadFrm::FormShow()
{
    PdtTreeFrm->Refresh();
    // The flag is set before the view is made, so the view is tried only once even when CreateInto
    // gives no view.
    if (!m_pageMade) {
        // The view is made for the page a download would show; no address is given to it.
        m_pageMade = true;
        m_view = PageViews::CreateInto(m_pageArea, this);
    }
}

// A null node reads as unchecked.
bool TPdtDownLoadFrm::IsNodeChecked(const PdtTreeNode* node) const { return node && node->Checked; }

// Only this node changes; SetSubtreeChecked below also sets every node beneath it.
void TPdtDownLoadFrm::SetNodeChecked(PdtTreeNode* node, bool checked) { m_categoryModel->SetNodeChecked(node, checked); }

void TPdtDownLoadFrm::SetSubtreeChecked(PdtTreeNode* node, bool checked) { m_categoryModel->SetChecked(node, checked); }
