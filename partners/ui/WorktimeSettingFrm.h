#pragma once
#include "core/ui/kit/ListFrm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// Working hours (start and end of the working day, which decide late and early at the
// clock) and the working days of each month, with the grid of the days set per year.
class TWorktimeSettingFrm : public ListFrm {
    Q_OBJECT
public:
    explicit TWorktimeSettingFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;     // 工作时间开始
    QLineEdit* Edit2 = nullptr;     // 工作时间结束
    QPushButton* Button1 = nullptr; // 确定 (hours)
    QComboBox* ComboBox1 = nullptr; // year
    QComboBox* ComboBox2 = nullptr; // month
    QLineEdit* Edit3 = nullptr;     // 考勤天数
    QPushButton* Button2 = nullptr; // 确定 (days)

    // Shows the stored working hours and the grid of working days.
    void FormShow() override;
    // Stores the working hours; true when stored.
    bool Button1Click();
    // Stores the month's working days; true when stored.
    bool Button2Click();

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString KeyField() const override { return QStringLiteral("YY"); }
    QString RefreshFailText() const override { return QStringLiteral("读取考勤天数失败: "); }
};
