#pragma once
#include "partners/ui/RefListFrm.h"

class TWarehouseInfoEditFrm;

// The warehouses: add, modify, delete (never the default warehouse 1, nor one that an
// order, a shop or stock names) and export.
class TWarehouseEditFrm : public RefListFrm {
    Q_OBJECT
public:
    explicit TWarehouseEditFrm(QWidget* parent = nullptr);
    TWarehouseInfoEditFrm* InfoFrm();

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString RefreshFailText() const override { return QStringLiteral("读取仓库列表失败: "); }
    QString DeleteQuestion() const override { return QStringLiteral("确认删除此仓库信息吗？"); }
    int EditRecord(int id) override;
    DeleteResult DeleteRecord(int id) override;
};
