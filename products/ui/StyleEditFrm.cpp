/*
 * Edits style groups and the values of the selected group in two side-by-side lists, each with
 * add, rename and delete controls. Each change goes through PdtStyleDao and then reloads the
 * affected list by name, so the item just added or renamed stays selected. Group changes mark
 * CommonInfo's style list dirty before it is read again, and value changes set StyleAttrListDirty,
 * so other windows reread cached lists. Clicking a group reloads its values, and clicking an item
 * copies its text into that list's rename box.
 */
#include "products/ui/StyleEditFrm.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/EnterClicks.h"
#include "core/ui/kit/MessageService.h"
#include "products/PdtStyleDao.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

TStyleEditFrm::TStyleEditFrm(QWidget* parent) : FrmBase(QStringLiteral("StyleEditFrm"), QStringLiteral("规格编辑"), parent)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(12, 12, 12, 12);
    PaddedOuter()->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("所有规格组列表"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("各规格组包含的所有规格"), this), 0, 1);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    grid->addWidget(ListBox1, 1, 0);
    grid->addWidget(ListBox2, 1, 1);
    connect(ListBox1, &QListWidget::itemClicked, this, Guarded(this, [this] { ListBox1Click(); }));
    connect(ListBox2, &QListWidget::itemClicked, this, Guarded(this, [this] { ListBox2Click(); }));

    // Builds one column of controls: an add box and button, a rename box and button, and a delete
    // button. Column 0 gets Edit1 and Edit3 with Button1 to Button3; column 1 gets Edit2 and Edit4
    // with Button4 to Button6, matching the handlers passed in.
    auto ops = [&](int column, const char* title, QLineEdit*& add, QLineEdit*& rename, const char* addCaption,
                   const char* renameCaption, const char* deleteCaption, void (TStyleEditFrm::*onAdd)(),
                   void (TStyleEditFrm::*onRename)(), void (TStyleEditFrm::*onDelete)(), int firstButton) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(QString::fromUtf8(title), this));
        auto* addRow = new QHBoxLayout;
        add = new QLineEdit(this);
        add->setObjectName(QStringLiteral("Edit%1").arg(column == 0 ? 1 : 2));
        addRow->addWidget(add);
        QPushButton* addButton = AddButton(addRow, QStringLiteral("Button%1").arg(firstButton),
                                           QString::fromUtf8(addCaption), [this, onAdd] { (this->*onAdd)(); }, 120, 25);
        // Pressing Enter in the box clicks its button.
        ClickOnEnter(add, addButton);
        box->addLayout(addRow);
        auto* renameRow = new QHBoxLayout;
        rename = new QLineEdit(this);
        rename->setObjectName(QStringLiteral("Edit%1").arg(column == 0 ? 3 : 4));
        renameRow->addWidget(rename);
        QPushButton* renameButton =
            AddButton(renameRow, QStringLiteral("Button%1").arg(firstButton + 1), QString::fromUtf8(renameCaption),
                      [this, onRename] { (this->*onRename)(); }, 120, 25);
        ClickOnEnter(rename, renameButton);
        box->addLayout(renameRow);
        auto* delRow = new QHBoxLayout;
        delRow->addStretch();
        AddButton(delRow, QStringLiteral("Button%1").arg(firstButton + 2), QString::fromUtf8(deleteCaption),
                  [this, onDelete] { (this->*onDelete)(); }, 120, 25);
        box->addLayout(delRow);
        grid->addLayout(box, 2, column);
    };
    ops(0, "规格组列表基本操作", Edit1, Edit3, "增加新规格组", "修改此规格组名称", "删除此规格组",
        &TStyleEditFrm::Button1Click, &TStyleEditFrm::Button2Click, &TStyleEditFrm::Button3Click, 1);
    ops(1, "规格列表基本操作", Edit2, Edit4, "增加新规格", "修改此规格名称", "删除此规格",
        &TStyleEditFrm::Button4Click, &TStyleEditFrm::Button5Click, &TStyleEditFrm::Button6Click, 4);
}

void TStyleEditFrm::FormShow()
{
    // The lists show what is stored each time the window opens (other workstations and
    // the tree editor change groups and bindings too).
    const QString group = ListBox1->currentItem() ? ListBox1->currentItem()->text() : QString();
    // The group is restored by its text, not its row, because the reload may change the order or
    // remove it.
    ReloadGroups(group);
    // With no name given, the first value of the selected group is selected.
    RefreshValueList(QString());
    // The names typed for a new group and a new value stay from the showing before, as
    // they stay after an add.
}

// Ids are stored in Qt::UserRole. Both helpers return -1 with nothing selected, which makes the
// button handlers do nothing.
int TStyleEditFrm::SelectedGroupId() const
{
    return ListBox1->currentItem() ? ListBox1->currentItem()->data(Qt::UserRole).toInt() : -1;
}

int TStyleEditFrm::SelectedValueId() const
{
    return ListBox2->currentItem() ? ListBox2->currentItem()->data(Qt::UserRole).toInt() : -1;
}

void TStyleEditFrm::ReloadGroups(const QString& name)
{
    // Marks the cached group list stale before RefreshGroupList reads it through GetStyleList.
    GetCommonInfo()->StyleListDirty = true;
    RefreshGroupList(name);
}

// Groups with InUse 0 are left out. The item named name is selected, else the first one, else
// none. Edit3 mirrors the selection. With duplicate names, the last match wins.
void TStyleEditFrm::RefreshGroupList(const QString& name)
{
    ListBox1->clear();
    const QList<StyleInfo>& groups = GetCommonInfo()->GetStyleList();
    QListWidgetItem* chosen = nullptr;
    for (const StyleInfo& g : groups) {
        if (g.InUse == 0)
            continue;
        auto* item = new QListWidgetItem(g.StyleName, ListBox1);
        item->setData(Qt::UserRole, g.Id);
        if (g.StyleName == name)
            chosen = item;
    }
    if (!chosen && ListBox1->count() > 0)
        chosen = ListBox1->item(0);
    ListBox1->setCurrentItem(chosen);
    Edit3->setText(chosen ? chosen->text() : QString());
}

void TStyleEditFrm::RefreshValueList(const QString& name)
{
    ListBox2->clear();
    if (ListBox1->count() == 0)
        return; // Edit4 keeps its text: with no value listed, "修改此规格名称" does nothing
    PdtStyleDao dao;
    const std::optional<QList<StyleAttrInfo>> values = dao.GetStyleItems(SelectedGroupId());
    // A failed read and an empty group are treated alike: no values are listed and the rename box
    // is cleared.
    if (!values || values->isEmpty()) {
        Edit4->clear();
        return;
    }
    QListWidgetItem* chosen = nullptr;
    for (const StyleAttrInfo& v : *values) {
        auto* item = new QListWidgetItem(v.ItemName, ListBox2);
        item->setData(Qt::UserRole, v.Id);
        if (v.ItemName == name)
            chosen = item;
    }
    // The list is known to be non-empty here, so item(0) exists and chosen is not null below.
    if (!chosen)
        chosen = ListBox2->item(0);
    ListBox2->setCurrentItem(chosen);
    Edit4->setText(chosen->text());
}

void TStyleEditFrm::ListBox1Click()
{
    // Values are reloaded for the group just clicked and its first value is selected.
    RefreshValueList(QString());
    if (ListBox1->currentItem())
        Edit3->setText(ListBox1->currentItem()->text());
}

void TStyleEditFrm::ListBox2Click()
{
    if (ListBox2->currentItem())
        Edit4->setText(ListBox2->currentItem()->text());
}

// The name of a group to add or rename to: trimmed, not empty, no active group has it.
// Empty when refused (the message was shown).
QString TStyleEditFrm::CheckedGroupName(const QLineEdit* box)
{
    const QString name = box->text().trimmed();
    if (name.isEmpty()) {
        Msg().Warning(this, QStringLiteral("规格组名称不能为空!"));
        return {};
    }
    // Any existing group with this name refuses it. Renaming a group to its own current name is
    // therefore refused too.
    if (PdtStyleDao().FindStyleIdByName(name) != -1) {
        Msg().Warning(this, QStringLiteral("此规格组名称已经存在!"));
        return {};
    }
    return name;
}

// The same for a value of the selected group.
QString TStyleEditFrm::CheckedValueName(const QLineEdit* box)
{
    const QString name = box->text().trimmed();
    if (name.isEmpty()) {
        Msg().Warning(this, QStringLiteral("规格名称不能为空!"));
        return {};
    }
    // Uniqueness is checked only within the selected group, so two groups may hold values with the
    // same name.
    if (PdtStyleDao().StyleItemExists(SelectedGroupId(), name)) {
        Msg().Warning(this, QStringLiteral("此规格名称已经存在!"));
        return {};
    }
    return name;
}

void TStyleEditFrm::Button1Click()
{
    const QString name = CheckedGroupName(Edit1);
    if (name.isEmpty())
        return;
    StyleInfo style;
    style.StyleName = name;
    PdtStyleDao dao;
    const bool ok = Guard([&] { dao.AddStyle(style); }, QStringLiteral("增加规格组失败: "),
                          QStringLiteral("此规格组名称已经存在!"));
    // On failure the groups reload with no name, so the first group is selected. ListBox1Click
    // then loads that group's values.
    ReloadGroups(ok ? name : QString());
    ListBox1Click();
}

void TStyleEditFrm::Button2Click()
{
    const int id = SelectedGroupId();
    if (id < 0)
        return;
    const QString name = CheckedGroupName(Edit3);
    if (name.isEmpty())
        return;
    StyleInfo style;
    style.StyleName = name;
    // The old name is read before the reload, so a failed rename can reselect it.
    const QString before = ListBox1->currentItem()->text();
    PdtStyleDao dao;
    const bool ok = Guard([&] { dao.UpdateStyle(id, style); }, QStringLiteral("修改规格组名称失败: "),
                          QStringLiteral("此规格组名称已经存在!"));
    ReloadGroups(ok ? name : before);
}

void TStyleEditFrm::Button3Click()
{
    const int id = SelectedGroupId();
    if (id < 0)
        return;
    if (Msg().YesNo(this, QStringLiteral("确认删除此规格组吗？"), QStringLiteral("确认删除")) != MessageService::Yes)
        return;
    PdtStyleDao dao;
    auto refuse = [&](const QString& code) {
        Msg().Warning(this, QStringLiteral("此规格组已被商品编号") + code +
                                QStringLiteral("商品所绑定,不能被删除!若要删除,请先解除绑定!"));
    };
    // The DAO returns the text "0" when no product uses the group. Any other text is shown as the
    // product code in the refusal.
    const QString code = dao.FirstPdtUsingStyle(id);
    if (code != QStringLiteral("0")) {
        refuse(code);
        return;
    }
    // If Guard reports a failure, outcome stays Missing and no refusal is shown. Both lists are
    // reloaded either way.
    DeleteOutcome outcome = DeleteOutcome::Missing;
    Guard([&] { outcome = dao.DeleteStyleGroup(id); }, QStringLiteral("删除规格组失败: "));
    if (outcome == DeleteOutcome::InUse) // bound meanwhile (another workstation saved)
        refuse(dao.FirstPdtUsingStyle(id));
    ReloadGroups(QString());
    RefreshValueList(QString());
}

void TStyleEditFrm::Button4Click()
{
    const int group = SelectedGroupId();
    if (group < 0)
        return;
    const QString name = CheckedValueName(Edit2);
    if (name.isEmpty())
        return;
    PdtStyleDao dao;
    const bool ok = Guard([&] { dao.AddStyleItem(group, name); }, QStringLiteral("增加规格失败: "),
                          QStringLiteral("此规格名称已经存在!"));
    // After the reload, ListBox2Click copies the selected value, the new one on success, into
    // Edit4.
    RefreshValueList(ok ? name : QString());
    GetCommonInfo()->StyleAttrListDirty = true;
    ListBox2Click();
}

void TStyleEditFrm::Button5Click()
{
    const int id = SelectedValueId();
    if (id < 0)
        return;
    const QString name = CheckedValueName(Edit4);
    if (name.isEmpty())
        return;
    const QString before = ListBox2->currentItem()->text();
    PdtStyleDao dao;
    const bool ok = Guard([&] { dao.RenameStyleItem(id, name); }, QStringLiteral("修改规格名称失败: "),
                          QStringLiteral("此规格名称已经存在!"));
    // A failed rename reselects the value under its old name.
    RefreshValueList(ok ? name : before);
    GetCommonInfo()->StyleAttrListDirty = true;
}

void TStyleEditFrm::Button6Click()
{
    const int id = SelectedValueId();
    if (id < 0)
        return;
    if (Msg().YesNo(this, QStringLiteral("确认删除此规格吗？"), QStringLiteral("确认删除")) != MessageService::Yes)
        return;
    PdtStyleDao dao;
    // The value list is reloaded and the cache marked dirty whether or not the delete succeeded.
    Guard([&] { dao.DeleteStyleItem(id); }, QStringLiteral("删除规格失败: "));
    RefreshValueList(QString());
    GetCommonInfo()->StyleAttrListDirty = true;
}
