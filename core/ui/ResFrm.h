#pragma once
#include "core/ui/kit/FrmBase.h"

class QLineEdit;
class QPushButton;
class QTabWidget;

// A window for the developers: empties the stock and finance movement tables and
// computes MD5 digests of a typed text. No menu item or module slot shows it.
class TResFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TResFrm(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QPushButton* Button1 = nullptr;  // 清空销售数据
    QLineEdit* Edit27 = nullptr;     // input
    QLineEdit* Edit28 = nullptr;     // output
    QPushButton* Button17 = nullptr; // digest as text
    QPushButton* Button18 = nullptr; // digest as numbers

    void Button1Click();
    void Button17Click();
    void Button18Click();
};
