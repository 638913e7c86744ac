#pragma once
#include "partners/ui/RefListFrm.h"

class TEmployeeInfoEditFrm;

// The customer-service staff: add, modify, delete (a member with a login is asked a
// second time, since the login goes with the member), export.
class TEmployeeEditFrm : public RefListFrm {
    Q_OBJECT
public:
    explicit TEmployeeEditFrm(QWidget* parent = nullptr);
    TEmployeeInfoEditFrm* InfoFrm();

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString RefreshFailText() const override { return QStringLiteral("读取客服列表失败: "); }
    QString DeleteQuestion() const override { return QStringLiteral("确认删除此供客服信息吗？"); }
    int EditRecord(int id) override;
    // Asks the second question when the member has a login; No calls the delete off.
    DeleteResult DeleteRecord(int id) override;
};
