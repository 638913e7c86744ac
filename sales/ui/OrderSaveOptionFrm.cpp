#include "sales/ui/OrderSaveOptionFrm.h"

#include "core/CommonInfo.h"
#include "core/Utils.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/Theme.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QLabel* BoldLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

TOrderSaveOptionFrm::TOrderSaveOptionFrm(const OrderSaveOptionKind& kind, QWidget* parent)
    : FrmBase(kind.objectName, QStringLiteral("保存选项"), parent), m_kind(kind)
{
    QVBoxLayout* outer = PaddedOuter();
    outer->addWidget(BoldLabel(QStringLiteral("您要保存订单至哪个状态？"), QStringLiteral("Label9"), this));

    auto* bar = new QLabel(QStringLiteral("订单状态"), this);
    bar->setObjectName(QStringLiteral("Panel2"));
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, Theme::SkyBlue());
    pal.setColor(QPalette::WindowText, Theme::TextColourOn(Theme::SkyBlue()));
    bar->setPalette(pal);
    bar->setContentsMargins(6, 3, 6, 3);
    outer->addWidget(bar);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    for (int i = 0; i < 6; ++i) {
        const auto& o = m_kind.options[size_t(i)];
        auto* r = new QRadioButton(o.caption, panel);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        QFont f = r->font();
        f.setBold(true);
        r->setFont(f);
        auto* l = new QLabel(o.explanation, panel);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->setWordWrap(true);
        grid->addWidget(r, i, 0);
        grid->addWidget(l, i, 1);
        m_radios[size_t(i)] = r;
        m_explanations[size_t(i)] = l;
        connect(r, &QRadioButton::toggled, this, Guarded(this, [this] { RadioClick(); }));
    }
    grid->setColumnStretch(1, 1);

    auto* amounts = new QHBoxLayout;
    auto addAmount = [&](const QString& label, const QString& labelName, const QString& editName) {
        auto* l = new QLabel(label, panel);
        l->setObjectName(labelName);
        auto* e = new QLineEdit(panel);
        e->setObjectName(editName);
        e->setReadOnly(true);
        Theme::SetReadOnlyLook(e);
        amounts->addWidget(l);
        amounts->addWidget(e);
        return e;
    };
    Edit1 = addAmount(QStringLiteral("订单总额"), QStringLiteral("Label8"), QStringLiteral("Edit1"));
    Edit2 = addAmount(m_kind.prepaidLabel, QStringLiteral("Label7"), QStringLiteral("Edit2"));
    Edit3 = addAmount(m_kind.openLabel, QStringLiteral("Label10"), QStringLiteral("Edit3"));
    // The filter matters only while the field can be typed into (the prepaid state).
    InstallKeyFilter(Edit2, KeyFilterKind::Decimal);
    connect(Edit2, &QLineEdit::textChanged, this, Guarded(this, [this] { Edit2Change(); }));
    grid->addLayout(amounts, 6, 0, 1, 2);
    outer->addWidget(panel);

    QHBoxLayout* row = AddButtonRow();
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("确定保存"), [this] { Button1Click(); });
    Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("返回修改"), [this] { reject(); });
}

bool TOrderSaveOptionFrm::StateOffered(int state) const
{
    for (const auto& o : m_kind.options) {
        if (o.state != state)
            continue;
        if (!o.movesGoods)
            return true;
        const CommonInfo* info = GetCommonInfo();
        return info->HasRight(m_kind.goodsRights[0]) || info->HasRight(m_kind.goodsRights[1]);
    }
    return false;
}

void TOrderSaveOptionFrm::PrepareOption(double total)
{
    OrderTotal = total;
    Prepaid = total;
    ChosenState = m_kind.options[0].state;
    Confirmed = false;
    setResult(QDialog::Rejected);

    for (size_t i = 0; i < m_radios.size(); ++i)
        m_radios[i]->setEnabled(StateOffered(m_kind.options[i].state));
    m_radios[0]->setChecked(true);
    // The keyboard starts on the state chosen, not on the one chosen the time before: the
    // arrow keys choose from there, and Enter saves the state shown.
    m_radios[0]->setFocus(Qt::OtherFocusReason);
    RadioClick();

    Edit1->setText(FormatNumber(total));
    Edit2->setText(Edit1->text());
    // The advance is the amount shown, read back whether or not the text changed (the
    // same text as the order before fires no change): 85.555 shows and counts as 85.56.
    Edit2Change();
}

void TOrderSaveOptionFrm::ShowOption(double total)
{
    PrepareOption(total);
    RunModal(this);
}

void TOrderSaveOptionFrm::RadioClick()
{
    // Only the prepaid state lets an amount be typed.
    const bool typed = m_radios[5]->isChecked();
    Edit2->setReadOnly(!typed);
    Theme::SetReadOnlyLook(Edit2, !typed);
}

void TOrderSaveOptionFrm::Edit2Change()
{
    Prepaid = TextToNumber(Edit2->text(), 0);
    // What is still open of the total as shown.
    Edit3->setText(FormatNumber(TextToNumber(Edit1->text(), 0) - Prepaid));
}

void TOrderSaveOptionFrm::Button1Click()
{
    for (size_t i = 0; i < m_radios.size(); ++i) {
        // A state the user may not choose is never taken, whatever the button shows.
        if (m_radios[i]->isChecked() && StateOffered(m_kind.options[i].state)) {
            ChosenState = m_kind.options[i].state;
            Confirmed = true;
            accept();
            return;
        }
    }
    Msg().ShowMessageGuarded(this, QStringLiteral("请选择订单要保存至的状态!"));
}
