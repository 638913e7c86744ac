#pragma once
#include "core/ui/kit/FrmBase.h"

#include <QString>
#include <array>

class QLabel;
class QLineEdit;
class QRadioButton;

// The "保存选项" dialog of a new order: in which of six states the order is to be stored,
// with the order total, the amount paid in advance and the amount still open. It only
// collects the choice; the editor inserts the order and applies the state.
//
// The sales and the purchase dialog differ only in their texts, states and rights
// (OrderSaveOptionKind). A state that moves goods is offered only to a user with one of
// its rights; the others stay shown but cannot be chosen.
struct OrderSaveOptionKind {
    struct Option {
        QString caption;
        int state;
        QString explanation;
        bool movesGoods; // needs one of `goodsRights`
    };
    QString objectName;
    std::array<Option, 6> options;
    QString prepaidLabel; // Label7
    QString openLabel;    // Label10
    std::array<int, 2> goodsRights; // the sixth option is the one with a typed prepaid amount
};

class TOrderSaveOptionFrm : public FrmBase {
    Q_OBJECT
public:
    // Prepares the dialog for a new order of `total` and shows it modally; returns when
    // it closes. Then Confirmed tells whether it was left with "确定保存".
    void ShowOption(double total);
    // The preparation alone (tests show the dialog through the modal runner).
    void PrepareOption(double total);

    int ChosenState = 0;
    bool Confirmed = false;
    // Amounts as typed (doubles: a 4-byte float would store 85.56 as 85.5599976).
    double OrderTotal = 0;
    double Prepaid = 0;

    // Whether the logged-in user may store a new order in `state`.
    bool StateOffered(int state) const;

    QRadioButton* RadioButton(int i) const { return m_radios[size_t(i)]; } // 0..5
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    void Button1Click();

protected:
    TOrderSaveOptionFrm(const OrderSaveOptionKind& kind, QWidget* parent);

private:
    void RadioClick();
    void Edit2Change();

    OrderSaveOptionKind m_kind;
    std::array<QRadioButton*, 6> m_radios{};
    std::array<QLabel*, 6> m_explanations{};
};
