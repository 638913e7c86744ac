/*
 * Base of the client and supplier lists: a filter row of source combo, level combo and name text
 * above the list, plus two mail actions. The subclass picks the level combo's code list through
 * levelCodes. TypeFilter and LevelFilter turn the combos into ids for the subclass's query. The
 * mail actions hand the current address, or every listed one, to the mail window.
 */
#include "partners/ui/PartnerListFrm.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "partners/ui/ClientMailFrm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>

PartnerListFrm::PartnerListFrm(const QString& objectName, const QString& title, const QString& what, int levelCodes,
                               QWidget* parent)
    : RefListFrm({objectName, title, what, QString(), true}, parent), m_levelCodes(levelCodes)
{
    resize(900, 480);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(9, 4, 9, 4);
    const auto combo = [&](const QString& label, const QString& name) {
        row->addWidget(new QLabel(label, Panel1));
        auto* c = new QComboBox(Panel1);
        c->setObjectName(name);
        c->setMinimumWidth(100);
        row->addWidget(c);
        return c;
    };
    row->addWidget(new QLabel(QStringLiteral("过滤器："), Panel1));
    ComboBox1 = combo(what + QStringLiteral("来源："), QStringLiteral("ComboBox1"));
    ComboBox2 = combo(what + QStringLiteral("级别："), QStringLiteral("ComboBox2"));
    row->addWidget(new QLabel(what + QStringLiteral("姓名包含："), Panel1));
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    row->addWidget(Edit1);
    row->addStretch(); // the button goes before the closing stretch
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("过滤"), [this] { Button1Click(); }, 70, 26);
    SetDefaultButton(Button1);
    ArrangeQueryList(Panel1);
}

void PartnerListFrm::FormShow()
{
    // Filled at the first showing only, so later showings keep the user's filter choices.
    if (ComboBox1->count() == 0) {
        const CommonInfo* ci = GetCommonInfo();
        FillCodeCombo(ComboBox1, ci->GetCodeList(CodeListIndex::ComeFrom), true);
        FillCodeCombo(ComboBox2, ci->GetCodeList(m_levelCodes), true);
    }
    RefListFrm::FormShow();
}

// Index 0 counts as no filter and gives -1; any later item gives its id.
int PartnerListFrm::TypeFilter() const { return ComboBox1->currentIndex() > 0 ? int(GetComboId(ComboBox1)) : -1; }
int PartnerListFrm::LevelFilter() const { return ComboBox2->currentIndex() > 0 ? int(GetComboId(ComboBox2)) : -1; }

// Always one entry, empty when the row has no address; the mail window lists empty addresses too.
QStringList PartnerListFrm::CurrentEMails() const { return {CurrentValue(QStringLiteral("EMail")).toString()}; }

QStringList PartnerListFrm::ListedEMails() const
{
    QStringList list;
    // Every row the model holds, in order, duplicates and empty addresses included.
    for (int row = 0; row < Model()->rowCount(); ++row)
        list << Value(row, QStringLiteral("EMail")).toString();
    return list;
}

void PartnerListFrm::Image5Click() { OpenMail(CurrentEMails()); }
void PartnerListFrm::Image6Click() { OpenMail(ListedEMails()); }

void PartnerListFrm::OpenMail(const QStringList& addresses)
{
    // Opens modally; the returned result is not used.
    Sub<TClientMailFrm>(QStringLiteral("TClientMailFrm"))->OpenMailForm(addresses);
}
