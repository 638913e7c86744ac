/*
 * Edits one product or category node, or binds style groups to many nodes at once. ShowNodeEdit
 * and ShowBatchStyleBind each call Begin to reset the bound groups and refresh the group list, set
 * their mode, run the dialog modally and return Saved. ListBox2 offers the style groups in use;
 * Button1 and Button2 move groups into and out of m_bound, which ListBox1 mirrors row for row.
 * Button3 checks the fields and asks before groups change on a product with stock. It then hands
 * the result to the host tree frame, or in batch mode sets the groups on every product node. The
 * event filter keeps file-name characters out of both names.
 */
#include "products/ui/PdtEditFrm.h"
#include "products/PdtStyleDao.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "finance/FinanceDao.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtTreeFrm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
// These keys are refused one typed character at a time in the full and short names.
const QString kForbiddenNameKeys = QStringLiteral("\"*/:<>?\\|");

// Joins the group ids in list order, for example groups 3 then 7 give "3,7"; no list or an empty
// list gives "". Two bindings compare equal only when they have the same ids in the same order.
QString StyleIdList(const std::optional<QList<StyleInfo>>& list)
{
    QStringList ids;
    if (list)
        for (const StyleInfo& s : *list)
            ids << QString::number(s.Id);
    return ids.join(QLatin1Char(','));
}
} // namespace

TPdtEditFrm::TPdtEditFrm(QWidget* parent) : FrmBase(QStringLiteral("PdtEditFrm"), QStringLiteral("商品信息"), parent)
{
    // Panel1 and Title are the same header label.
    Title = AddHeaderTitle(QString(), QStringLiteral("Panel1"), 36);
    Panel1 = Title;
    QVBoxLayout* outer = Outer();

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* form = new QFormLayout(Panel2);
    form->setContentsMargins(12, 8, 12, 0);
    auto* codeRow = new QHBoxLayout;
    Edit2 = new QLineEdit(Panel2);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    CheckBox1 = new QCheckBox(QStringLiteral("自动生成"), Panel2);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    codeRow->addWidget(Edit2, 1);
    codeRow->addWidget(CheckBox1);
    Label2 = new QLabel(Panel2);
    form->addRow(Label2, codeRow);
    Edit4 = new QLineEdit(Panel2);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    InstallKeyFilter(Edit4, KeyFilterKind::Decimal);
    form->addRow(QStringLiteral("预设价格"), Edit4);
    Label1 = new QLabel(Panel2);
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    form->addRow(Label1, Edit1);
    Label4 = new QLabel(Panel2);
    Edit3 = new QLineEdit(Panel2);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    form->addRow(Label4, Edit3);
    Edit5 = new QLineEdit(Panel2);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    form->addRow(QStringLiteral("商品条形码"), Edit5);
    Edit6 = new QLineEdit(Panel2);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    form->addRow(QStringLiteral("单位"), Edit6);
    Memo1 = new QPlainTextEdit(Panel2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(60);
    form->addRow(QStringLiteral("附加说明:"), Memo1);
    outer->addWidget(Panel2);
    Edit1->installEventFilter(this);
    Edit3->installEventFilter(this);
    connect(CheckBox1, &QCheckBox::clicked, this, Guarded(this, [this] { CheckBox1Click(); }));

    Panel4 = new QLabel(QStringLiteral("规格绑定"), this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    outer->addWidget(Panel4);
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* grid = new QGridLayout(Panel3);
    grid->setContentsMargins(12, 0, 12, 0);
    grid->addWidget(new QLabel(QStringLiteral("当前商品包含的规格组"), Panel3), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("所有定义的规格组"), Panel3), 0, 2);
    ListBox1 = new QListWidget(Panel3);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox2 = new QListWidget(Panel3);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    grid->addWidget(ListBox1, 1, 0);
    grid->addWidget(ListBox2, 1, 2);
    auto* mid = new QVBoxLayout;
    grid->addLayout(mid, 1, 1);
    Button1 = AddButton(mid, QStringLiteral("Button1"), QStringLiteral("<-绑定到商品"), [this] { Button1Click(); }, 100);
    Button2 = AddButton(mid, QStringLiteral("Button2"), QStringLiteral("移除绑定->"), [this] { Button2Click(); }, 100);
    outer->addWidget(Panel3);

    QHBoxLayout* row = AddButtonRow();
    Button3 = AddButton(row, QStringLiteral("Button3"), QStringLiteral("确认修改"), [this] { Button3Click(); });
    Button4 = AddButton(row, QStringLiteral("Button4"), QStringLiteral("取消返回"), [this] { reject(); });
    SetDefaultButton(Button3);
}

void TPdtEditFrm::FillGroupList()
{
    CommonInfo* ci = GetCommonInfo();
    // The list and its load count are kept so that Begin can tell when CommonInfo has reloaded the
    // groups.
    m_groupList = ci->GetStyleList();
    m_groupLoads = ci->StyleListLoads();
    ListBox2->clear();
    for (const StyleInfo& s : m_groupList)
        if (s.InUse == 1) {
            auto* item = new QListWidgetItem(s.StyleName, ListBox2);
            item->setData(Qt::UserRole, s.Id);
        }
}

void TPdtEditFrm::Begin()
{
    CommonInfo* ci = GetCommonInfo();
    const QList<StyleInfo>& now = ci->GetStyleList(); // reloads a stale list
    // The list is refilled only when CommonInfo has loaded it again since the last fill, or when
    // its size changed.
    if (m_groupLoads != ci->StyleListLoads() || m_groupList.size() != now.size())
        FillGroupList();
    // The bindings are cleared on every opening, and Saved starts false so that a cancel returns
    // false.
    ListBox1->clear();
    m_bound.clear();
    Saved = false;
}

void TPdtEditFrm::SetProductFields(bool product)
{
    // A category makes price, barcode and unit read-only and shaded, and hides the style binding
    // panels.
    for (QLineEdit* e : {Edit4, Edit5, Edit6}) {
        e->setReadOnly(!product);
        e->setStyleSheet(product ? QString() : QStringLiteral("background: #A6CAF0;"));
    }
    Panel3->setVisible(product);
    Panel4->setVisible(product);
}

bool TPdtEditFrm::ShowNodeEdit(TPdtTreeFrm* host, const PdtDefineInfo& record, bool asChild, bool add)
{
    Begin();
    m_batch = false;
    m_host = host;
    m_record = record;
    // This is the caller's record, which Button3 passes to IsPdtCodeTaken; it stays valid because
    // the modal run ends inside this call.
    m_recordRef = &record;
    m_isCategory = record.SortFlg;
    m_asChild = asChild;
    m_add = add;
    const QString mode = add ? QStringLiteral("新增") : QStringLiteral("修改");
    Button3->setText(add ? QStringLiteral("确认添加") : QStringLiteral("确认修改"));
    // Existing bindings are loaded only for an edit. A bound id that is missing from m_groupList
    // is dropped, while a group that is not in use but still listed is shown.
    if (!add && record.Styles)
        for (const StyleInfo& s : *record.Styles)
            for (const StyleInfo& g : m_groupList)
                if (g.Id == s.Id) {
                    StyleInfo copy;
                    copy.Assign(g);
                    m_bound << copy;
                    ListBox1->addItem(g.StyleName);
                }
    m_kindWord = m_isCategory ? QStringLiteral("类别") : QStringLiteral("商品");
    Panel1->show();
    Panel2->show();
    SetProductFields(!m_isCategory);
    Label1->setText(m_kindWord + QStringLiteral("全称"));
    Label4->setText(m_kindWord + QStringLiteral("简称"));
    Label2->setText(m_kindWord + QStringLiteral("编码"));
    Title->setText(mode + m_kindWord + QStringLiteral("信息"));
    setWindowTitle(m_kindWord + QStringLiteral("信息"));

    Edit1->setText(QStringLiteral("新") + m_kindWord + QStringLiteral("名称全称"));
    Edit3->setText(QStringLiteral("新") + m_kindWord + QStringLiteral("名称简称"));
    // A name of "0" counts as unset, so the "新…" placeholder stays.
    if (record.Pdt_Name != QStringLiteral("0"))
        Edit3->setText(record.Pdt_Name);
    if (record.Pdt_FullName != QStringLiteral("0"))
        Edit1->setText(record.Pdt_FullName);
    Memo1->setPlainText(record.Rem);
    // Trailing zeros and a bare point are cut: 12.00 gives "12", 12.50 gives "12.5" and 0 gives
    // "0".
    Edit4->setText(QString::number(record.DefaultPrice, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))));
    Edit5->setText(record.BarCode);
    Edit6->setText(record.Unit);
    Edit2->setText(record.PdtCode);
    // The code at opening is what automatic mode shows and what the stock checks in Button3 look
    // up.
    m_codeAtOpen = record.PdtCode;
    // This applies the check box, which keeps its state from the last use, to Edit2.
    CheckBox1Click(); // CheckBox1 keeps its state of the last use
    RunModal(this);
    return Saved;
}

bool TPdtEditFrm::ShowBatchStyleBind(TPdtTreeFrm* host, const QList<PdtTreeNode*>& nodes)
{
    Begin();
    m_host = host;
    m_batch = true;
    m_batchNodes = nodes;
    // The window caption and the confirm caption stay as the last node edit left them.
    Panel1->hide();
    Panel2->hide();
    Panel3->show();
    Panel4->show();
    RunModal(this);
    return Saved;
}

void TPdtEditFrm::FormShow()
{
    if (m_batch)
        return;
    // A product opened for a change waits for its barcode (a scanner types it in). A new
    // node starts in its first field, the code, as every other dialog does; while the code
    // is generated, in the first field after it that takes typing.
    if (!m_add) {
        if (!m_isCategory)
            Edit5->setFocus();
        return;
    }
    // The fields are tried in the order code, price, full name: Edit2 is disabled while the code
    // is automatic, and Edit4 is read-only for a category.
    for (QLineEdit* e : {Edit2, Edit4, Edit1})
        if (e->isEnabled() && !e->isReadOnly()) {
            KeyboardReach::GiveKeyboard(e);
            return;
        }
}

void TPdtEditFrm::CheckBox1Click()
{
    const bool automatic = CheckBox1->isChecked();
    // Automatic mode puts back the code from opening, which discards anything typed into Edit2.
    if (automatic)
        Edit2->setText(m_codeAtOpen);
    Edit2->setEnabled(!automatic);
    Edit2->setStyleSheet(automatic ? QStringLiteral("background: #A6CAF0;") : QString());
}

bool TPdtEditFrm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Edit1 || watched == Edit3) && event->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // Only a single typed character is checked; returning true swallows the key after the
        // warning.
        if (t.size() == 1 && kForbiddenNameKeys.contains(t.at(0))) {
            Msg().Warning(this, QStringLiteral("抱歉,商品名称中不能包含/:*?\"<>|这些字符,否则建立商品图片目录时候将于"
                                               "Windows文件系统冲突 !"));
            return true;
        }
    }
    return FrmBase::eventFilter(watched, event);
}

void TPdtEditFrm::Button1Click()
{
    QListWidgetItem* item = ListBox2->currentItem();
    if (!item)
        return;
    // A group that is already bound is refused, so m_bound holds each id at most once.
    const int id = item->data(Qt::UserRole).toInt();
    for (const StyleInfo& s : m_bound)
        if (s.Id == id) {
            Msg().Warning(this, QStringLiteral("该规格已经存在!"));
            return;
        }
    // A group without values would give the product's stock rows a key with a value left
    // open: no style could ever be chosen for it.
    const std::optional<QList<StyleAttrInfo>> values = PdtStyleDao().GetStyleItems(id);
    // A failed read (no value) is treated like a group without values.
    if (!values || values->isEmpty()) {
        Msg().Warning(this, QStringLiteral("规格组\"%1\"中还没有规格,不能绑定到商品!请先在\"商品规格管理\"中为它添加规格。")
                                .arg(item->text()));
        return;
    }
    // The group is copied from m_groupList and its text added at the same time, so ListBox1 row n
    // is always m_bound[n].
    for (const StyleInfo& g : m_groupList)
        if (g.Id == id) {
            StyleInfo copy;
            copy.Assign(g);
            m_bound << copy;
            ListBox1->addItem(item->text());
            return;
        }
}

void TPdtEditFrm::Button2Click()
{
    const int row = ListBox1->currentRow();
    // The row index must also be valid in m_bound; removing from both keeps them aligned.
    if (row < 0 || row >= m_bound.size())
        return;
    m_bound.removeAt(row);
    delete ListBox1->takeItem(row);
}

std::optional<QList<StyleInfo>> TPdtEditFrm::OrderedGroups() const
{
    // With no groups bound, the host receives a null list instead of an empty one.
    if (m_bound.isEmpty())
        return std::nullopt;
    QList<StyleInfo> list;
    // Each group goes in at the index that FindStyleInsertIndex gives for the list built so far.
    for (const StyleInfo& s : m_bound)
        list.insert(FindStyleInsertIndex(list, s), s);
    return list;
}

bool TPdtEditFrm::ConfirmGroupChange(const QStringList& codesWithStock)
{
    // When no product has stock, there is nothing to confirm.
    if (codesWithStock.isEmpty())
        return true;
    return Msg().YesNo(this, QStringLiteral("此商品已有库存,修改规格组后原有库存将不能按新规格选择,是否继续?"),
                       QStringLiteral("确认")) == MessageService::Yes;
}

void TPdtEditFrm::Button3Click()
{
    const std::optional<QList<StyleInfo>> groups = OrderedGroups();
    // The pointer refers to groups and is valid only within this method.
    const QList<StyleInfo>* list = groups ? &*groups : nullptr;
    FinanceDao finance;
    if (m_batch) {
        QStringList withStock;
        // Only product nodes whose bindings change and whose code has stock are listed for the
        // question.
        for (PdtTreeNode* n : m_batchNodes)
            if (n->Data && !n->Data->SortFlg && StyleIdList(n->Data->Styles) != StyleIdList(groups) &&
                finance.PdtCodeExists(n->Data->PdtCode, false))
                withStock << n->Data->PdtCode;
        if (!ConfirmGroupChange(withStock))
            return;
        // Every product node gets the new groups, even one whose binding is unchanged; category
        // nodes are skipped.
        for (PdtTreeNode* n : m_batchNodes)
            if (n->Data && !n->Data->SortFlg)
                m_host->Tree->SetNodeStyles(n, list);
        Saved = true;
        accept();
        return;
    }

    const QString fullName = Edit1->text().trimmed();
    const QString shortName = Edit3->text().trimmed();
    const QString code = Edit2->text().trimmed();
    if (fullName.isEmpty()) {
        Msg().Warning(this, m_kindWord + QStringLiteral("全称不能为空!"));
        Edit1->setFocus();
        return;
    }
    if (shortName.isEmpty()) {
        Msg().Warning(this, m_kindWord + QStringLiteral("简称不能为空!"));
        Edit3->setFocus();
        return;
    }
    // With an automatic code, Edit2 holds the code from opening, so the empty and taken checks are
    // skipped.
    if (!CheckBox1->isChecked()) {
        if (code.isEmpty()) {
            Msg().Warning(this, m_kindWord + QStringLiteral("编码不能为空!"));
            Edit2->setFocus();
            return;
        }
        if (m_host->Tree->IsPdtCodeTaken(code, *m_recordRef)) {
            Msg().Warning(this, QStringLiteral("此") + m_kindWord + QStringLiteral("编码已经存在,请输入不同的") +
                                    m_kindWord + QStringLiteral("编码!"));
            Edit2->setFocus();
            return;
        }
    }
    // Only for an edited product: a changed code is refused when the old code has stock or order
    // records, and a change of groups asks first when that code has stock.
    if (!m_add && !m_isCategory) {
        PdtStockDao stock;
        if (code != m_codeAtOpen && stock.PdtCodeHasRecords(m_codeAtOpen)) {
            Msg().Warning(this, QStringLiteral("此商品已有库存或订单记录,不能修改商品编码!"));
            Edit2->setFocus();
            return;
        }
        if (StyleIdList(m_record.Styles) != StyleIdList(groups) &&
            !ConfirmGroupChange(finance.PdtCodeExists(m_codeAtOpen, false) ? QStringList{m_codeAtOpen}
                                                                              : QStringList{}))
            return;
    }
    bool ok = false;
    // A price that does not parse is saved as 0.
    const double price = Edit4->text().trimmed().toDouble(&ok);
    const QString barCode = Edit5->text().trimmed();
    const QString unit = Edit6->text().trimmed();
    const QString rem = Memo1->toPlainText();
    // An edit updates the node; an addition goes in as a child or as a sibling, as the caller
    // chose.
    if (!m_add)
        m_host->UpdatePdtNode(fullName, shortName, code, ok ? price : 0, barCode, unit, rem, list);
    else if (m_asChild)
        m_host->AddChildPdtNode(fullName, shortName, code, ok ? price : 0, barCode, unit, rem, m_isCategory, list);
    else
        m_host->AddSiblingPdtNode(fullName, shortName, code, ok ? price : 0, barCode, unit, rem, m_isCategory, list);
    Saved = true;
    accept();
}
