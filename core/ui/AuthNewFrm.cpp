/*
 * Asks for a new group name through the record-dialog steps. Execute clears Confirmed and shows
 * the edit's current text, the check refuses a blank name, and a passed save only sets Confirmed.
 */
#include "core/ui/AuthNewFrm.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TAuthNewFrm::TAuthNewFrm(QWidget* parent) : RecordDlg(QStringLiteral("AuthNewFrm"), QStringLiteral("新增权限组"), parent)
{
    Edit1 = AddEdit(AddForm(), QStringLiteral("Edit1"), QStringLiteral("自定义权限组名称:"));
    Button1 = AddButton(AddButtonRow(), QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
}

bool TAuthNewFrm::Execute()
{
    Confirmed = false;
    // The name typed at the showing before is offered again.
    ShowRecord(Edit1->text());
    return Confirmed;
}

void TAuthNewFrm::LoadFields(const QString& name) { Edit1->setText(name); }
QString TAuthNewFrm::ReadFields(const QString&) const { return Edit1->text(); }

void TAuthNewFrm::Checks(CheckList& checks, const QString& name)
{
    // A name of spaces only counts as empty, but ReadFields passes the text on untrimmed.
    checks.Need([&] { return !name.trimmed().isEmpty(); }, QStringLiteral("名称不能为空!"), Edit1);
}
