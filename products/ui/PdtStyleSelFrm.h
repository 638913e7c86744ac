#pragma once
#include "core/ui/kit/FrmBase.h"
#include "products/PdtDefineInfo.h"

class TQryFrm;

// Asks for one value per style group of a product; hands back the style string and its
// display text ("0" and "0" when cancelled). Enter confirms (on a button Tab went to: that
// button) and Esc cancels from any control of the dialog.
class TPdtStyleSelFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TPdtStyleSelFrm(QWidget* parent = nullptr);
    void FormShow() override;

    TQryFrm* QryFrm = nullptr;
    QPushButton* Button1 = nullptr; // 确定
    QPushButton* Button2 = nullptr; // 取消
    QString PickedStyleString = QStringLiteral("0");
    QString PickedStyleName = QStringLiteral("0");

    // Shows the picker for `product` modally.
    void PickStyle(const PdtDefineInfo& product);
    void Button1Click();
    void Button2Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
