#pragma once
#include "partners/ui/RefListFrm.h"

class TShopInfoEditFrm;

// The shops: add, modify, delete (never the default shop 1, nor one that an
// administrator or a staff member belongs to) and export.
class TShopEditFrm : public RefListFrm {
    Q_OBJECT
public:
    explicit TShopEditFrm(QWidget* parent = nullptr);
    TShopInfoEditFrm* InfoFrm();

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString RefreshFailText() const override { return QStringLiteral("读取店铺列表失败: "); }
    QString DeleteQuestion() const override { return QStringLiteral("确认删除此店铺信息吗？"); }
    int EditRecord(int id) override;
    DeleteResult DeleteRecord(int id) override;
};
