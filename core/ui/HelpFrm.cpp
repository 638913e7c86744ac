/*
 * Shows help: a fixed list of topics, each a caption with children, fills a tree, and choosing a
 * node loads its topic text from a resource file and shows it under the node's title. A node's
 * topic index is its position in m_nodes, which holds each caption followed by its children in the
 * order TopicCaptions yields, so node n reads the file numbered n. Clicks and current-item changes
 * both go through TreeView1Click, and ShowTopic selects a node by index from outside.
 */
#include "core/ui/HelpFrm.h"

#include "core/ui/Artwork.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/Pictures.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QStringList U(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}
// Gives each topic row the height its title needs when wrapped to the tree's width, so a
// long title shows whole on two lines instead of being cut off. The width is reckoned as
// if the vertical scroll bar were shown, so a row never comes out too low for its text.
class WrappedTitleDelegate : public QStyledItemDelegate {
public:
    explicit WrappedTitleDelegate(QTreeView* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    // depth counts indentation levels: one for the root decoration when shown plus one per
    // ancestor. Example, with no frame, a 16-pixel scroll bar and 20-pixel indentation: a child of
    // a root node in the 185-wide tree gets 185-0-16-2*20 = 129 pixels. A one-pixel-high rect with
    // WrapText lets the style work out the wrapped height; the floor of 1 keeps the rect valid
    // when the tree is narrower than its decorations.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        int depth = m_tree->rootIsDecorated() ? 1 : 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++depth;
        const int scrollBar = m_tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tree);
        const int width = m_tree->width() - 2 * m_tree->frameWidth() - scrollBar - depth * m_tree->indentation();
        opt.rect = QRect(0, 0, std::max(width, 1), 1);
        opt.features |= QStyleOptionViewItem::WrapText;
        const QWidget* w = opt.widget ? opt.widget : m_tree;
        return w->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), w);
    }

private:
    QTreeView* m_tree;
};
} // namespace

// Built once on the first call and shared afterwards. The order here fixes every topic index, so
// inserting or reordering entries changes which help file each node reads.
const QList<THelpFrm::Topic>& THelpFrm::Topics()
{
    static const QList<Topic> topics = [] {
        QList<Topic> t;
        auto add = [&t](const char* caption, QStringList children) { t << Topic{QString::fromUtf8(caption), children}; };
        add("软件特点", {});
        add("商品管理", U({"商品树和规格管理", "商品图片管理", "淘宝店铺宝贝类别及名称同步"}));
        add("采购管理", U({"采购订单构成", "采购订单计算规则", "采购订单状态说明", "各采购订单状态下库存变化情况",
                           "各采购订单状态下交易款项变化情况", "采购订单管理中心界面操作", "新增采购订单", "修改采购订单",
                           "删除采购订单", "订单详情查看", "订单状态修改", "采购订单退货", "付应付款", "批量操作",
                           "供应商帐务往来", "仓库管理"}));
        add("销售管理", U({"销售订单构成", "销售订单计算规则", "销售订单状态说明", "各销售订单状态下库存变化情况",
                           "各销售情况下交易款项变化情况", "销售订单管理中心界面操作", "新增销售订单", "修改销售订单",
                           "删除销售订单", "订单详情查看", "销售订单状态修改", "销售商品整单退货", "销售商品退换货",
                           "收应收款", "批量操作", "商品POS机销售", "客户帐务往来", "下载订单管理以及同步"}));
        add("库存管理", U({"现库存查询", "库存损耗", "库存损耗查询", "库存转入", "库存转入查询", "库存转出", "库存转出查询",
                           "库存调拨", "库存调拨查询"}));
        add("财务管理", U({"其他支出数据录入", "其他收入数据录入", "财务查询"}));
        add("客户管理", U({"客户信息维护", "客户邮件群发", "客户帐务往来"}));
        add("供应商管理", U({"供应商信息维护", "供应商邮件群发", "供应商帐务往来"}));
        add("客服管理", U({"客服信息维护", "客服考勤管理", "客服业绩查询"}));
        add("统计报表", U({"统计分布图表", "财务报表"}));
        add("系统设置", U({"系统管理员设置", "客服权限设置", "权限组设置", "邮件发送设置", "客服提成设置", "工作时间设置",
                           "数据库设置", "店铺设置"}));
        add("快速开始使用本系统", U({"基本信息设置", "商品及规格定义", "库存初始化", "日常操作"}));
        return t;
    }();
    return topics;
}

// Flattens each caption followed by its children, matching the order of m_nodes and so the topic
// indexes.
QStringList THelpFrm::TopicCaptions()
{
    QStringList out;
    for (const Topic& t : Topics()) {
        out << t.Caption;
        out << t.Children;
    }
    return out;
}

// The index is zero-padded to two digits, e.g. 7 reads ":/help/07.txt"; a file that cannot be
// opened gives empty text. A leading '#' line is dropped, and a file holding only that line with
// no newline gives empty text.
QString THelpFrm::TopicText(int index)
{
    EnsurePictureResources();
    QFile f(QStringLiteral(":/help/%1.txt").arg(index, 2, 10, QLatin1Char('0')));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString text = QString::fromUtf8(f.readAll());
    // The first line names the topic (for whoever edits the files); the text follows.
    if (text.startsWith(QLatin1Char('#'))) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'));
        text = nl < 0 ? QString() : text.mid(nl + 1);
    }
    return text.trimmed();
}

// The tree is 185 wide with word wrap and no horizontal scroll bar, so long titles wrap through
// the delegate instead of scrolling sideways; the text label is a fixed 340 wide, plain text and
// selectable.
THelpFrm::THelpFrm(QWidget* parent) : FrmBase(QStringLiteral("HelpFrm"), QStringLiteral("帮助"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(556, 567);
    QVBoxLayout* outer = Outer();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(40);
    SetHeaderColor(Panel1);
    auto* header = new QHBoxLayout(Panel1);
    header->setContentsMargins(12, 0, 8, 0);
    auto* title = new QLabel(QStringLiteral("Brisa电商进销存软件帮助"), Panel1);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPixelSize(16);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: white;"));
    header->addWidget(title);
    header->addStretch();
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Artwork::LoginPicture(32));
    header->addWidget(Image1);
    outer->addWidget(Panel1);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedSize(185, 8);
    Panel2->setAutoFillBackground(true);
    QPalette white = Panel2->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel2->setPalette(white);
    left->addWidget(Panel2);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setFixedWidth(185);
    TreeView1->setFrameShape(QFrame::NoFrame);
    TreeView1->header()->hide();
    TreeView1->setWordWrap(true);
    TreeView1->setTextElideMode(Qt::ElideNone);
    TreeView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TreeView1->setItemDelegate(new WrappedTitleDelegate(TreeView1));
    left->addWidget(TreeView1, 1);
    body->addLayout(left);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    Panel3 = new QLabel(page);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    QFont hf = Panel3->font();
    hf.setBold(true);
    hf.setPixelSize(16);
    Panel3->setFont(hf);
    Panel3->setStyleSheet(QStringLiteral("color: maroon;"));
    pageLayout->addWidget(Panel3);
    Label1 = new QLabel(page);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setFixedWidth(340);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pageLayout->addWidget(Label1);
    pageLayout->addStretch();
    ScrollBox1->setWidget(page);
    body->addWidget(ScrollBox1, 1);
    outer->addLayout(body, 1);

    for (const Topic& t : Topics()) {
        auto* root = new QTreeWidgetItem(TreeView1, QStringList{t.Caption});
        m_nodes << root;
        for (const QString& c : t.Children)
            m_nodes << new QTreeWidgetItem(root, QStringList{c});
    }
    // Both signals are connected so mouse clicks and keyboard moves each show the text; a click on
    // the already current item fires only itemClicked.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { Guard([&] { TreeView1Click(); }); });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { Guard([&] { TreeView1Click(); }); });

    // Starts on the first node, index 0, with its caption as the heading.
    Show(0, m_nodes.isEmpty() ? QString() : m_nodes.first()->text(0));
}

int THelpFrm::TopicIndex(QTreeWidgetItem* item) const { return item ? int(m_nodes.indexOf(item)) : -1; }

void THelpFrm::Show(int index, const QString& caption)
{
    Label1->setFixedWidth(340);
    Label1->setText(TopicText(index));
    Panel3->setText(caption);
}

// With no current item or one not in m_nodes, the index is -1 and the shown text is left as it
// was.
void THelpFrm::TreeView1Click()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    const int index = TopicIndex(item);
    if (index < 0)
        return;
    Show(index, item->text(0));
}

// An index outside m_nodes is ignored. setCurrentItem already triggers TreeView1Click through
// currentItemChanged when the item changes; the explicit call makes the text show even when the
// item was already current.
void THelpFrm::ShowTopic(int index)
{
    if (index < 0 || index >= m_nodes.size())
        return;
    TreeView1->setCurrentItem(m_nodes.at(index));
    TreeView1Click();
}
