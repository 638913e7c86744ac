#pragma once
#include "core/ui/kit/ListFrm.h"

class QLabel;

// The customer-service staff: add, modify, delete (a member with a login is asked a
// second time, since the login goes with the member), export.
class TEmployeeEditFrm : public ListFrm {
    Q_OBJECT
public:
    explicit TEmployeeEditFrm(QWidget* parent = nullptr);

    QLabel* Image3 = nullptr; // add
    QLabel* Image1 = nullptr; // modify
    QLabel* Image2 = nullptr; // delete
    QLabel* Image5 = nullptr; // export
    QLabel* Image4 = nullptr; // close

    void AddClick();
    // Also the double click; nothing when the list is empty.
    void ModifyClick();
    // Returns true when a member was deleted.
    bool DeleteClick();

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString KeyField() const override { return QStringLiteral("Id"); }
    QString RefreshFailText() const override { return QStringLiteral("读取客服列表失败: "); }
    QString DeleteQuestion() const override { return QStringLiteral("确认删除此供客服信息吗？"); }
    QString DeleteTitle() const override;
    void OpenRecord() override { ModifyClick(); }
};
