#pragma once
#include "core/ui/kit/FrmBase.h"

class QComboBox;
class QDateEdit;
class QPushButton;

// Corrects the attendance state of any user's day (made when the day has no row).
class TWorkStateEditFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TWorkStateEditFrm(QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr;       // user
    QDateEdit* DateTimePicker1 = nullptr; // day
    QComboBox* ComboBox4 = nullptr;       // state
    QPushButton* Button1 = nullptr;       // 确定

    void FormShow() override;
    // Sets the state; true when stored. Nothing happens without a user and a state.
    bool Button1Click();
};
