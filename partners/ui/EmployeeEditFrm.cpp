/*
 * Maintains the customer-service staff list on the shared reference-list frame. The list reads the
 * employee query into the columns below. Adding and modifying go through the employee info dialog.
 * Deleting goes through the employee data layer, with an extra question for a member who has a
 * login.
 */
#include "partners/ui/EmployeeEditFrm.h"

#include "core/SysDao.h"
#include "core/ui/kit/MessageService.h"
#include "partners/EmployeeDao.h"
#include "partners/ui/EmployeeInfoEditFrm.h"

TEmployeeEditFrm::TEmployeeEditFrm(QWidget* parent)
    : RefListFrm({QStringLiteral("EmployeeEditFrm"), QStringLiteral("员工信息维护"), QStringLiteral("客服"), QString()},
                 parent)
{
    resize(860, 460);
    ArrangeList();
}

TEmployeeInfoEditFrm* TEmployeeEditFrm::InfoFrm()
{
    return Sub<TEmployeeInfoEditFrm>(QStringLiteral("TEmployeeInfoEditFrm"));
}

SqlFragment TEmployeeEditFrm::ListSql() const { return EmployeeDao().GetEmployeeListSql(); }

QList<ListColumn> TEmployeeEditFrm::Columns() const
{
    return {{QStringLiteral("EmployeeName"), QStringLiteral("客服名称"), 100},
            {QStringLiteral("EMail"), QStringLiteral("电子邮箱"), 80},
            {QStringLiteral("MSN"), QStringLiteral("MSN号"), 80},
            {QStringLiteral("QQ"), QStringLiteral("QQ号"), 80},
            {QStringLiteral("WangWang"), QStringLiteral("旺旺号"), 80},
            {QStringLiteral("Phone"), QStringLiteral("手机号"), 80},
            {QStringLiteral("Salary"), QStringLiteral("底薪"), 60},
            {QStringLiteral("ShortName"), QStringLiteral("隶属店铺"), 80},
            {QStringLiteral("Rem"), QStringLiteral("备注"), 150}};
}

int TEmployeeEditFrm::EditRecord(int id)
{
    TEmployeeInfoEditFrm* dlg = InfoFrm();
    const bool saved = dlg->ShowById(id) == QDialog::Accepted;
    // The new member's Id comes back only for an add that was saved (id < 0 and Accepted); a
    // modify or a cancel returns -1.
    return saved && id < 0 ? dlg->GetRecord().Id : -1;
}

DeleteResult TEmployeeEditFrm::DeleteRecord(int id)
{
    // GetEmployeeSysUserId gives -1 for a member without a login, so only members with one reach
    // the question; any answer but Yes refuses with empty text.
    if (SysDao().GetEmployeeSysUserId(id) != -1
        && Msg().YesNo(this, QStringLiteral("此客服已分配系统使用权限,确认删除此客服并删除此客服权限和登录信息吗？"),
                       DeleteTitle())
               != MessageService::Yes)
        return DeleteResult::Refused(QString());
    EmployeeDao().DeleteEmployee(id);
    return DeleteResult::Done();
}
