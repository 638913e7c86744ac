#include "sales/ui/PosSalePayFrm.h"

#include "core/IniFile.h"
#include "core/Utils.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/Theme.h"
#include "core/ui/kit/WindowKeyHook.h"
#include "partners/ShopDao.h"
#include "platform/report/ReportProject.h"
#include "platform/report/ReportText.h"
#include "platform/report/ui/ReportOutput.h"
#include "sales/OrderDao.h"
#include "sales/OrderStates.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

namespace {
const QString kReport = QStringLiteral("PosOrder");
const QString kPage = QStringLiteral("PosOrder.MainPage");
} // namespace

TPosSalePayFrm::TPosSalePayFrm(QWidget* parent)
    : TPosKeyFrmBase(QStringLiteral("PosSalePayFrm"), QStringLiteral("POS收银"), parent)
{
    AddHeaderTitle(QStringLiteral("POS收银"));
    QFormLayout* form = AddForm();
    CheckBox1 = new QCheckBox(QStringLiteral("付款后自动打印小票"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    form->addRow(CheckBox1);
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("应付金额："));
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("付款金额："), KeyFilterKind::Decimal);
    Edit3 = AddEdit(form, QStringLiteral("Edit3"), QStringLiteral("找零金额："));
    for (QLineEdit* e : {Edit1, Edit3}) {
        e->setReadOnly(true);
        Theme::SetReadOnlyLook(e);
    }
    QFont big = Edit1->font();
    big.setPointSize(16);
    for (QLineEdit* e : {Edit1, Edit2, Edit3})
        e->setFont(big);
    Memo1 = AddMemo(form, QStringLiteral("Memo1"), QStringLiteral("备注："));
    QHBoxLayout* row = AddButtonRow();
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("确定付款(F5)"), [this] { Button1Click(); }, 120);
    Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("取消返回(Esc)"), [this] { Button2Click(); }, 120);
    SetDefaultButton(nullptr); // F5 pays, Esc cancels (key hook)
    connect(Edit2, &QLineEdit::textChanged, this, [this] { UpdateChange(); });
    new WindowKeyHook(this, [this](QWidget* target, const QKeyEvent& key) { HookKey(target, key); });
}

void TPosSalePayFrm::PreparePay(SellOrderInfo& sale, int kind, QAbstractItemModel* lines)
{
    Kind = kind;
    m_sale = &sale;
    m_lines = lines;
    Edit1->setText(FormatNumber(sale.OrderPrice));
    Edit2->setText(Edit1->text());
    Edit3->setText(QStringLiteral("0"));
    Paid = false;
    Next = {};
    LinesChanged = false;
    Memo1->clear();
    setResult(QDialog::Rejected);
    m_printSetting = GetPrintPosOrder() != 0 ? 1 : 0;
    CheckBox1->setChecked(m_printSetting != 0);
}

void TPosSalePayFrm::ShowPay(SellOrderInfo& sale, int kind, QAbstractItemModel* lines)
{
    if (!Guard([&] { PreparePay(sale, kind, lines); }, QStringLiteral("打开付款窗口失败: ")))
        return;
    RunModal(this);
    m_sale = nullptr;
    m_lines = nullptr;
}

void TPosSalePayFrm::FormShow()
{
    Edit2->setFocus();
    Edit2->selectAll();
}

void TPosSalePayFrm::UpdateChange()
{
    if (!m_sale)
        return;
    // In doubles: through 4-byte floats a sale of 131072.01 paid with 140000 gave 8927.98 back.
    Edit3->setText(FormatNumber(TextToNumber(Edit2->text(), 0) - m_sale->OrderPrice));
}

void TPosSalePayFrm::HookKey(QWidget* target, const QKeyEvent& key)
{
    const bool enter = (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
                       && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (key.key() == Qt::Key_Escape)
        Button2Click();
    else if (key.key() == Qt::Key_F5)
        Button1Click();
    // Enter pays as F5 does, typed over the amount or anywhere else, except where it
    // belongs to the control: a new line in the remark, a button Tab went to.
    else if (enter && !key.isAutoRepeat() && target != Memo1 && !qobject_cast<QAbstractButton*>(target))
        Button1Click();
}

void TPosSalePayFrm::Button1Click()
{
    if (!m_sale || Paid)
        return;
    // Stock out, row written and the next sale's number drawn in one transaction: the
    // sale counts as paid only when that succeeded; otherwise the window stays with what
    // was typed.
    SellOrderInfo sale = *m_sale;
    sale.Rem = Memo1->toPlainText();
    DrawnOrderNumber next;
    bool same = true;
    const bool stored = Guard(
        [&] {
            OrderDao dao;
            if (Kind == OrderKind::Held) {
                // The till goes back to its own new sale, whose number it holds already.
                sale.State = OrderKind::Normal;
                same = dao.UpdatePosSale(sale);
            } else {
                same = dao.SavePosSale(sale, &next);
            }
        },
        QStringLiteral("付款失败: "));
    if (!stored)
        return;
    if (!same) {
        // Paying again here would meet the same lines: back to the till, which shows them.
        LinesChanged = true;
        Msg().ShowMessageGuarded(this, QStringLiteral("此单的商品已在其他收银台被修改，未能付款。请核对屏幕上的商品后再付款!"));
        reject();
        return;
    }
    *m_sale = sale;
    Next = next;
    Paid = true;
    if (CheckBox1->isChecked())
        Guard([this] { PrintSlip(); }, QStringLiteral("付款成功，但小票未能打印: "));
    accept();
}

void TPosSalePayFrm::Button2Click() { reject(); }

int TPosSalePayFrm::SlipCount(const QList<SellOrderItemInfo>& items)
{
    double n = 0;
    for (const SellOrderItemInfo& line : items)
        n = std::trunc(n + line.ItemCount);
    return int(n);
}

void TPosSalePayFrm::PrintSlip()
{
    if (!m_sale)
        return;
    ReportProject project = ReportProject::Open(ReportProject::ProjectPath(kReport));
    const double region = m_sale->Items.size() * 0.178 + 1.998;
    project.SetRegionHeight(kPage, QStringLiteral("DataView1Region"), region);
    project.SetPageHeight(kPage, region + 1.0);
    QString shop;
    if (auto s = ShopDao().GetLoginShop())
        shop = s->Name.trimmed();
    const QList<std::pair<QString, QString>> texts{
        {QStringLiteral("ShopName"), shop},
        {QStringLiteral("OrderId"), m_sale->OrderId},
        {QStringLiteral("DateTime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd   hh:mm"))},
        {QStringLiteral("Count"), QStringLiteral("共计%1件商品").arg(SlipCount(m_sale->Items))},
        {QStringLiteral("Total"), FormatNumber(m_sale->OrderPrice)},
        {QStringLiteral("Income"), Edit2->text()},
        {QStringLiteral("Pay"), Edit3->text()},
    };
    for (const auto& [name, text] : texts)
        SetReportText(project, kReport, name, text);
    if (SlipOutput)
        SlipOutput(project, m_lines);
    else
        ReportOutput::PrintDirect(project, kReport, m_lines);
}

void TPosSalePayFrm::done(int r)
{
    // The box is remembered for the next payment, also when it was cancelled; the settings
    // file is opened only when the box no longer shows what it holds.
    const int print = CheckBox1->isChecked() ? 1 : 0;
    if (print != m_printSetting && Guard([print] { SetPrintPosOrder(print); }, QStringLiteral("保存打印设置失败: ")))
        m_printSetting = print;
    FrmBase::done(r);
}
