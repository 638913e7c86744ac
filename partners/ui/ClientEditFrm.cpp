/*
 * Client list window built on PartnerListFrm. It supplies the list query, the grid columns and the
 * edit and delete steps. It adds a selection mode in which a double-click hands back a client Id
 * instead of editing.
 */
#include "partners/ui/ClientEditFrm.h"

#include "core/SysRecords.h"
#include "core/ui/kit/ModalRunner.h"
#include "partners/ClientDao.h"
#include "partners/ui/ClientInfoEditFrm.h"

#include <QLineEdit>

TClientEditFrm::TClientEditFrm(QWidget* parent)
    : PartnerListFrm(QStringLiteral("ClientEditFrm"), QStringLiteral("客户信息维护"), QStringLiteral("客户"),
                     CodeListIndex::ClientLevel, parent)
{
}

TClientInfoEditFrm* TClientEditFrm::InfoFrm() { return Sub<TClientInfoEditFrm>(QStringLiteral("TClientInfoEditFrm")); }

int TClientEditFrm::ShowForSelect(bool select)
{
    // m_selectedId is reset so that a window closed without a pick reports -1, not the previous
    // choice.
    m_select = select;
    m_selectedId = -1;
    return RunModal(this);
}

void TClientEditFrm::DBGrid1DblClick()
{
    // With no current row, as in an empty grid, a double-click does nothing.
    if (CurrentRow() < 0)
        return;
    if (m_select) {
        m_selectedId = CurrentKey().toInt();
        accept();
        return;
    }
    Image1Click();
}

SqlFragment TClientEditFrm::ListSql() const
{
    return ClientDao().GetClientListSql(Edit1->text(), TypeFilter(), LevelFilter());
}

QList<ListColumn> TClientEditFrm::Columns() const
{
    return {{QStringLiteral("ClientName"), QStringLiteral("VIP客户名称"), 100},
            {QStringLiteral("SourceName"), QStringLiteral("来源"), 60},
            {QStringLiteral("Phone"), QStringLiteral("手机号"), 80},
            {QStringLiteral("EMail"), QStringLiteral("电子邮箱"), 100},
            {QStringLiteral("QQ"), QStringLiteral("QQ号"), 80},
            {QStringLiteral("MSN"), QStringLiteral("MSN号"), 80},
            {QStringLiteral("WangWang"), QStringLiteral("旺旺号"), 80},
            {QStringLiteral("LevelName"), QStringLiteral("等级"), 50},
            {QStringLiteral("Addr"), QStringLiteral("地址"), 150},
            {QStringLiteral("Rem"), QStringLiteral("备注"), 100}};
}

int TClientEditFrm::EditRecord(int id)
{
    TClientInfoEditFrm* dlg = InfoFrm();
    const bool saved = dlg->ShowEdit(id) == QDialog::Accepted;
    // && binds before ?:, so a new Id comes back only for a saved add. For example, id -1 saved as
    // 42 gives 42, id 7 saved gives -1, and a cancel gives -1.
    return saved && id < 0 ? dlg->GetRecord().Id : -1;
}

DeleteResult TClientEditFrm::DeleteRecord(int id) { return ClientDao().DeleteClient(id); }
