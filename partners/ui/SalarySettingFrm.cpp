/*
 * Edits the commission rule of the salary payment: a mode combo plus the rate and per-piece amount
 * entries, read from and saved through SysDao. Every fill the window does itself runs with
 * m_filling set, so only user edits set m_typed. While m_typed holds, FormShow leaves the fields
 * alone; a successful save clears it, so the next showing reads the stored rule again. ApplyMode
 * locks whichever entry the chosen mode does not use.
 */
#include "partners/ui/SalarySettingFrm.h"

#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/MessageService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

TSalarySettingFrm::TSalarySettingFrm(QWidget* parent)
    : FrmBase(QStringLiteral("SalarySettingFrm"), QStringLiteral("客服提成设置"), parent)
{
    AddHeaderTitle(QStringLiteral("客服提成设置"));
    QFormLayout* form = AddForm(16);
    ComboBox1 = AddCombo(form, QStringLiteral("ComboBox1"), QStringLiteral("员工工资提成方式："));
    Edit3 = AddEdit(form, QStringLiteral("Edit3"), QStringLiteral("员工工资按销售额提成比率(%)："),
                    KeyFilterKind::Decimal);
    Edit4 = AddEdit(form, QStringLiteral("Edit4"), QStringLiteral("员工工资按件提成金额(元)："), KeyFilterKind::Decimal);
    Button1 = AddButton(AddButtonRow(), QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
    // A mode change first relocks the entries and then counts as a user change, unless the window
    // is filling its own fields.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, Guarded(this, [this] {
                ApplyMode();
                Touched();
            }));
    for (QLineEdit* e : {Edit3, Edit4})
        connect(e, &QLineEdit::textChanged, this, [this] { Touched(); });
}

void TSalarySettingFrm::Touched()
{
    if (!m_filling)
        m_typed = true;
}

void TSalarySettingFrm::FormShow()
{
    // What was typed and not saved stays, as it was left; otherwise the stored rule as it
    // is now (another workstation may have saved another one since).
    if (m_typed)
        return;
    // m_filling goes back to false however FormShow leaves, including by an exception from the
    // read.
    const QScopedValueRollback filling(m_filling, true);
    // A rule that cannot be read leaves nothing chosen and nothing typed: a save then
    // refuses instead of writing what an earlier showing held.
    FillCodeCombo(ComboBox1, GetCommonInfo()->GetCodeList(CodeListIndex::SalaryAddType), false);
    ComboBox1->setCurrentIndex(-1);
    Edit3->clear();
    Edit4->clear();
    ApplyMode();
    const EmployeeSettingInfo setting = SysDao().GetSalarySetting();
    // The first mode is chosen before SelectComboId, giving the stored mode a starting choice to
    // replace.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    SelectComboId(ComboBox1, setting.SalaryAddType);
    Edit3->setText(FormatNumber(setting.SalaryAddRate));
    Edit4->setText(FormatNumber(setting.SalaryAddAmount));
    // Run again now that the stored mode is chosen; the earlier call, with nothing chosen, had
    // opened both entries.
    ApplyMode();
}

void TSalarySettingFrm::SetOpen(QLineEdit* edit, bool open)
{
    edit->setReadOnly(!open);
    QPalette p = edit->palette();
    // A locked entry takes the sum-row colour and an open one white, so the lock is visible as
    // well as enforced.
    p.setColor(QPalette::Base, open ? QColor(Qt::white) : SumRowColor());
    edit->setPalette(p);
}

void TSalarySettingFrm::ApplyMode()
{
    QString shortName;
    // With nothing chosen or an unknown id, shortName stays empty and the else branch opens both
    // entries.
    if (auto code = GetCommonInfo()->FindCode(int(GetComboId(ComboBox1))))
        shortName = code->ShortName;
    // Per piece sold opens the amount and locks the rate; by sales amount does the reverse.
    if (shortName == QLatin1String("SAT_ByPdtCount")) {
        SetOpen(Edit4, true);
        SetOpen(Edit3, false);
    } else if (shortName == QLatin1String("SAT_BySellAmount")) {
        SetOpen(Edit3, true);
        SetOpen(Edit4, false);
    } else {
        SetOpen(Edit3, true);
        SetOpen(Edit4, true);
    }
}

bool TSalarySettingFrm::Button1Click()
{
    EmployeeSettingInfo info;
    info.SalaryAddType = int(GetComboId(ComboBox1));
    // A negative id means no mode is chosen, for example after a failed read in FormShow.
    if (info.SalaryAddType < 0) {
        Msg().Information(this, QStringLiteral("请先选择提成方式!"));
        return false;
    }
    bool ok = false;
    info.SalaryAddRate = Edit3->text().trimmed().toDouble(&ok);
    if (!ok) {
        Msg().Information(this, QStringLiteral("提成比率必须是数字,请重新输入!"));
        Edit3->setFocus();
        return false;
    }
    info.SalaryAddAmount = Edit4->text().trimmed().toDouble(&ok);
    if (!ok) {
        Msg().Information(this, QStringLiteral("提成金额必须是数字,请重新输入!"));
        Edit4->setFocus();
        return false;
    }
    if (!Guard([&] { SysDao().SaveSalarySetting(info); }, QStringLiteral("保存提成设置失败: ")))
        return false;
    // Cleared only after a successful save, so a failed save keeps the typed values for the next
    // showing.
    m_typed = false;
    Msg().Information(this, QStringLiteral("保存成功!"));
    return true;
}
