/*
 * Lists staff logins from SysDao's list query in three columns keyed by EmployeeId. Double click,
 * the edit picture or OpenRecord open the edit window on the current row, and the list is
 * refreshed afterwards whatever the result. Delete asks first, then removes the login through
 * SysDao.
 */
#include "core/ui/EmployeeAuthQryFrm.h"

#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/ui/AdminTexts.h"
#include "core/ui/EmployeeAuthEditFrm.h"

#include <QSqlQueryModel>

TEmployeeAuthQryFrm::TEmployeeAuthQryFrm(QWidget* parent)
    : ListFrm(QStringLiteral("EmployeeAuthQryFrm"), QStringLiteral("客服权限维护"), parent)
{
    resize(560, 400);
    Panel4 = AddHeader(QStringLiteral("Panel4"));
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("modify"), QStringLiteral("修改客服权限"),
                            [this] { Image1Click(); });
    Image2 = AddToolPicture(QStringLiteral("Image2"), QStringLiteral("delete"), QStringLiteral("删除客服权限"),
                            [this] { Image2Click(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"),
                            [this] { Image4Click(); });
    ArrangeList();
}

SqlFragment TEmployeeAuthQryFrm::ListSql() const { return {SysDao::GetEmployeeAuthListSql(), {}}; }

QList<ListColumn> TEmployeeAuthQryFrm::Columns() const
{
    return {{QStringLiteral("EmployeeName"), QStringLiteral("客服名称"), 100},
            {QStringLiteral("AuthGroupName"), QStringLiteral("所属权限组名称"), 150},
            {QStringLiteral("LoginName"), QStringLiteral("系统登录名称"), 150}};
}

QString TEmployeeAuthQryFrm::DeleteTitle() const { return AdminTexts::ConfirmDeleteTitle(); }

void TEmployeeAuthQryFrm::DBGrid1DblClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    // The model and row are passed on, so the edit window reads the cells by position from the
    // same list.
    Sub<TEmployeeAuthEditFrm>(QStringLiteral("TEmployeeAuthEditFrm"))->ShowEmployeeAuth(Model(), row);
    RefreshList();
}

void TEmployeeAuthQryFrm::Image2Click()
{
    const int row = CurrentRow();
    if (row < 0 || !AskDelete())
        return;
    const EmployeeAuthInfo info = TEmployeeAuthEditFrm::RecordOfRow(Model(), row);
    // A member with neither a system nor a login user id has no login stored; the list is only
    // refreshed.
    if (info.SysUserId > 0 || info.LoginUserId > 0) {
        // On a failed delete Guard is given the failure text and the list is left unrefreshed.
        if (!Guard([&] { SysDao().DeleteEmployeeUser(info); }, QStringLiteral("删除客服权限失败: ")))
            return;
    }
    RefreshList();
}
