#pragma once
#include "core/ui/kit/FrmBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The commission rule of the salary payment: a mode (per piece sold, a percentage of the
// sales amount, none), the percentage and the amount per piece. Each showing reads the
// stored rule afresh (another workstation may have changed it; what was typed and not
// saved before is dropped), so a save writes what the window shows.
class TSalarySettingFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TSalarySettingFrm(QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr; // 员工工资提成方式
    QLineEdit* Edit3 = nullptr;     // rate, percent
    QLineEdit* Edit4 = nullptr;     // amount per piece
    QPushButton* Button1 = nullptr; // 确定

    void FormShow() override;
    // Opens or locks the two entries by the chosen mode (also on a change of the mode).
    void ApplyMode();
    // Stores mode, rate and amount; true when stored.
    bool Button1Click();

private:
    void SetOpen(QLineEdit* edit, bool open);
};
