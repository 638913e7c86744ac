/*
 * Runs the tree editor around a TPdtTreeFrm with check boxes. Selecting a node fills the read-only
 * info panel, double-clicking opens the same edit as the modify button, and the ten buttons add,
 * edit, delete, move, bind style groups and rename in batches. Edits that the sub-dialogs report
 * as saved, and every move, set TreeChanged. SaveClick clears it after a successful save or after
 * a reload. Closing through reject runs CanClose, which tries to save first and only then offers
 * to drop the edits. Adding draws a code counter from SysDao and hands it back whenever the node
 * is not saved.
 */
#include "products/ui/PdtCtrlFrm.h"

#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/ui/kit/MessageService.h"
#include "finance/FinanceDao.h"
#include "products/PdtStockDao.h"
#include "products/ProductLists.h"
#include "products/ui/PdtCreatePdtNameFrm.h"
#include "products/ui/PdtEditFrm.h"
#include "products/ui/PdtTreeFrm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

TPdtCtrlFrm::TPdtCtrlFrm(QWidget* parent) : FrmBase(QStringLiteral("PdtCtrlFrm"), QStringLiteral("商品树编辑"), parent)
{
    AddHeader(QStringLiteral("Panel4"));
    AddToolPicture(QStringLiteral("Image3"), QStringLiteral("save"), QStringLiteral("保存"), [this] { SaveClick(); });
    AddToolPicture(QStringLiteral("Image2"), QStringLiteral("close"), QStringLiteral("关闭"), [this] { close(); });
    auto* hint = new QLabel(QStringLiteral("提示1： 商品信息节点包括商品名称,商品编号和规格组三部分。如果商品包含规格信息"
                                           "可在节点编辑窗内进行绑定。\n提示2： 双击商品树节点可直接进入编辑窗。"),
                            this);
    hint->setObjectName(QStringLiteral("Panel7"));
    Outer()->addWidget(hint);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(2, 2, 20, 12);
    Outer()->addLayout(row, 1);
    PdtTreeFrm = new TPdtTreeFrm(this);
    PdtTreeFrm->setMinimumWidth(450);
    row->addWidget(PdtTreeFrm, 1);
    PdtTreeFrm->Init(false);
    PdtTreeFrm->SetCheckBoxes(true);
    connect(PdtTreeFrm, &TPdtTreeFrm::NodeSelected, this, Guarded(this, [this] { ShowSelectedInfo(); }));
    connect(PdtTreeFrm, &TPdtTreeFrm::NodeDoubleClicked, this, Guarded(this, [this] { Button8Click(); }));

    auto* info = new QWidget(this);
    info->setObjectName(QStringLiteral("Panel3"));
    auto* form = new QFormLayout(info);
    form->addRow(new QLabel(QStringLiteral("产品信息"), info));
    // Every info field is read-only; the panel only mirrors the selected node and is refilled by
    // ShowSelectedInfo.
    auto field = [&](const char* name, const char* label) {
        auto* e = new QLineEdit(info);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        form->addRow(QString::fromUtf8(label), e);
        return e;
    };
    Edit3 = field("Edit3", "商品简称");
    Edit1 = field("Edit1", "商品全称");
    Edit4 = field("Edit4", "商品编号");
    Edit5 = field("Edit5", "条形码");
    Edit2 = field("Edit2", "预设价格");
    ListBox2 = new QListWidget(info);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setFixedHeight(80);
    form->addRow(QStringLiteral("规格组列表"), ListBox2);
    Memo2 = new QPlainTextEdit(info);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setFixedHeight(60);
    form->addRow(QStringLiteral("附加说明"), Memo2);
    row->addWidget(info);

    auto* ops = new QVBoxLayout;
    ops->addWidget(new QLabel(QStringLiteral("商品树操作"), this));
    struct B {
        int number;
        const char* caption;
        void (TPdtCtrlFrm::*handler)();
    };
    const B order[] = {{5, "新增下级商品", &TPdtCtrlFrm::Button5Click},  {1, "新增同级商品", &TPdtCtrlFrm::Button1Click},
                       {6, "新增下级类别", &TPdtCtrlFrm::Button6Click},  {2, "新增同级类别", &TPdtCtrlFrm::Button2Click},
                       {8, "修改选择节点", &TPdtCtrlFrm::Button8Click},  {4, "删除选择节点", &TPdtCtrlFrm::Button4Click},
                       {3, "上移选择节点", &TPdtCtrlFrm::Button3Click},  {7, "下移选择节点", &TPdtCtrlFrm::Button7Click},
                       {9, "批量绑定规格", &TPdtCtrlFrm::Button9Click},  {10, "批量生成简称", &TPdtCtrlFrm::Button10Click}};
    // The list is sized first and filled by button number, not by display order, so Buttons[0] is
    // Button1 even though Button5 is shown first.
    Buttons.resize(10);
    for (const B& b : order) {
        // The member pointer is captured by value because order is a local array that no longer
        // exists when a button is clicked.
        auto handler = b.handler;
        Buttons[b.number - 1] = AddButton(ops, QStringLiteral("Button%1").arg(b.number), QString::fromUtf8(b.caption),
                                          [this, handler] { (this->*handler)(); }, 110, 25);
    }
    ops->addStretch();
    row->addLayout(ops);
}

TPdtCtrlFrm::~TPdtCtrlFrm() = default; // the frame stores its search kind as it goes

QString TPdtCtrlFrm::MakeNodeCode(int counter, bool category)
{
    // Counter 7 as a category gives "20007"; counter 12345 as a product gives "112345", since the
    // width of 4 only pads and never cuts.
    return (category ? QStringLiteral("2") : QStringLiteral("1")) + QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
}

void TPdtCtrlFrm::FormShow()
{
    TreeChanged = false;
    PdtTreeFrm->Refresh();
    ShowSelectedInfo();
}

void TPdtCtrlFrm::ShowSelectedInfo()
{
    const PdtDefineInfo* r = PdtTreeFrm->GetSelectedPdt();
    // With nothing selected, the fields keep what they showed last.
    if (!r)
        return;
    Edit3->setText(r->Pdt_Name);
    Edit1->setText(r->Pdt_FullName);
    Edit4->setText(r->PdtCode);
    Edit5->setText(r->BarCode);
    Memo2->setPlainText(r->Rem);
    // Categories show no price. For products, the two-decimal text loses its trailing zeros and a
    // bare point, so 12.50 gives "12.5元" and 100 gives "100元".
    Edit2->setText(r->SortFlg ? QString()
                              : QString::number(r->DefaultPrice, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))) +
                                    QStringLiteral("元"));
    ListBox2->clear();
    // Only bound groups that are found in the common style list by Id are shown, and their names
    // come from that list.
    if (r->Styles) {
        const QList<StyleInfo>& groups = GetCommonInfo()->GetStyleList();
        for (const StyleInfo& s : *r->Styles)
            for (const StyleInfo& g : groups)
                if (g.Id == s.Id)
                    ListBox2->addItem(g.StyleName);
    }
}

void TPdtCtrlFrm::Add(bool category, bool below)
{
    ProductTree& tree = *PdtTreeFrm->Tree;
    PdtTreeNode* selected = PdtTreeFrm->SelectedTreeNode();
    // Adding beside needs a selected non-root node in a tree that already has children. Adding
    // below refuses only a selected product node, so with nothing or the root selected it goes
    // ahead.
    if (!below) {
        if (!tree.RootNode || !tree.RootNode->HasChildren()) {
            Msg().Warning(this, QStringLiteral("您还未建立任何类目或商品，请先在\"所有类别\"节点上建立下级类目或商品!"));
            return;
        }
        if (!selected || selected == tree.RootNode) {
            Msg().Warning(this, QStringLiteral("您未选择指定节点，或您选择了根节点，此情况下不能建立同级类目!"));
            return;
        }
    } else if (selected && selected != tree.RootNode && selected->Data && !selected->Data->SortFlg) {
        Msg().Warning(this, QStringLiteral("此节点为商品节点，不能添加下级项目!"));
        return;
    }
    SysDao sys;
    // The counter is drawn before the dialog opens, so the new record already carries its code.
    // Every path that does not save hands it back, including an exception from the dialog, which
    // is then rethrown.
    const int counter = sys.DrawPdtCodeInt(category);
    PdtDefineInfo record;
    record.SortFlg = category;
    record.PdtCode = MakeNodeCode(counter, category);
    record.DefaultPrice = 0;
    bool saved = false;
    try {
        saved = Sub<TPdtEditFrm>(QStringLiteral("TPdtEditFrm"))->ShowNodeEdit(PdtTreeFrm, record, below, true);
    } catch (...) {
        sys.GiveBackPdtCodeInt(category, counter);
        throw;
    }
    if (saved) {
        TreeChanged = true;
        ShowSelectedInfo();
    } else {
        sys.GiveBackPdtCodeInt(category, counter);
    }
}

void TPdtCtrlFrm::Button5Click() { Add(false, true); }
void TPdtCtrlFrm::Button1Click() { Add(false, false); }
void TPdtCtrlFrm::Button6Click() { Add(true, true); }
void TPdtCtrlFrm::Button2Click() { Add(true, false); }

void TPdtCtrlFrm::Button8Click()
{
    PdtTreeNode* n = PdtTreeFrm->SelectedTreeNode();
    // The root has no record to edit, so it is refused like no selection.
    if (!n || n == PdtTreeFrm->Tree->RootNode) {
        Msg().Warning(this, QStringLiteral("请先选择您要修改的节点！"));
        return;
    }
    // The info panel is refreshed even when the edit is cancelled.
    if (Sub<TPdtEditFrm>(QStringLiteral("TPdtEditFrm"))->ShowNodeEdit(PdtTreeFrm, *n->Data, false, false))
        TreeChanged = true;
    ShowSelectedInfo();
}

void TPdtCtrlFrm::Button4Click()
{
    PdtTreeNode* n = PdtTreeFrm->SelectedTreeNode();
    if (!n || n == PdtTreeFrm->Tree->RootNode) {
        Msg().Warning(this, QStringLiteral("请先选择您要删除的节点！"));
        return;
    }
    // The kind decides both the confirmation text and which usage check runs below.
    const bool category = n->Data->SortFlg;
    if (Msg().YesNo(this,
                    category ? QStringLiteral("确认删除此类别吗？此操作将删除此类别下所有子节点!")
                             : QStringLiteral("确认删除此商品信息吗？"),
                    QStringLiteral("确认删除")) != MessageService::Yes)
        return;
    FinanceDao finance;
    PdtStockDao stock;
    // A category: its own code as a prefix of stock rows. A product, and every product
    // below a category: anything that names it (stock rows, order lines, single-entry
    // records), as the save checks again.
    bool used = category ? finance.PdtCodeExists(n->Data->PdtCode, true) : stock.PdtCodeHasRecords(n->Data->PdtCode);
    // The walk stops querying once one product below is found in use; the category node itself is
    // skipped because it was checked above.
    if (!used && category)
        n->ForEach([&](PdtTreeNode* d) {
            if (!used && d != n && d->Data && !d->Data->SortFlg)
                used = stock.PdtCodeHasRecords(d->Data->PdtCode);
        });
    if (used) {
        Msg().Warning(this, QStringLiteral("此节点信息已经在库存中使用,不能被删除!"));
        return;
    }
    // The flag is set before the frame deletes the node, so the deletion counts as an unsaved edit
    // until the next save.
    TreeChanged = true;
    PdtTreeFrm->DeleteSelectedNode();
    ShowSelectedInfo();
}

void TPdtCtrlFrm::Button3Click()
{
    PdtTreeFrm->MoveNodeUp();
    // Set without checking whether the frame moved anything.
    TreeChanged = true;
}

void TPdtCtrlFrm::Button7Click()
{
    PdtTreeFrm->MoveNodeDown();
    TreeChanged = true;
}

void TPdtCtrlFrm::Button9Click()
{
    // Both batch actions work on the checked nodes, not on the selected one.
    const QList<PdtTreeNode*> nodes = PdtTreeFrm->CheckedNodes();
    if (Sub<TPdtEditFrm>(QStringLiteral("TPdtEditFrm"))->ShowBatchStyleBind(PdtTreeFrm, nodes))
        TreeChanged = true;
    ShowSelectedInfo();
}

void TPdtCtrlFrm::Button10Click()
{
    const QList<PdtTreeNode*> nodes = PdtTreeFrm->CheckedNodes();
    if (Sub<TPdtCreatePdtNameFrm>(QStringLiteral("TPdtCreatePdtNameFrm"))->ShowForPdts(PdtTreeFrm->Tree.get(), nodes))
        TreeChanged = true;
    ShowSelectedInfo();
}

bool TPdtCtrlFrm::SaveClick()
{
    // On Stale the user is asked whether to reload. Reloading drops this window's edits and clears
    // TreeChanged, yet SaveClick still returns false because nothing was stored.
    switch (PdtTreeFrm->SaveTree()) {
    case TPdtTreeFrm::SaveResult::Saved:
        TreeChanged = false;
        Msg().Information(this, QStringLiteral("保存成功!"));
        return true;
    case TPdtTreeFrm::SaveResult::Failed:
        return false; // the frame told why; the edits and TreeChanged stay
    case TPdtTreeFrm::SaveResult::Stale:
        if (Msg().YesNo(this, StaleTreeError::UserMessage() +
                                  QStringLiteral("\n是否现在重新载入商品资料?(本窗口未保存的修改将被放弃)"),
                        QStringLiteral("保存")) == MessageService::Yes) {
            // The reload comes before RetakeShared, and the info panel is refilled after both from
            // the frame's selection.
            ReloadProductTree();
            PdtTreeFrm->RetakeShared();
            TreeChanged = false;
            ShowSelectedInfo();
        }
        return false;
    }
    return false;
}

bool TPdtCtrlFrm::CanClose()
{
    if (!TreeChanged)
        return true;
    // A declined stale reload leaves TreeChanged set and falls through to the question. An
    // accepted one clears it, so the window closes even though SaveClick returned false.
    if (SaveClick() || !TreeChanged)
        return true;
    if (Msg().YesNo(this, QStringLiteral("修改未能保存,是否放弃修改并关闭?"), QStringLiteral("关闭")) !=
        MessageService::Yes)
        return false;
    // Dropping the edits hands the frame the shared tree again before the flag is cleared.
    PdtTreeFrm->RetakeShared();
    TreeChanged = false;
    return true;
}

void TPdtCtrlFrm::reject()
{
    bool close = false;
    // If CanClose does not complete inside Guard, close stays false and the window stays open.
    Guard([&] { close = CanClose(); });
    if (close)
        FrmBase::reject();
}
