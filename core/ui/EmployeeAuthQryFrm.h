#pragma once
#include "core/ui/kit/ListFrm.h"

class QLabel;
class TEmployeeAuthEditFrm;

// The customer-service staff with their logins: edit a member's login or remove it.
class TEmployeeAuthQryFrm : public ListFrm {
    Q_OBJECT
public:
    explicit TEmployeeAuthQryFrm(QWidget* parent = nullptr);

    QWidget* Panel4 = nullptr;
    QLabel* Image1 = nullptr; // edit
    QLabel* Image2 = nullptr; // delete
    QLabel* Image4 = nullptr; // close

    // Double click on the grid and the edit picture.
    void DBGrid1DblClick();
    void Image1Click() { DBGrid1DblClick(); }
    // The delete picture: removes the current member's login after asking.
    void Image2Click();
    void Image4Click() { accept(); }

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString KeyField() const override { return QStringLiteral("EmployeeId"); }
    QString RefreshFailText() const override { return QStringLiteral("读取客服权限列表失败: "); }
    QString DeleteQuestion() const override { return QStringLiteral("确认删除此客服使用系统权限吗？"); }
    QString DeleteTitle() const override;
    void OpenRecord() override { DBGrid1DblClick(); }
};
