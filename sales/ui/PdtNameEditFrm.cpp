/*
 * A dialog that gives the ticked rows of an order list a new item name, or their orders a new
 * salesperson. ShowForOrders runs PrepareForOrders under Guard, which fills the salesperson box,
 * resets the choice to the item name, presets the fields for a single row and keeps the DAO and
 * the Ids. It then shows the dialog modally. Button1Click checks the input and writes through the
 * kept DAO a part at a time, counting what was written into m_changed. done empties the box so
 * that the next preparation refills it.
 */
#include "sales/ui/PdtNameEditFrm.h"

#include "core/CommonInfo.h"
#include "core/AppError.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/ProgressDlg.h"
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
    // -1 stands for the logged-in user when there is no login info.
    const qint64 loggedIn = ci->GetLoginInfo() ? ci->GetLoginInfo()->UserId : -1;
    FillSysUserCombo(ComboBox1, ci->GetInfoList<SysUserInfo>(), false, loggedIn);
    // Each showing starts on the item name, whichever change was made last time.
    RadioButton1->setChecked(true);
    RadioButton1Click();
    Edit1->clear();
    // With several rows the name stays empty and the box stays where FillSysUserCombo left it,
    // since no single current value applies.
    if (recordIds.size() == 1) {
        Edit1->setText(currentName);
        SelectComboId(ComboBox1, currentSaleId);
    }
    // Only a pointer is kept, so the DAO must outlive the showing: Button1Click writes through it.
    m_dao = &dao;
    m_recordIds = recordIds;
    m_orderIds = orderIds;
    m_orderIds.removeDuplicates(); // one write per order gives the same result
    // Changed() reports this showing only, and a dialog closed without "确定" reports Rejected.
    m_changed = false;
    setResult(QDialog::Rejected);
}

int TPdtNameEditFrm::ShowForOrders(PdtOrderDao& dao, const QString& currentName, int currentSaleId,
                                   const QList<int>& recordIds, const QStringList& orderIds)
{
    // When reading the user list throws, Guard shows the message and the dialog is never shown.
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
    // Before any PrepareForOrders there is nothing to write to.
    if (!m_dao)
        return;
    const bool names = RadioButton1->isChecked();
    const QString name = Edit1->text().trimmed();
    // A negative Id means no salesperson is selected.
    const qint64 saleId = GetComboId(ComboBox1);
    if (names && name.isEmpty()) {
        Msg().Information(this, QStringLiteral("订单宝贝名称不能为空!"));
        Edit1->setFocus();
        return;
    }
    if (!names && saleId < 0) {
        Msg().Information(this, QStringLiteral("请选择销售员!"));
        return;
    }
    // Many rows are written a part at a time, each part in its own transaction, showing how
    // far it got; "取消" stops between two parts: what was written stays, the rest is as it
    // was, and the dialog says which.
    const QString unit = names ? QStringLiteral("行") : QStringLiteral("个订单");
    // Names are written per row and salespeople per order. For example, 5 rows of 2 orders give a
    // total of 5 or of 2.
    const int total = int(names ? m_recordIds.size() : m_orderIds.size());
    int done = 0;
    ProgressDlg progress(this, windowTitle(),
                         names ? QStringLiteral("正在修改勾选行的宝贝名称…\n按“取消”停止：已修改的行保持修改，其余的行不变。")
                               : QStringLiteral("正在修改勾选订单的销售员…\n按“取消”停止：已修改的订单保持修改，其余的订单不变。"),
                         unit);
    progress.SetTotal(total);
    // Records each count reported so that a failure partway through still knows how many were
    // written. The progress result is returned to the DAO.
    const auto step = [&](int written, int) {
        done = written;
        return progress.Step(written);
    };
    const bool ok = Guard(
        [&] {
            try {
                // On success `done` is the count the DAO returns.
                done = names ? m_dao->SetPdtOrderNames(name, m_recordIds, step)
                             : m_dao->SetPdtOrderSaleIds(int(saleId), m_orderIds, step);
            } catch (const AppError& e) {
                // If nothing was written, the error passes on unchanged. Otherwise it gains the
                // counts: with a total of 10 and 4 written it ends "此前已修改4行，其余6行没有修改".
                if (done == 0)
                    throw;
                throw AppError(e.UserText() + QStringLiteral("。此前已修改%1%2，其余%3%2没有修改").arg(done).arg(unit).arg(total - done),
                               e.Detail());
            }
        },
        names ? QStringLiteral("修改订单宝贝名称失败: ") : QStringLiteral("修改订单销售员失败: "));
    progress.hide();
    // Set even on failure or cancel when some part was written, so the caller knows the list
    // changed.
    m_changed = m_changed || done > 0;
    if (!ok)
        return;
    // Without an error, fewer than the total means the run was cancelled; the dialog stays open.
    if (done < total) {
        Msg().Information(this, QStringLiteral("已取消修改：已修改%1%2，其余%3%2没有修改。").arg(done).arg(unit).arg(total - done));
        return;
    }
    accept();
}

void TPdtNameEditFrm::done(int result)
{
    // The box is emptied on every close; PrepareForOrders refills it before the next showing.
    ComboBox1->clear();
    FrmBase::done(result);
}
