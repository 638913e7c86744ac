#pragma once
#include "core/ui/kit/RecordDlg.h"

#include <QDate>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// One booking of income that does not come from sales, as the window reads it.
struct OtherIncomeEntry {
    QDate Date;
    int IncomeType = -1;
    QString AmountText; // the amount as typed (trimmed)
    double Amount = 0;  // the amount read from AmountText once it is a number
    int OperatorId = -1;
    QString Rem;
    qint64 Id = -1; // the row written by the last save
};

// Books one other income (date, type, amount, handler, remark) as a positive row of
// OtherIncome; a leading "-" books an expense. The window keeps its values after a
// save, so the same entry can be saved again, and type, amount and remark stay for the
// next showing.
class TOtherIncomeEditFrm : public RecordDlg<OtherIncomeEntry> {
    Q_OBJECT
public:
    explicit TOtherIncomeEditFrm(QWidget* parent = nullptr);

    QDateEdit* DateTimePicker1 = nullptr; // 收入日期
    QComboBox* ComboBox1 = nullptr;       // 收入类型 (code list IncomeType)
    QLabel* Label6 = nullptr;             // 收入来源
    QComboBox* ComboBox2 = nullptr;       // 经手人 (system users)
    QLineEdit* Edit1 = nullptr;           // 收入金额
    QPlainTextEdit* Memo1 = nullptr;      // 备注
    QPushButton* Button1 = nullptr;       // 确定

    // Each showing: today's date and the handlers (the logged-in user chosen); the type
    // chosen last, the amount and the remark as they were left.
    void FormShow() override;
    void ComboBox1Change();
    // "确定": checks and writes one row. True when a row was written.
    bool Button1Click() { return SaveClick(); }

protected:
    void LoadFields(const OtherIncomeEntry&) override {}
    OtherIncomeEntry ReadFields(const OtherIncomeEntry& held) const override;
    void Checks(CheckList& checks, const OtherIncomeEntry& entry) override;
    void WriteRecord(OtherIncomeEntry& entry) override;
    QString FailureText() const override { return QStringLiteral("保存收入失败: "); }
    bool CloseAfterSave() const override { return false; }
};
