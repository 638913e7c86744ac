/*
 * The window for booking one income that does not come from sales. The constructor builds date,
 * type, source label, handler, amount and remark fields, with "确定" both in the toolbar and on a
 * button row. FormShow resets the date and handler list at each showing and keeps the chosen type
 * if its id is still in the reloaded code list. Saving runs through the RecordDlg base: ReadFields
 * copies the widgets into an OtherIncomeEntry, Checks names the first missing or malformed field,
 * and WriteRecord books the row and keeps its id.
 */
#include "finance/ui/OtherIncomeEditFrm.h"

#include "core/CommonInfo.h"
#include "core/SysRecords.h"
#include "core/ui/kit/ComboFill.h"
#include "finance/OtherIncomeBooking.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TOtherIncomeEditFrm::TOtherIncomeEditFrm(QWidget* parent)
    : RecordDlg(QStringLiteral("OtherIncomeEditFrm"), QStringLiteral("其他非营业收入数据录入"), parent)
{
    AddHeader();
    // The toolbar picture and Button1 both call Button1Click, so either one saves. The close
    // picture calls accept(), so closing the window reports an accepted result.
    AddToolPicture(QStringLiteral("Image3"), QStringLiteral("add"), QStringLiteral("确定"), [this] { Button1Click(); });
    AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("关闭"), [this] { accept(); });
    AddHeaderTitle(QStringLiteral("收入信息"));
    QFormLayout* form = AddForm(16);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(QStringLiteral("收入日期："), DateTimePicker1);
    ComboBox1 = AddCombo(form, QStringLiteral("ComboBox1"), QStringLiteral("收入类型："));
    Label6 = new QLabel(QStringLiteral("收入来源   无"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    // One line high, on the line of its caption: the room the window has to spare goes to
    // the remark.
    Label6->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    form->addRow(QStringLiteral("收入对象："), Label6);
    ComboBox2 = AddCombo(form, QStringLiteral("ComboBox2"), QStringLiteral("经手人："));
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("收入金额："), KeyFilterKind::Decimal);
    Memo1 = AddMemo(form, QStringLiteral("Memo1"), QStringLiteral("备注："));
    Button1 = AddButton(AddButtonRow(), QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
    // QComboBox::activated fires only on a choice made by the user. The programmatic index changes
    // in FormShow therefore never reset Label6.
    connect(ComboBox1, &QComboBox::activated, this, Guarded(this, [this] { ComboBox1Change(); }));
    resize(375, 436);
}

void TOtherIncomeEditFrm::FormShow()
{
    // Today and the logged-in user at every showing. Type, amount and remark stay as the
    // showing before left them (no type chosen until one is picked); they are booked only
    // by "确定", as shown.
    DateTimePicker1->setDate(QDate::currentDate());
    CommonInfo* ci = GetCommonInfo();
    // The chosen id is read before FillCodeCombo replaces the items. If nothing was chosen, or the
    // old id is missing from the new list, the combo is left with no current item, so Checks asks
    // for a type again.
    const qint64 type = GetComboId(ComboBox1);
    FillCodeCombo(ComboBox1, ci->GetCodeList(CodeListIndex::IncomeType), false);
    if (type < 0 || !SelectComboId(ComboBox1, type))
        ComboBox1->setCurrentIndex(-1);
    // This is the logged-in user's id, or -1 when there is no login info, handed to
    // FillSysUserCombo as the user to preselect.
    const qint64 loggedIn = ci->GetLoginInfo() ? ci->GetLoginInfo()->UserId : -1;
    FillSysUserCombo(ComboBox2, ci->GetInfoList<SysUserInfo>(), false, loggedIn);
}

void TOtherIncomeEditFrm::ComboBox1Change()
{
    // Every type choice puts the source label back to its no-source text. The label feeds nothing
    // into the entry.
    Label6->setText(QStringLiteral("收入来源 无"));
}

OtherIncomeEntry TOtherIncomeEditFrm::ReadFields(const OtherIncomeEntry& held) const
{
    // Starting from held carries over fields this window does not show, such as Id from the last
    // save.
    OtherIncomeEntry e = held;
    e.Date = DateTimePicker1->date();
    e.IncomeType = static_cast<int>(GetComboId(ComboBox1));
    e.AmountText = Edit1->text().trimmed();
    e.OperatorId = static_cast<int>(GetComboId(ComboBox2));
    e.Rem = Memo1->toPlainText();
    // Text that does not parse gives 0 here. The third check rejects that same text, so a
    // malformed amount fails the checks instead of being treated as 0.
    e.Amount = ParseAmount(e.AmountText).value_or(0);
    return e;
}

void TOtherIncomeEditFrm::Checks(CheckList& checks, const OtherIncomeEntry& e)
{
    // Both conditions are needed. A current item whose id is negative still counts as no type
    // chosen.
    checks.Need([&] { return ComboBox1->currentIndex() >= 0 && e.IncomeType >= 0; }, QStringLiteral("请选择收入类型"),
                ComboBox1)
        .Need([&] { return !e.AmountText.isEmpty(); }, QStringLiteral("您还未输入收入金额"), Edit1)
        // The key filter lets a lone "-" or "." through, and a pasted text may be anything.
        .Need([&] { return ParseAmount(e.AmountText).has_value(); }, QStringLiteral("收入金额格式有误,请输入数字!"),
              Edit1)
        .Need([&] { return e.OperatorId >= 0; }, QStringLiteral("请选择经手人"), ComboBox2);
}

void TOtherIncomeEditFrm::WriteRecord(OtherIncomeEntry& e)
{
    // The new row's id is stored back in the entry. Because the window stays open, a second "确定"
    // books another row with the same values.
    e.Id = BookOtherIncome({e.Date, e.IncomeType, e.Amount, -1, e.OperatorId, e.Rem});
}
