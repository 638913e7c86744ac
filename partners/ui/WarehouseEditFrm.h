#pragma once
#include "core/ui/kit/ListFrm.h"

class QLabel;
class TWarehouseInfoEditFrm;

// The warehouses: add, modify, delete (never the default warehouse 1, nor one that an
// order, a shop or stock names) and export.
class TWarehouseEditFrm : public ListFrm {
    Q_OBJECT
public:
    explicit TWarehouseEditFrm(QWidget* parent = nullptr);

    QWidget* Panel4 = nullptr;
    QLabel* Image3 = nullptr; // add
    QLabel* Image1 = nullptr; // modify
    QLabel* Image2 = nullptr; // delete
    QLabel* Image7 = nullptr; // export
    QLabel* Image4 = nullptr; // close

    void Image3Click();
    void Image1Click();
    void Image2Click();
    void Image7Click() { ExportClick(); }
    void Image4Click() { accept(); }
    void DBGrid1DblClick() { Image1Click(); }

    TWarehouseInfoEditFrm* InfoFrm();

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString KeyField() const override { return QStringLiteral("Id"); }
    QString RefreshFailText() const override { return QStringLiteral("读取仓库列表失败: "); }
    QString DeleteQuestion() const override { return QStringLiteral("确认删除此仓库信息吗？"); }
    QString DeleteTitle() const override;
    void OpenRecord() override { Image1Click(); }
};
