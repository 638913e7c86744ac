#include "sales/ui/PdtNameEditFrm.h"

#include "core/CommonInfo.h"
#include "core/Transaction.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "sales/PdtOrderDao.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TPdtNameEditFrm::TPdtNameEditFrm(QWidget* parent)
    : FrmBase(QStringLiteral("PdtNameEditFrm"), QStringLiteral("修改订单宝贝名称"), parent)
{
    AddHeaderTitle(QStringLiteral("修改订单信息"));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(24, 16, 24, 8);
    grid->setHorizontalSpacing(10);
    RadioButton1 = new QRadioButton(QStringLiteral("修改宝贝名称"));
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("修改销售员"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(300);
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(200);
    grid->addWidget(RadioButton1, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("新的宝贝名称:")), 0, 1);
    grid->addWidget(Edit1, 0, 2);
    grid->addWidget(RadioButton2, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("新的销售员：")), 1, 1);
    grid->addWidget(ComboBox1, 1, 2, Qt::AlignLeft);
    Outer()->addLayout(grid);
    Button1 = AddButton(AddButtonRow(), QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
    connect(RadioButton1, &QRadioButton::clicked, this, Guarded(this, [this] { RadioButton1Click(); }));
    connect(RadioButton2, &QRadioButton::clicked, this, Guarded(this, [this] { RadioButton2Click(); }));
    RadioButton1->setChecked(true);
    RadioButton1Click();
    resize(579, 212);
}

void TPdtNameEditFrm::PrepareForOrders(PdtOrderDao& dao, const QString& currentName, int currentSaleId,
                                       const QList<int>& recordIds, const QStringList& orderIds)
{
    CommonInfo* ci = GetCommonInfo();
    const qint64 loggedIn = ci->GetLoginInfo() ? ci->GetLoginInfo()->UserId : -1;
    FillSysUserCombo(ComboBox1, ci->GetInfoList<SysUserInfo>(), false, loggedIn);
    // Each showing starts on the item name, whichever change was made last time.
    RadioButton1->setChecked(true);
    RadioButton1Click();
    Edit1->clear();
    if (recordIds.size() == 1) {
        Edit1->setText(currentName);
        SelectComboId(ComboBox1, currentSaleId);
    }
    m_dao = &dao;
    m_recordIds = recordIds;
    m_orderIds = orderIds;
    m_orderIds.removeDuplicates(); // one write per order gives the same result
    m_changed = false;
    setResult(QDialog::Rejected);
}

int TPdtNameEditFrm::ShowForOrders(PdtOrderDao& dao, const QString& currentName, int currentSaleId,
                                   const QList<int>& recordIds, const QStringList& orderIds)
{
    if (!Guard([&] { PrepareForOrders(dao, currentName, currentSaleId, recordIds, orderIds); },
               QStringLiteral("读取销售员列表失败: ")))
        return QDialog::Rejected;
    return RunModal(this);
}

void TPdtNameEditFrm::RadioButton1Click()
{
    Edit1->setEnabled(true);
    ComboBox1->setEnabled(false);
}

void TPdtNameEditFrm::RadioButton2Click()
{
    Edit1->setEnabled(false);
    ComboBox1->setEnabled(true);
}

void TPdtNameEditFrm::Button1Click()
{
    if (!m_dao)
        return;
    if (RadioButton1->isChecked()) {
        const QString name = Edit1->text().trimmed();
        if (name.isEmpty()) {
            Msg().Information(this, QStringLiteral("订单宝贝名称不能为空!"));
            Edit1->setFocus();
            return;
        }
        if (!Guard(
                [&] {
                    Transaction tx;
                    for (int recordId : m_recordIds)
                        m_dao->UpdatePdtOrderPdtName(name, recordId);
                    tx.Commit();
                },
                QStringLiteral("修改订单宝贝名称失败: ")))
            return;
    } else {
        const qint64 saleId = GetComboId(ComboBox1);
        if (saleId < 0) {
            Msg().Information(this, QStringLiteral("请选择销售员!"));
            return;
        }
        if (!Guard(
                [&] {
                    Transaction tx;
                    for (const QString& orderId : m_orderIds)
                        m_dao->UpdatePdtOrderSaleId(int(saleId), orderId);
                    tx.Commit();
                },
                QStringLiteral("修改订单销售员失败: ")))
            return;
    }
    m_changed = true;
    accept();
}

void TPdtNameEditFrm::done(int result)
{
    ComboBox1->clear();
    FrmBase::done(result);
}
