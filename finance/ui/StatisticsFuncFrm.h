#pragma once
#include "core/ui/kit/FrmBase.h"

// A panel of six buttons that show the statistics windows without blocking. Each
// button checks the statistics right first, as the module container does.
class TStatisticsFuncFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TStatisticsFuncFrm(QWidget* parent = nullptr);

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;

    // The right every button needs.
    static constexpr int kRight = 20;
    // Shows the registered window of `className` (false when refused or not built).
    bool ShowWindow(const QString& className);
};
