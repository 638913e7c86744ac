#pragma once
#include "core/ui/kit/FrmBase.h"

class QPushButton;

// A panel of eleven buttons for the finance windows. The query and entry windows are
// shown without blocking, the account histories modally. Each button first checks the
// right of the module-container function that opens the same window; the purchase and
// sales detail windows, which no function opens, need the finance query right.
class TFinanceFuncsFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TFinanceFuncsFrm(QWidget* parent = nullptr);

    static constexpr int kButtonCount = 11;
    // The right of the finance queries, which the detail windows need as well.
    static constexpr int kQueryRight = 19;

    QPushButton* Button1 = nullptr;  // 销售明细
    QPushButton* Button2 = nullptr;  // 采购明细
    QPushButton* Button3 = nullptr;  // 应收明细
    QPushButton* Button4 = nullptr;  // 应付明细
    QPushButton* Button5 = nullptr;  // 营业支出查询
    QPushButton* Button6 = nullptr;  // 收入查询
    QPushButton* Button7 = nullptr;  // 收支总表
    QPushButton* Button8 = nullptr;  // 营业支出
    QPushButton* Button9 = nullptr;  // 供应商账务往来
    QPushButton* Button10 = nullptr; // 其他收入
    QPushButton* Button11 = nullptr; // 客户账务往来

    // Button 1-11 by number (null outside).
    QPushButton* ButtonAt(int n) const;
    // The right button n needs (0 for none).
    static int RightOf(int n);
    // What button n does; false when refused or when its window is not part of the program.
    bool Open(int n);
};
