/*
 * Declares the supplier list window, whose overrides supply the list SQL, the grid columns, the
 * texts, the dialog and the delete.
 */
#pragma once
#include "partners/ui/PartnerListFrm.h"

class TSupplierInfoEditFrm;

// The suppliers, with filters, export and mail.
class TSupplierEditFrm : public PartnerListFrm {
    Q_OBJECT
public:
    explicit TSupplierEditFrm(QWidget* parent = nullptr);

    // The supplier dialog that EditRecord shows for both add and modify.
    TSupplierInfoEditFrm* InfoFrm();

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString RefreshFailText() const override { return QStringLiteral("读取供应商列表失败: "); }
    QString DeleteQuestion() const override { return QStringLiteral("确认删除此供应商信息吗？"); }
    int EditRecord(int id) override;
    DeleteResult DeleteRecord(int id) override;
};
