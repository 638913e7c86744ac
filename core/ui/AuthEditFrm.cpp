/*
 * Editor for rights groups. It shows the group list, a name box with add, modify and delete
 * buttons, and a scrollable column of check boxes, one per right. All editing happens in m_groups
 * in memory, and each real change clears that group's Saved flag. SaveGroups writes only unsaved
 * groups, either from the Save picture or whenever the dialog closes through done. A group whose
 * AuthGroupId is not -1 refuses modification and deletion. m_loading stops CheckBoxClick from
 * reacting while the code itself sets the boxes.
 */
#include "core/ui/AuthEditFrm.h"

#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/SysDao.h"
#include "core/ui/AdminTexts.h"
#include "core/ui/AuthNewFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/Theme.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

// Lists every catalogue row from 0 to 36 once. Box i is labelled with catalogue row
// DisplayOrder[i], while ShowGroupRights and BuildAuthString treat box i as right number i. For
// example, box 4 shows the label of row 29 and stores right 4.
const std::array<int, TAuthEditFrm::RightCount> TAuthEditFrm::DisplayOrder = {
    0, 1, 2, 3, 29, 34, 4, 5, 6, 30, 35, 7, 8, 28, 9, 10, 36, 25, 23,
    11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 26, 21, 22, 24, 27, 31, 32, 33};

namespace {
// A light blue-grey that marks the rights panel as locked.
QColor InactiveCaptionGradient() { return QColor(215, 228, 242); }

// Also sets the colour for the disabled state, so the panel keeps it while its boxes are disabled.
void Colour(QWidget* w, QPalette::ColorRole role, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(role, c);
    pal.setColor(QPalette::Disabled, role, c);
    w->setPalette(pal);
}
} // namespace

TAuthEditFrm::TAuthEditFrm(QWidget* parent) : FrmBase(QStringLiteral("AuthEditFrm"), QStringLiteral("系统权限组管理"), parent)
{
    resize(760, 560);
    QVBoxLayout* outer = PaddedOuter();
    // Zero margins let the toolbar panel reach the window edges. The body layout adds its own 8 px
    // padding.
    outer->setContentsMargins(0, 0, 0, 0);

    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(54);
    SetHeaderColor(Panel4);
    Image3 = MakeToolbarPicture(Panel4, QStringLiteral("save"), QStringLiteral("保存"));
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->move(10, 7);
    Image4 = MakeToolbarPicture(Panel4, QStringLiteral("close"), QStringLiteral("保存并退出"));
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->move(60, 7);
    outer->addWidget(Panel4);
    // Both pictures go through ToolbarClick, which tells them apart by sender.
    m_toolbar.Init({Image3, Image4}, Panel4, [this](QObject* sender) { ToolbarClick(sender); });

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    outer->addLayout(body, 1);

    auto* groupsBox = new QGroupBox(QStringLiteral("权限组列表"), this);
    groupsBox->setObjectName(QStringLiteral("Panel2"));
    auto* groupsLayout = new QVBoxLayout(groupsBox);
    ListBox1 = new QListWidget(groupsBox);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    groupsLayout->addWidget(ListBox1);
    body->addWidget(groupsBox, 1);

    auto* opsBox = new QGroupBox(QStringLiteral("基本操作"), this);
    opsBox->setObjectName(QStringLiteral("Panel3"));
    auto* opsLayout = new QVBoxLayout(opsBox);
    Edit1 = new QLineEdit(opsBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEnabled(false); // read-only until a group is being added or renamed
    Theme::SetReadOnlyLook(Edit1);
    opsLayout->addWidget(Edit1);
    const char* const names[3] = {"Button1", "Button2", "Button3"};
    const char* const captions[3] = {"新增自定义权限组", "修改自定义权限组", "删除自定义权限组"};
    QPushButton** buttons[3] = {&Button1, &Button2, &Button3};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), opsBox);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setFixedSize(150, 30);
        opsLayout->addWidget(b);
        *buttons[i] = b;
    }
    opsLayout->addStretch();
    body->addWidget(opsBox);

    auto* rightsBox = new QGroupBox(QStringLiteral("权限列表"), this);
    rightsBox->setObjectName(QStringLiteral("Panel1"));
    auto* rightsLayout = new QVBoxLayout(rightsBox);
    ScrollBox1 = new QScrollArea(rightsBox);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    Panel8 = new QWidget;
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setAutoFillBackground(true);
    // Gives one 15 px row per right plus 20 px of margin. Box i sits at y = 10 + 15·i, so box 3 is
    // at y 55.
    Panel8->setFixedSize(300, RightCount * 15 + 20);
    ScrollBox1->setWidget(Panel8);
    ScrollBox1->setMinimumWidth(330);
    rightsLayout->addWidget(ScrollBox1);
    body->addWidget(rightsBox, 1);

    MakePictureButton(Button1, [this] { Button1Click(); });
    MakePictureButton(Button2, [this] { Button2Click(); });
    MakePictureButton(Button3, [this] { Button3Click(); });
    // Any change of the selected group (mouse or keyboard) shows that group; the check
    // boxes must never show one group while another is selected.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) { Guard([&] { ListBox1Click(row); }); });
    // textEdited fires only for the user's typing, not for setText, so loading a name into Edit1
    // never marks a group changed.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { Guard([&] { Edit1KeyUp(); }); });

    for (int i = 0; i < RightCount; ++i) {
        auto* box = new QCheckBox(Panel8);
        box->setObjectName(QStringLiteral("AuthCheckBox%1").arg(i));
        box->setGeometry(10, i * 15 + 10, 14, 14);
        // clicked fires only on the user's action, not on setChecked. CheckBoxClick also returns
        // early while m_loading is set.
        connect(box, &QCheckBox::clicked, this, [this] { Guard([&] { CheckBoxClick(); }); });
        m_checks << box;
        auto* label = new QLabel(Panel8);
        label->setObjectName(QStringLiteral("AuthLabel%1").arg(i));
        label->move(25, i * 15 + 10);
        m_labels << label;
    }
}

void TAuthEditFrm::FormShow()
{
    // The rights catalogue, in display order.
    m_catalogue.clear();
    // If the read fails the catalogue stays empty and every label is blank, but the groups still
    // load.
    Guard([this] { m_catalogue = SysDao().GetCodes(QStringLiteral("AuthType")); },
          QStringLiteral("读取权限列表失败: "));
    for (int i = 0; i < RightCount; ++i) {
        const int row = DisplayOrder[size_t(i)];
        // A catalogue shorter than the display row leaves that label empty.
        m_labels.at(i)->setText(row < m_catalogue.size() ? m_catalogue.at(row).FullName : QString());
        m_labels.at(i)->adjustSize();
    }
    LoadGroups();
}

TAuthEditFrm::~TAuthEditFrm() = default;

TAuthNewFrm* TAuthEditFrm::NewFrm()
{
    return Sub<TAuthNewFrm>(QStringLiteral("TAuthNewFrm"));
}

void TAuthEditFrm::LoadGroups()
{
    // A group whose save failed stays as the user left it, to be tried again at the next
    // save: a new one after the stored groups, a changed one in place of its row. A
    // changed group whose row another workstation deleted meanwhile is gone with it.
    QList<AuthGroupInfo> unsaved;
    // Copies are taken before m_groups is cleared, since the fresh read replaces it.
    for (const AuthGroupInfo& g : std::as_const(m_groups))
        if (!g.Saved)
            unsaved << g;
    m_loading = true;
    ListBox1->clear();
    m_groups.clear();
    const bool read =
        Guard([this] { m_groups = SysDao().GetAllAuthGroups(); }, QStringLiteral("读取权限组失败: "));
    for (const AuthGroupInfo& g : std::as_const(unsaved)) {
        const auto stored = std::find_if(m_groups.begin(), m_groups.end(),
                                         [&](const AuthGroupInfo& s) { return s.Id == g.Id; });
        // Example: if rows 3, 5 and 7 are read back, an unsaved group with Id 5 replaces row 5,
        // and one with Id -1 is appended. An unsaved group with Id 9 is dropped, unless the read
        // failed, in which case it is appended as well.
        if (g.Id != -1 && stored != m_groups.end())
            *stored = g;
        else if (g.Id == -1 || !read)
            m_groups << g;
    }
    for (const AuthGroupInfo& g : m_groups)
        ListBox1->addItem(g.AuthGroupName);
    m_loading = false;
    SelectGroup(m_groups.isEmpty() ? -1 : 0);
}

int TAuthEditFrm::SelectedRow() const
{
    const int row = ListBox1->currentRow();
    // Returns -1 for no selection and for any list row that has no group behind it.
    return row >= 0 && row < m_groups.size() ? row : -1;
}

void TAuthEditFrm::SelectGroup(int row)
{
    if (row >= 0 && row < m_groups.size())
        ListBox1->setCurrentRow(row);
    // setCurrentRow emits currentRowChanged only when the row actually changes, so this direct
    // call makes the display refresh even when the row stays the same.
    ListBox1Click(row);
}

void TAuthEditFrm::ListBox1Click(int row)
{
    if (row >= 0 && row < m_groups.size() && row != ListBox1->currentRow())
        ListBox1->setCurrentRow(row);
    // Loading the name and the boxes must not count as edits. Edit1 and the rights stay locked
    // until Modify unlocks them.
    m_loading = true;
    ShowGroupRights();
    Edit1->setEnabled(false);
    Theme::SetReadOnlyLook(Edit1);
    const int sel = SelectedRow();
    Edit1->setText(sel >= 0 ? m_groups.at(sel).AuthGroupName : QString());
    SetRightsEditable(false);
    m_loading = false;
}

void TAuthEditFrm::ShowGroupRights()
{
    // Restores the caller's m_loading value rather than clearing it, so ListBox1Click keeps its
    // own setting.
    const bool wasLoading = m_loading;
    m_loading = true;
    for (QCheckBox* c : m_checks)
        c->setChecked(false);
    const int sel = SelectedRow();
    if (sel >= 0)
        for (int n : ParseAuthString(m_groups.at(sel).AuthString))
            if (n >= 0 && n < m_checks.size())
                m_checks.at(n)->setChecked(true);
    m_loading = wasLoading;
}

QString TAuthEditFrm::BuildAuthString() const
{
    QList<int> ticked;
    for (int i = 0; i < m_checks.size(); ++i)
        if (m_checks.at(i)->isChecked())
            ticked << i;
    return MakeAuthString(ticked);
}

void TAuthEditFrm::SetRightsEditable(bool editable)
{
    // A locked box passes the keyboard on to the next box, and the list scrolls after it,
    // box by box to its end: the keyboard goes to the group list first.
    if (!editable && Panel8->isAncestorOf(focusWidget()))
        ListBox1->setFocus();
    for (QCheckBox* c : m_checks)
        c->setEnabled(editable);
    // White while the rights are editable, blue-grey while they are locked.
    Colour(Panel8, QPalette::Window, editable ? QColor(Qt::white) : InactiveCaptionGradient());
}

void TAuthEditFrm::Button1Click()
{
    TAuthNewFrm* frm = NewFrm();
    // Cancelling, or confirming a blank name, adds nothing.
    if (!frm->Execute())
        return;
    const QString name = frm->Edit1->text().trimmed();
    if (name.isEmpty())
        return;
    AuthGroupInfo g;
    // Id -1 means the group is not yet in the database. AuthGroupId -1 marks a custom group, which
    // can be modified and deleted. Saved false makes the next SaveGroups insert it.
    g.Id = -1;
    g.AuthGroupId = -1;
    g.AuthGroupName = name;
    g.Saved = false;
    m_groups << g;
    ListBox1->addItem(name);
    SelectGroup(m_groups.size() - 1);
}

void TAuthEditFrm::Button2Click()
{
    const int sel = SelectedRow();
    if (sel < 0)
        return;
    // Any AuthGroupId other than -1 marks a built-in group.
    if (m_groups.at(sel).AuthGroupId != -1) {
        Msg().Information(this, QStringLiteral("系统权限组不能被修改!"));
        return;
    }
    Edit1->setEnabled(true);
    Theme::SetReadOnlyLook(Edit1, false);
    SetRightsEditable(true);
}

void TAuthEditFrm::Edit1KeyUp()
{
    const int sel = SelectedRow();
    if (sel < 0 || !Edit1->isEnabled())
        return;
    AuthGroupInfo& g = m_groups[sel];
    // Text that ends up equal to the name, for example after typing and then undoing, leaves Saved
    // untouched.
    if (Edit1->text() == g.AuthGroupName)
        return;
    g.AuthGroupName = Edit1->text();
    g.Saved = false;
    // The list row follows the typing live. Trimming happens only at save.
    ListBox1->item(sel)->setText(g.AuthGroupName);
}

void TAuthEditFrm::CheckBoxClick()
{
    if (m_loading)
        return;
    const int sel = SelectedRow();
    if (sel < 0)
        return;
    const QString s = BuildAuthString();
    AuthGroupInfo& g = m_groups[sel];
    // Only a real change to the string marks the group unsaved, so re-ticking the same set leaves
    // Saved as it was.
    if (s != g.AuthString) {
        g.AuthString = s;
        g.Saved = false;
    }
}

void TAuthEditFrm::Button3Click()
{
    const int sel = SelectedRow();
    if (sel < 0)
        return;
    // A copy, because the entry is removed from m_groups further down.
    const AuthGroupInfo g = m_groups.at(sel);
    if (g.AuthGroupId != -1) {
        Msg().Information(this, QStringLiteral("系统权限组不能被删除!"));
        return;
    }
    if (Msg().YesNo(this, QStringLiteral("确认删除此权限组吗？"), AdminTexts::ConfirmDeleteTitle()) != MessageService::Yes)
        return;
    bool inUse = false;
    const bool deleted = Guard(
        [&] {
            // A group with Id -1 was never written, so it is only removed from the list, without a
            // database call.
            if (g.Id != -1)
                inUse = SysDao().DeleteAuthGroup(g.Id) == DeleteOutcome::InUse;
        },
        QStringLiteral("删除权限组失败: "));
    if (inUse)
        Msg().Information(this, QStringLiteral("此权限组已经被分配，不能被删除,若要删除,请先解除分配!"));
    if (!deleted || inUse)
        return;
    m_groups.removeAt(sel);
    // m_groups and the list shrink together so rows keep matching indexes. takeItem hands over
    // ownership, hence the delete.
    delete ListBox1->takeItem(sel);
    SelectGroup(m_groups.isEmpty() ? -1 : 0);
}

int TAuthEditFrm::SaveGroups()
{
    int written = 0;
    bool failed = false;
    for (int i = 0; i < m_groups.size(); ++i) {
        AuthGroupInfo& g = m_groups[i];
        if (g.Saved)
            continue;
        g.AuthGroupName = g.AuthGroupName.trimmed();
        if (QListWidgetItem* item = ListBox1->item(i))
            item->setText(g.AuthGroupName);
        // The number in messages counts from 1, so the group at index 2 is reported as group 3.
        const QString number = QString::number(i + 1);
        if (g.AuthGroupName.isEmpty()) {
            Msg().Information(this, QStringLiteral("第") + number + QStringLiteral("组权限组名称不能为空,此组保存失败!"));
            // A skipped group stays unsaved and is tried again at the next save.
            continue;
        }
        // The name must differ from every other group's: the groups above it as they
        // stand, and the saved groups below it (whose rows hold their names). An unsaved
        // group below it with the same name is refused in its own turn.
        bool duplicate = false;
        for (int j = 0; j < m_groups.size() && !duplicate; ++j) {
            if (j == i || (j > i && !m_groups.at(j).Saved))
                continue;
            // The comparison ignores case: "Admin" and "ADMIN" clash.
            duplicate = m_groups.at(j).AuthGroupName.trimmed().compare(g.AuthGroupName, Qt::CaseInsensitive) == 0;
        }
        if (duplicate) {
            Msg().Information(this, QStringLiteral("第") + number + QStringLiteral("组权限组名称重复,此组保存失败!"));
            continue;
        }
        // Guard gets the general failure prefix and also a duplicate-name text as its third
        // argument.
        const bool saved = Guard(
            [&] {
                SysDao dao;
                if (g.Id == -1)
                    g.Id = dao.AddAuthGroup(g.AuthGroupName, g.AuthString);
                else
                    dao.UpdateAuthGroup(g.Id, g.AuthGroupName, g.AuthString);
            },
            QStringLiteral("第") + number + QStringLiteral("组权限组保存失败: "),
            QStringLiteral("第") + number + QStringLiteral("组权限组名称重复,此组保存失败!"));
        if (!saved) {
            failed = true;
            continue;
        }
        g.Saved = true;
        ++written;
    }
    // The summary appears only when something was written and no database write failed. Groups
    // skipped for an empty or duplicate name do not count as failures.
    if (written > 0 && !failed)
        Msg().Information(this, QStringLiteral("操作信息已保存!"));
    return written;
}

void TAuthEditFrm::Image3Click() { SaveGroups(); }

void TAuthEditFrm::Image4Click() { done(QDialog::Accepted); }

void TAuthEditFrm::done(int result)
{
    // Every close through done saves first, including accept and reject, which call done. The
    // dialog still closes when some groups fail to save.
    SaveGroups();
    QDialog::done(result);
}

void TAuthEditFrm::ToolbarClick(QObject* sender)
{
    if (sender == Image3)
        Image3Click();
    else if (sender == Image4)
        Image4Click();
}
