#include "partners/ui/EmployeeEditFrm.h"

#include "core/SysDao.h"
#include "core/ui/kit/MessageService.h"
#include "partners/EmployeeDao.h"
#include "partners/ui/EmployeeInfoEditFrm.h"

TEmployeeEditFrm::TEmployeeEditFrm(QWidget* parent)
    : ListFrm(QStringLiteral("EmployeeEditFrm"), QStringLiteral("员工信息维护"), parent)
{
    resize(860, 460);
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("add"), QStringLiteral("增加客服"),
                            [this] { AddClick(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("modify"), QStringLiteral("修改客服"),
                            [this] { ModifyClick(); });
    Image2 = AddToolPicture(QStringLiteral("Image2"), QStringLiteral("delete"), QStringLiteral("删除客服"),
                            [this] { DeleteClick(); });
    Image5 = AddToolPicture(QStringLiteral("Image5"), QStringLiteral("export"), QStringLiteral("导出"),
                            [this] { ExportClick(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"),
                            [this] { accept(); });
    ArrangeList();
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

QString TEmployeeEditFrm::DeleteTitle() const { return QStringLiteral("确认删除"); }

void TEmployeeEditFrm::AddClick()
{
    Sub<TEmployeeInfoEditFrm>(QStringLiteral("TEmployeeInfoEditFrm"))->ShowEdit(std::nullopt);
    RefreshList();
}

void TEmployeeEditFrm::ModifyClick()
{
    if (CurrentRow() < 0)
        return;
    Sub<TEmployeeInfoEditFrm>(QStringLiteral("TEmployeeInfoEditFrm"))->ShowEdit(CurrentKey().toInt());
    RefreshList();
}

bool TEmployeeEditFrm::DeleteClick()
{
    if (CurrentRow() < 0 || !AskDelete())
        return false;
    const int id = CurrentKey().toInt();
    int sysUserId = -1;
    if (!Guard([&] { sysUserId = SysDao().GetEmployeeSysUserId(id); }, QStringLiteral("删除客服失败: ")))
        return false;
    if (sysUserId != -1
        && Msg().YesNo(this, QStringLiteral("此客服已分配系统使用权限,确认删除此客服并删除此客服权限和登录信息吗？"),
                       DeleteTitle())
               != MessageService::Yes)
        return false;
    const bool deleted = Guard([&] { EmployeeDao().DeleteEmployee(id); }, QStringLiteral("删除客服失败: "));
    RefreshList();
    return deleted;
}
