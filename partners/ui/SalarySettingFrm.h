#pragma once
#include "core/ui/kit/FrmBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The commission rule of the salary payment: a mode (per piece sold, a percentage of the
// sales amount, none), the percentage and the amount per piece. The window shows what
// the user last typed or saved: a change typed and not saved stays from one showing to
// the next; once saved (or before anything is typed) each showing reads the stored rule,
// so a rule another workstation saved meanwhile is shown, never written over unseen.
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
    // A change of mode, rate or amount not made by the window itself.
    void Touched();
    bool m_filling = false; // the window is setting its own fields
    bool m_typed = false;   // changed by the user since the rule was last read or saved
};
