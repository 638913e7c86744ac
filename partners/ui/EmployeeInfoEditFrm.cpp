/*
 * Edits one staff record in a partner dialog. The constructor builds seven line edits, a shop
 * combo and a remark, and LoadFields fills them from a record, where Id < 0 means add. ReadFields
 * copies them back over the held record, Checks validates the result, and WriteRecord updates or
 * inserts it through the employee data layer.
 */
#include "partners/ui/EmployeeInfoEditFrm.h"

#include "core/CommonInfo.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "partners/EmployeeDao.h"
#include "partners/ui/PartnerUi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Same order as the Edits indices and the filters array in the constructor; index 6 is the base
// salary.
const char* const kCaptions[] = {"客服名称", "电子邮箱", "MSN号", "QQ号", "旺旺号", "手机号", "底薪"};
} // namespace

TEmployeeInfoEditFrm::TEmployeeInfoEditFrm(QWidget* parent)
    : PartnerDlg(QStringLiteral("EmployeeInfoEditFrm"), QStringLiteral("增加客服信息"), QStringLiteral("修改客服信息"),
                 parent)
{
    QFormLayout* form = AddForm(16);
    // One key filter per row; nullopt leaves the name and 旺旺号 rows unfiltered.
    const std::optional<KeyFilterKind> filters[] = {std::nullopt,          KeyFilterKind::Email, KeyFilterKind::Email,
                                                    KeyFilterKind::Digit,  std::nullopt,         KeyFilterKind::Digit,
                                                    KeyFilterKind::Decimal};
    for (int i = 0; i < 7; ++i)
        Edits[i] = AddEdit(form, QStringLiteral("Edit%1").arg(i + 1), QString::fromUtf8(kCaptions[i]), filters[i],
                           false, 170);
    ComboBox2 = AddCombo(form, QStringLiteral("ComboBox2"), QStringLiteral("隶属店铺"), 170);
    Memo1 = AddMemo(form, QStringLiteral("Memo1"), QStringLiteral("备注"), 55, 170);
    // The save button must exist before LoadFields runs, since ShowMode sets its text.
    AddSaveButton();
}

std::optional<EmployeeInfo> TEmployeeInfoEditFrm::ReadById(int id) { return EmployeeDao().GetEmployeeById(id); }

void TEmployeeInfoEditFrm::LoadFields(const EmployeeInfo& r)
{
    const bool modify = r.Id >= 0;
    ShowMode(!modify);
    Edits[0]->setText(r.EmployeeName);
    Edits[1]->setText(r.EMail);
    Edits[2]->setText(r.MSN);
    Edits[3]->setText(r.QQ);
    Edits[4]->setText(r.WangWang);
    Edits[5]->setText(r.Phone);
    // An added member starts with a blank salary rather than 0.
    Edits[6]->setText(modify ? FormatNumber(r.Salary) : QString());
    Memo1->setPlainText(r.Rem);
    ComboBox2->clear();
    AddItemsToComboBox(ComboBox2, GetCommonInfo()->GetInfoList<ShopInfo>());
    // The first shop is chosen by default; with no shop listed nothing is chosen.
    ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
    // The member's shop by its id; a shop that is gone leaves the first one chosen.
    if (modify)
        SelectComboId(ComboBox2, r.Shop);
    Edits[0]->setFocus();
}

EmployeeInfo TEmployeeInfoEditFrm::ReadFields(const EmployeeInfo& held) const
{
    // Starting from the held record keeps fields the form does not show, such as Id, which
    // WriteRecord uses to tell an add from a modify.
    EmployeeInfo r = held;
    r.EmployeeName = Edits[0]->text().trimmed();
    r.EMail = Edits[1]->text().trimmed();
    r.MSN = Edits[2]->text().trimmed();
    r.QQ = Edits[3]->text().trimmed();
    r.WangWang = Edits[4]->text().trimmed();
    r.Phone = Edits[5]->text().trimmed();
    r.Salary = Edits[6]->text().trimmed().toDouble(); // checked below
    r.Shop = int(GetComboId(ComboBox2));
    r.Rem = Memo1->toPlainText();
    return r;
}

void TEmployeeInfoEditFrm::Checks(CheckList& checks, const EmployeeInfo& r)
{
    checks
        .Need([&] { return !r.EmployeeName.isEmpty() && r.EmployeeName != QLatin1String("0"); },
              EmployeeDao::NoNameText(), Edits[0])
        .Need([&] { return partner_ui::EmptyOr(Edits[1]->text(), IsValidEmail); },
              QStringLiteral("电子邮件格式有误,请重新输入!"), Edits[1])
        .Need([&] { return partner_ui::EmptyOr(Edits[2]->text(), IsValidEmail); }, QStringLiteral("MSN格式有误,请重新输入!"),
              Edits[2])
        .Need([&] { return partner_ui::EmptyOr(Edits[5]->text(), IsValidMobile); },
              QStringLiteral("手机号码格式有误,请重新输入!"), Edits[5])
        // The key filter stops typed keys only; a pasted text may still be no number.
        .Need(
            [&] {
                // Trimmed like ReadFields: empty passes, "12.5" passes, "12a" fails.
                const QString salary = Edits[6]->text().trimmed();
                bool ok = salary.isEmpty();
                if (!ok)
                    salary.toDouble(&ok);
                return ok;
            },
            QStringLiteral("底薪格式有误,请输入数字!"), Edits[6])
        .Need([&] { return r.Shop >= 0; }, QStringLiteral("请选择客服隶属的店铺!"), ComboBox2);
}

void TEmployeeInfoEditFrm::WriteRecord(EmployeeInfo& r)
{
    EmployeeDao dao;
    // An update keeps the Id; AddEmployee's returned id is written into r, which the caller holds
    // by reference.
    if (r.Id >= 0)
        dao.UpdateEmployee(r);
    else
        r.Id = dao.AddEmployee(r);
}
