/*
 * The stock distribution window: a product tree on the left, and on the right a query frame, a
 * warehouse chooser with "生成图表", and two tabs that each scroll one pie chart. Choosing a tree node
 * only passes the product to the query frame. Charts are redrawn by the button and at the end of
 * each showing. DrawCharts clears both charts, builds a filter from the selected node (or any
 * product when none is selected) and asks StatisticsDao for the stock by count and by value. It
 * then gives both charts the same size, derived from the widest label.
 */
#include "finance/ui/PdtCountChartFrm.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/QryFrm.h"
#include "finance/ui/StatChart.h"
#include "products/ProductTree.h"
#include "products/ui/PdtTreeFrm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The scroll area holds the chart as its widget and is added as the next tab, so tabs appear in
// call order.
QScrollArea* ChartTab(QTabWidget* tabs, const QString& name, const QString& caption, StatChart* chart)
{
    auto* box = new QScrollArea(tabs);
    box->setObjectName(name);
    box->setWidget(chart);
    // The chart fills its page; below its least size the page scrolls.
    box->setWidgetResizable(true);
    tabs->addTab(box, caption);
    return box;
}
} // namespace

TPdtCountChartFrm::TPdtCountChartFrm(QWidget* parent)
    : FrmBase(QStringLiteral("PdtCountChartFrm"), QStringLiteral("商品库存分布统计"), parent)
{
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    Outer()->addLayout(body, 1);
    PdtTreeFrm1 = new TPdtTreeFrm(this);
    PdtTreeFrm1->setObjectName(QStringLiteral("PdtTreeFrm1"));
    PdtTreeFrm1->setFixedWidth(200);
    body->addWidget(PdtTreeFrm1);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    body->addLayout(right, 1);
    auto* top = new QHBoxLayout;
    right->addLayout(top);
    QryFrm1 = new TQryFrm(this);
    QryFrm1->setObjectName(QStringLiteral("QryFrm1"));
    QryFrm1->Init(nullptr, nullptr, false, false, false);
    top->addWidget(QryFrm1, 0, Qt::AlignTop);
    top->addStretch();
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(QStringLiteral("选择仓库"), Panel1));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(110);
    row->addWidget(ComboBox1);
    row->addStretch(); // the button goes before it
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("生成图表"), [this] { DrawCharts(); }, 90, 26);
    top->addWidget(Panel1, 0, Qt::AlignTop);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBChart1 = new StatChart(QStringLiteral("DBChart1"), QStringLiteral("商品库存件数分布统计图  (单位:件)"));
    DBChart2 = new StatChart(QStringLiteral("DBChart2"), QStringLiteral("商品库存成本分布统计图  (单位:元)"));
    // The count chart's page is added first and becomes the first tab, even though its scroll area
    // is named ScrollBox2.
    ScrollBox2 = ChartTab(PageControl1, QStringLiteral("ScrollBox2"), QStringLiteral("库存件数分布"), DBChart1);
    ScrollBox1 = ChartTab(PageControl1, QStringLiteral("ScrollBox1"), QStringLiteral("库存成本分布"), DBChart2);
    // 700 by 415 is also the smallest size DrawCharts gives, so a chart never shrinks below what
    // its page scrolls over.
    for (StatChart* c : {DBChart1, DBChart2})
        c->setMinimumSize(700, 415);
    right->addWidget(PageControl1, 1);
    resize(960, 540);

    PdtTreeFrm1->Init(true);
    connect(PdtTreeFrm1, &TPdtTreeFrm::NodeSelected, this, Guarded(this, [this] { OnTreeChange(); }));
}

void TPdtCountChartFrm::OnTreeChange()
{
    QryFrm1->SetProduct(PdtTreeFrm1->GetSelectedPdt(), true);
    PdtTreeFrm1->DoResize();
}

int TPdtCountChartFrm::SelectedWarehouse() const
{
    // Index 0 is the "所有的" item added first in FormShow, so both it and an empty combo (index -1)
    // mean every warehouse.
    return ComboBox1->currentIndex() <= 0 ? -1 : int(GetComboId(ComboBox1));
}

void TPdtCountChartFrm::FormShow()
{
    PdtTreeFrm1->Refresh();
    // The flag limits the first-leaf selection to the first showing. Later showings keep whichever
    // node the user left selected after the tree refresh.
    if (!m_treeReady) {
        // The first showing starts on the first product of the tree.
        if (PdtTreeFrm1->Tree)
            if (PdtTreeNode* leaf = PdtTreeFrm1->Tree->GetFirstLeaf(); leaf && leaf->Data)
                PdtTreeFrm1->SelectByPdtCode(leaf->Data->PdtCode);
        m_treeReady = true;
    }
    // Called on every showing so the query frame's product matches the node selected after the
    // refresh.
    OnTreeChange();
    QryFrm1->FillCombos();
    // The warehouse list is rebuilt from the current info list, and the choice goes back to "所有的"
    // each time.
    ComboBox1->clear();
    ComboBox1->addItem(QStringLiteral("所有的"), QVariant::fromValue<qint64>(-1));
    AddWarehousesToComboBox(ComboBox1, GetCommonInfo()->GetInfoList<WarehouseInfo>());
    ComboBox1->setCurrentIndex(0);
    DrawCharts();
}

bool TPdtCountChartFrm::DrawCharts()
{
    DBChart1->Clear();
    DBChart2->Clear();
    // Both charts are cleared before the guarded block, so a failing statement leaves them empty
    // rather than showing the previous node.
    return Guard(
        [this] {
            const PdtDefineInfo* node = PdtTreeFrm1->GetSelectedPdt();
            PdtFilterNode filter;
            if (node)
                filter = ToPdtFilterNode(*node);
            else
                filter.Any = true;
            const QStringList styles = QryFrm1->GetStyleIds();
            StatisticsDao dao;
            // Both calls use the same filter, styles and warehouse and differ only in the first
            // flag. The true result fills DBChart1 (count) and the false result fills DBChart2
            // (value).
            const ChartData count = dao.StockByNode(true, filter, styles, SelectedWarehouse());
            const ChartData value = dao.StockByNode(false, filter, styles, SelectedWarehouse());
            DBChart1->ShowPie(count);
            DBChart2->ShowPie(value);
            // Long names widen both charts; the tabs scroll.
            const QSize size(std::max(700, 3 * (DBChart1->WidestLabel() + 20) + 430), 415);
            DBChart1->resize(size);
            DBChart2->resize(size);
        },
        QStringLiteral("查询失败: "));
}
