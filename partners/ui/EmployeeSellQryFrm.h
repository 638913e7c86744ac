#pragma once
#include "core/ui/kit/ListFrm.h"
#include "partners/ui/StaffCombos.h"

class QComboBox;
class QLabel;
class QPushButton;

// A salesperson's twelve months of one year: pieces sold and sales amount per month. A
// month opens its detail. Staff see only their own figures.
class TEmployeeSellQryFrm : public ListFrm {
    Q_OBJECT
public:
    explicit TEmployeeSellQryFrm(QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr; // year
    QComboBox* ComboBox3 = nullptr; // 销售人员
    QPushButton* Button1 = nullptr; // 查询
    QLabel* Image3 = nullptr;       // query
    QLabel* Image1 = nullptr;       // month detail
    QLabel* Image2 = nullptr;       // export
    QLabel* Image4 = nullptr;       // close

    // This year's figures of the user, the current month's row chosen.
    void FormShow() override;
    bool Button1Click();
    // The chosen month's detail for the same user and year; nothing without a chosen month.
    void Image1Click();

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString KeyField() const override { return QStringLiteral("Mon"); }
    QString RefreshFailText() const override { return QStringLiteral("读取员工业绩失败: "); }
    void OpenRecord() override { Image1Click(); }

private:
    StaffCombos::QueryRow m_query;
};
