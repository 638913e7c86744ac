/*
 * A stock query window: the product tree and the query frame pick a product, style values and a
 * warehouse, and RunQuery reloads the grid from PdtCountQryDao with the chosen sort. The sort, the
 * direction and the warehouse choice are packed into one number, which FormShow reads and done
 * writes back. Modify and delete go through MayChange, which refuses summed rows, users without
 * the stock right and styles already used in finance. Only then does it open the row editor or
 * delete by key.
 */
#include "products/ui/PdtCountFrm.h"

#include "core/CommonInfo.h"
#include "core/IniFile.h"
#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/MessageService.h"
#include "finance/FinanceDao.h"
#include "products/PdtCountQryDao.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtCountEditFrm.h"
#include "products/ui/PdtTreeFrm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QButtonGroup>
#include <QTableView>

TPdtCountFrm::TPdtCountFrm(QWidget* parent) : ListFrm(QStringLiteral("PdtCountFrm"), QStringLiteral("现库存查询"), parent)
{
    resize(1100, 640);
    AddHeader(QStringLiteral("Panel4"));
    AddToolPicture(QStringLiteral("Image1"), QStringLiteral("query"), QStringLiteral("查询"), [this] { RunQuery(); });
    AddToolPicture(QStringLiteral("Image2"), QStringLiteral("modify"), QStringLiteral("修改库存"), [this] { ModifyClick(); });
    AddToolPicture(QStringLiteral("Image3"), QStringLiteral("delete"), QStringLiteral("删除库存"), [this] { DeleteClick(); });
    AddToolPicture(QStringLiteral("Image4"), QStringLiteral("export"), QStringLiteral("导出到Excel"), [this] { ExportClick(); });
    AddToolPicture(QStringLiteral("Image5"), QStringLiteral("close"), QStringLiteral("退出"), [this] { close(); });

    PdtTreeFrm = new TPdtTreeFrm(this);
    PdtTreeFrm->Init(true);
    QryFrm = new TQryFrm(this);
    ArrangeTreeGrid(PdtTreeFrm, QryFrm, [this] { RunQuery(); }, false, false, false);
    // A code typed over the stock rows goes into the tree's search box (Enter finds it).
    KeyboardReach::TypeIntoField(DBGrid1, PdtTreeFrm->Edit1);
    connect(PdtTreeFrm, &TPdtTreeFrm::NodeSelected, this, Guarded(this, [this] { PdtTreeChange(); }));

    // The sort bar on top of the grid.
    Panel1 = new QWidget(GridArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(new QLabel(QStringLiteral("排序方式："), Panel1));
    // The group keeps the six sort buttons exclusive; the direction buttons sit in their own
    // panel, so they exclude only each other.
    auto* sorts = new QButtonGroup(Panel1);
    const char* captions[] = {"按商品名称和规格", "按商品名称和库存量", "按商品名称和成本",
                              "按规格",           "按库存量",           "按成本"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(captions[i]), Panel1);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        sorts->addButton(b);
        bar->addWidget(b);
        // A click only records the choice; the list is sorted by it at the next query.
        connect(b, &QRadioButton::clicked, this, [this, i] { m_sort = i; });
        SortButtons << b;
    }
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* dir = new QHBoxLayout(Panel2);
    dir->setContentsMargins(12, 0, 0, 0);
    RadioButton7 = new QRadioButton(QStringLiteral("升序"), Panel2);
    RadioButton7->setObjectName(QStringLiteral("RadioButton7"));
    RadioButton8 = new QRadioButton(QStringLiteral("降序"), Panel2);
    RadioButton8->setObjectName(QStringLiteral("RadioButton8"));
    dir->addWidget(RadioButton7);
    dir->addWidget(RadioButton8);
    connect(RadioButton7, &QRadioButton::clicked, this, [this] { m_desc = false; });
    connect(RadioButton8, &QRadioButton::clicked, this, [this] { m_desc = true; });
    bar->addWidget(Panel2);
    bar->addStretch(1);
    // Index 0 puts the sort bar above the grid in the grid area.
    static_cast<QBoxLayout*>(GridArea()->layout())->insertWidget(0, Panel1);
}

void TPdtCountFrm::SelectFirstLeaf()
{
    // Without a tree, or with a first leaf that has no data, nothing is selected.
    if (PdtTreeFrm->Tree) {
        if (PdtTreeNode* leaf = PdtTreeFrm->Tree->GetFirstLeaf(); leaf && leaf->Data)
            PdtTreeFrm->SelectByPdtCode(leaf->Data->PdtCode);
    }
}

void TPdtCountFrm::FormShow()
{
    // Sort + 10 when descending + 100 x the warehouse item; a negative value reads as 0.
    const int v = std::max(0, GetPdtCountOrderBy());
    // Example: 213 gives sort 3, descending (13 ≥ 10) and warehouse item 2.
    m_sort = v % 10;
    m_desc = (v % 100) >= 10;
    (m_desc ? RadioButton8 : RadioButton7)->setChecked(true);
    for (QRadioButton* b : SortButtons)
        b->setAutoExclusive(false), b->setChecked(false), b->setAutoExclusive(true);
    // A stored sort of 6 to 9 checks no button but stays in m_sort.
    if (m_sort < SortButtons.size())
        SortButtons[m_sort]->setChecked(true);
    const bool cost = GetCommonInfo()->HasRight(kCostRight);
    SortButtons[2]->setVisible(cost);
    SortButtons[5]->setVisible(cost);
    // Without the cost right the cost sorts are hidden, and a stored cost sort falls back to the
    // first.
    if (!cost && (m_sort == 2 || m_sort == 5)) {
        m_sort = 0;
        SortButtons[0]->setChecked(true);
    }

    PdtTreeFrm->Refresh();
    QryFrm->FillCombos();
    SelectFirstLeaf();
    PdtTreeChange();
    // Applied after FillCombos, so the combo has its items; an item past the end keeps the combo's
    // own choice.
    if (v / 100 < QryFrm->ComboBox2->count())
        QryFrm->ComboBox2->setCurrentIndex(v / 100);
    // The user starts by finding a product: the keyboard is in the tree's search box.
    PdtTreeFrm->Edit1->setFocus();
    RunQuery();
}

void TPdtCountFrm::PdtTreeChange() { QryFrm->SetProduct(PdtTreeFrm->GetSelectedPdt(), true); }

void TPdtCountFrm::RunQuery()
{
    // The warehouse is taken at query time, so Columns and MayChange go by the warehouse of the
    // rows shown, not by the combo's present choice.
    m_warehouse = QryFrm->GetSelWarehouseId();
    RefreshList();
}

SqlFragment TPdtCountFrm::ListSql() const
{
    return PdtCountQryDao().GetPdtCountQry(QryFrm->FilterNode(), QryFrm->GetStyleIds(), m_warehouse, m_sort, m_desc);
}

QList<ListColumn> TPdtCountFrm::Columns() const
{
    QList<ListColumn> c = {{QStringLiteral("PdtCode"), QStringLiteral("商品编码"), 100},
                           {QStringLiteral("Pdt_Name"), QStringLiteral("商品名称"), 200},
                           {QStringLiteral("PdtStyleStringName"), QStringLiteral("商品规格"), 200},
                           {QStringLiteral("PdtCount"), QStringLiteral("库存量"), 50, 2},
                           {QStringLiteral("PdtPrice"), QStringLiteral("平均成本"), 60, 2},
                           {QStringLiteral("Cost"), QStringLiteral("总成本"), 60, 2}};
    // The remark column appears only when a single warehouse is queried.
    if (m_warehouse != PdtCountQryDao::kAllWarehouses)
        c << ListColumn{QStringLiteral("Rem"), QStringLiteral("备注"), 200};
    return c;
}

QStringList TPdtCountFrm::HiddenFields() const
{
    // Without the cost right the grid leaves out the unit cost and the total cost.
    if (GetCommonInfo()->HasRight(kCostRight))
        return {};
    return {QStringLiteral("PdtPrice"), QStringLiteral("Cost")};
}

int TPdtCountFrm::OrderByValue() const
{
    // The inverse of FormShow's reading, with no warehouse item counted as 0: sort 4 ascending on
    // item 1 gives 104.
    return m_sort + (m_desc ? 10 : 0) + 100 * std::max(0, QryFrm->ComboBox2->currentIndex());
}

void TPdtCountFrm::done(int result)
{
    // The sort is saved on every close, before the base class ends the dialog.
    Guard([this] { SetPdtCountOrderBy(OrderByValue()); }, QStringLiteral("保存排序方式失败: "));
    ListFrm::done(result);
}

bool TPdtCountFrm::MayChange(const QString& summedText, const QString& rightText, const QString& usedText)
{
    // The checks run in this order and the first that fails gives the message; the finance lookup
    // runs only when all others pass.
    QString refusal;
    if (m_warehouse == PdtCountQryDao::kAllWarehouses)
        refusal = summedText;
    else if (!GetCommonInfo()->HasRight(kStockRight))
        refusal = rightText;
    else if (CurrentRow() < 0)
        refusal = QStringLiteral("请先选择某一条库存记录!");
    else if (FinanceDao().PdtStyleUsed(CurrentValue(QStringLiteral("PdtCode")).toString(),
                                       CurrentValue(QStringLiteral("PdtStyleString")).toString()))
        refusal = usedText;
    if (refusal.isEmpty())
        return true;
    Msg().Information(this, refusal);
    return false;
}

void TPdtCountFrm::ModifyClick()
{
    if (!MayChange(QStringLiteral("不能修改合计值,只能修改某一仓库的库存,请先选择某个仓库进行查询!"),
                   QStringLiteral("您所在的用户组没有权限访修改库存!"),
                   QStringLiteral("包含此规格型号的商品已经在销售中实际使用,所以不能直接修改此项库存!")))
        return;
    // The list is requeried after the editor closes, whatever its result.
    Sub<TPdtCountEditFrm>(QStringLiteral("TPdtCountEditFrm"))->EditStockRow(this);
    RunQuery();
}

void TPdtCountFrm::DeleteClick()
{
    if (!MayChange(QStringLiteral("不能删除合计值,只能删除某一仓库的库存,请先选择某个仓库进行查询!"),
                   QStringLiteral("您所在的用户组没有权限访删除库存!"),
                   QStringLiteral("包含此规格型号的商品已经在销售中实际使用,所以不能直接删除此项库存!")))
        return;
    if (!AskDelete())
        return;
    // The key is read after the confirmation, from the row that is still current.
    const qint64 id = CurrentKey().toLongLong();
    Guard([&] { PdtStockDao().DeletePdtCount(id); }, QStringLiteral("删除库存失败: "));
    RunQuery();
}
