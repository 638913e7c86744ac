#pragma once
#include "core/ui/kit/ListFrm.h"

class QLabel;
class TShopInfoEditFrm;

// The shops: add, modify, delete (never the default shop 1, nor one that an
// administrator or a staff member belongs to) and export.
class TShopEditFrm : public ListFrm {
    Q_OBJECT
public:
    explicit TShopEditFrm(QWidget* parent = nullptr);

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

    TShopInfoEditFrm* InfoFrm();

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString KeyField() const override { return QStringLiteral("Id"); }
    QString RefreshFailText() const override { return QStringLiteral("读取店铺列表失败: "); }
    QString DeleteQuestion() const override { return QStringLiteral("确认删除此店铺信息吗？"); }
    QString DeleteTitle() const override;
    void OpenRecord() override { Image1Click(); }
};
