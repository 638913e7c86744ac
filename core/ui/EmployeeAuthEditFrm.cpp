#include "core/ui/EmployeeAuthEditFrm.h"

#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/SysDao.h"
#include "core/ui/AdminTexts.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/MyButton1.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QVariant Cell(const QAbstractItemModel* model, int row, int column)
{
    return model->data(model->index(row, column));
}
int CellInt(const QAbstractItemModel* model, int row, int column)
{
    const QVariant v = Cell(model, row, column);
    return v.isNull() ? 0 : v.toInt();
}
} // namespace

TEmployeeAuthEditFrm::TEmployeeAuthEditFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EmployeeAuthEditFrm"));
    setWindowTitle(QStringLiteral("客服权限信息"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(200);
        return e;
    };
    Edit1 = edit("Edit1");
    Edit1->setEnabled(false);
    {
        QPalette pal = Edit1->palette();
        pal.setColor(QPalette::Base, SumRowColor()); // sky blue
        pal.setColor(QPalette::Disabled, QPalette::Base, SumRowColor());
        Edit1->setPalette(pal);
    }
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit4 = edit("Edit4");
    Edit3->setEchoMode(QLineEdit::Password);
    Edit4->setEchoMode(QLineEdit::Password);
    Edit3->setPlaceholderText(QStringLiteral("不修改请留空"));
    Edit4->setPlaceholderText(QStringLiteral("不修改请留空"));
    form->addRow(QStringLiteral("客服名称:"), Edit1);
    form->addRow(QStringLiteral("权限组:"), ComboBox1);
    form->addRow(QStringLiteral("登录名称:"), Edit2);
    form->addRow(QStringLiteral("登录密码:"), Edit3);
    form->addRow(QStringLiteral("确认登录密码:"), Edit4);
    outer->addLayout(form);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(90, 30);
    row->addStretch();
    row->addWidget(Button1);
    row->addStretch();
    outer->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    m_button1.reset(TMyButton1::CreateFromControl(0, Button1));
}

TEmployeeAuthEditFrm::~TEmployeeAuthEditFrm() = default;

void TEmployeeAuthEditFrm::PrepareEmployeeAuth(const QAbstractItemModel* model, int row)
{
    m_record = EmployeeAuthInfo{};
    Edit1->setText(Cell(model, row, 0).toString());
    const QVariant group = Cell(model, row, 4);
    m_record.AuthGroupId = group.isNull() ? -1 : group.toInt();
    m_record.EmployeeId = CellInt(model, row, 5);
    m_record.SysUserId = CellInt(model, row, 6);
    m_record.LoginUserId = CellInt(model, row, 7);
    m_record.UserName = Edit1->text();
    try {
        FillAuthGroupCombo(ComboBox1, GetCommonInfo()->GetInfoList<AuthGroupInfo>(), m_record.AuthGroupId);
    } catch (const DbError& e) {
        ComboBox1->clear();
        ComboBox1->addItem(QStringLiteral("未分配"));
        Msg().Error(this, QStringLiteral("读取权限组列表失败: ") + e.Text());
    }
    Edit2->setText(Cell(model, row, 2).toString());
    m_openLoginName = Edit2->text();
    // The stored password is never shown.
    Edit3->clear();
    Edit4->clear();
}

int TEmployeeAuthEditFrm::ShowEmployeeAuth(const QAbstractItemModel* model, int row)
{
    if (!model || row < 0 || row >= model->rowCount())
        return QDialog::Rejected;
    PrepareEmployeeAuth(model, row);
    return RunModal(this);
}

int TEmployeeAuthEditFrm::ShowEmployeeAuth(QTableView* grid)
{
    if (!grid || !grid->model())
        return QDialog::Rejected;
    int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    return ShowEmployeeAuth(grid->model(), row);
}

void TEmployeeAuthEditFrm::Button1Click()
{
    if (IsEmptyText(Edit2->text())) {
        Msg().Information(this, AdminTexts::LoginNameEmpty());
        return;
    }
    const QString login = Edit2->text().trimmed();
    try {
        SysDao dao;
        if (login.compare(m_openLoginName, Qt::CaseInsensitive) != 0 && dao.LoginNameExists(login)) {
            Msg().Information(this, QStringLiteral("此登录名称已经被使用,请重新选择一个登录名!"));
            return;
        }
        if (Edit3->text() != QLatin1String("0") && Edit4->text() != QLatin1String("0")) {
            const QString p = Edit3->text().trimmed();
            const QString c = Edit4->text().trimmed();
            if (!p.isEmpty() && !c.isEmpty() && p != c) {
                Msg().Information(this, AdminTexts::PasswordsDiffer());
                return;
            }
        }
        const qint64 group = GetComboId(ComboBox1);
        if (group < 0) {
            Msg().Information(this, QStringLiteral("请选择权限组!"));
            return;
        }
        EmployeeAuthInfo r = m_record;
        r.AuthGroupId = int(group);
        r.LoginName = login;
        r.LoginPass = Edit3->text().trimmed();
        if (m_record.AuthGroupId == -1)
            dao.AddEmployeeUser(r);
        else
            dao.UpdateEmployeeUser(r);
        r.LoginPass.clear();
        m_record = r;
    } catch (const DbError& e) {
        Msg().Error(this, QStringLiteral("保存客服登录信息失败: ") + e.Text());
        return;
    }
    m_openLoginName = login;
    GetCommonInfo()->MarkInfoListDirty(InfoListIndex::SysUser);
    Msg().Information(this, QStringLiteral("保存成功!"));
    Edit3->clear();
    Edit4->clear();
    accept();
}
