#include "partners/ui/PartnerListFrm.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "partners/ui/ClientMailFrm.h"
#include "partners/ui/PartnerUi.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>

PartnerListFrm::PartnerListFrm(const Texts& texts, QWidget* parent)
    : ListFrm(texts.objectName, texts.title, parent), m_texts(texts)
{
    resize(900, 480);
    const QString& w = texts.what;
    Panel4 = AddHeader(QStringLiteral("Panel4"));
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("add"), QStringLiteral("增加") + w, [this] { Image3Click(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("modify"), QStringLiteral("修改") + w, [this] { Image1Click(); });
    Image2 = AddToolPicture(QStringLiteral("Image2"), QStringLiteral("delete"), QStringLiteral("删除") + w, [this] { Image2Click(); });
    Image7 = AddToolPicture(QStringLiteral("Image7"), QStringLiteral("export"), QStringLiteral("导出"), [this] { Image7Click(); });
    Image5 = AddToolPicture(QStringLiteral("Image5"), QStringLiteral("mail"), QStringLiteral("给当前") + w + QStringLiteral("发送邮件"),
                            [this] { Image5Click(); });
    Image6 = AddToolPicture(QStringLiteral("Image6"), QStringLiteral("mailall"), QStringLiteral("给列表中所有") + w + QStringLiteral("发送邮件"),
                            [this] { Image6Click(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { Image4Click(); });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(9, 4, 9, 4);
    row->addWidget(new QLabel(QStringLiteral("过滤器："), Panel1));
    row->addWidget(new QLabel(w + QStringLiteral("来源："), Panel1));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(100);
    row->addWidget(ComboBox1);
    row->addWidget(new QLabel(w + QStringLiteral("级别："), Panel1));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setMinimumWidth(100);
    row->addWidget(ComboBox2);
    row->addWidget(new QLabel(w + QStringLiteral("姓名包含："), Panel1));
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    row->addWidget(Edit1);
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("过滤"), [this] { Button1Click(); }, 70, 26);
    SetDefaultButton(Button1);
    row->addStretch();
    ArrangeQueryList(Panel1);
}

QString PartnerListFrm::DeleteTitle() const { return partner_ui::ConfirmDeleteTitle(); }

void PartnerListFrm::FormShow()
{
    if (ComboBox1->count() == 0) {
        const CommonInfo* ci = GetCommonInfo();
        FillCodeCombo(ComboBox1, ci->GetCodeList(CodeListIndex::ComeFrom), true);
        FillCodeCombo(ComboBox2, ci->GetCodeList(m_texts.levelCodes), true);
    }
    ListFrm::FormShow();
}

int PartnerListFrm::TypeFilter() const { return ComboBox1->currentIndex() > 0 ? int(GetComboId(ComboBox1)) : -1; }
int PartnerListFrm::LevelFilter() const { return ComboBox2->currentIndex() > 0 ? int(GetComboId(ComboBox2)) : -1; }

void PartnerListFrm::Image3Click()
{
    const int id = EditRecord(-1);
    RefreshList();
    if (id >= 0)
        SelectKey(id);
}

void PartnerListFrm::Image1Click()
{
    if (CurrentRow() < 0)
        return;
    EditRecord(CurrentKey().toInt());
    RefreshList();
}

void PartnerListFrm::Image2Click()
{
    partner_ui::DeleteCurrent(
        this, QString(), QStringLiteral("删除") + m_texts.what + QStringLiteral("失败: "),
        [this](int id) { return DeleteRecord(id); }, [this] { RefreshList(); });
}

QStringList PartnerListFrm::CurrentEMails() const { return {CurrentValue(QStringLiteral("EMail")).toString()}; }

QStringList PartnerListFrm::ListedEMails() const
{
    QStringList list;
    for (int row = 0; row < Model()->rowCount(); ++row)
        list << Value(row, QStringLiteral("EMail")).toString();
    return list;
}

void PartnerListFrm::Image5Click() { OpenMail(CurrentEMails()); }
void PartnerListFrm::Image6Click() { OpenMail(ListedEMails()); }

void PartnerListFrm::OpenMail(const QStringList& addresses)
{
    Sub<TClientMailFrm>(QStringLiteral("TClientMailFrm"))->OpenMailForm(addresses);
}
