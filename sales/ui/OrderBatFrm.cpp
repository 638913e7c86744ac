#include "sales/ui/OrderBatFrm.h"

#include "core/AppError.h"
#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "sales/OrderDao.h"
#include "sales/OrderStates.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* MakeMemo(const QString& name, QWidget* parent)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setFixedHeight(55);
    return m;
}

// At most this many orders are named per kind of failure; the rest are counted.
constexpr int kNamedFailures = 20;

QString NameList(const QStringList& names)
{
    QStringList shown = names.mid(0, kNamedFailures);
    QString text = shown.join(QStringLiteral("、"));
    if (names.size() > kNamedFailures)
        text += QStringLiteral(" 等共%1个订单").arg(names.size());
    return text;
}

} // namespace

TOrderBatFrm::TOrderBatFrm(QWidget* parent)
    : FrmBase(QStringLiteral("OrderBatFrm"), QStringLiteral("订单批量操作"), parent)
{
    AddHeaderTitle(QStringLiteral("订单批量操作"), QStringLiteral("Panel4"));

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 10, 12, 6);

    auto* panel1 = new QFrame(body);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameShape(QFrame::StyledPanel);
    auto* stateRow = new QHBoxLayout(panel1);
    RadioButton1 = new QRadioButton(QStringLiteral("批量设置订单状态："), panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    ComboBox1 = new QComboBox(panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(180);
    stateRow->addWidget(RadioButton1);
    stateRow->addWidget(ComboBox1, 1);
    bodyLayout->addWidget(panel1);

    auto* panel5 = new QFrame(body);
    panel5->setObjectName(QStringLiteral("Panel5"));
    panel5->setFrameShape(QFrame::StyledPanel);
    auto* remarks = new QVBoxLayout(panel5);
    auto addRemark = [&](QRadioButton*& radio, const QString& name, const QString& caption, QPlainTextEdit*& memo,
                         const QString& memoName) {
        radio = new QRadioButton(caption, panel5);
        radio->setObjectName(name);
        memo = MakeMemo(memoName, panel5);
        remarks->addWidget(radio);
        remarks->addWidget(memo);
    };
    addRemark(RadioButton2, QStringLiteral("RadioButton2"), QStringLiteral("批量更换备注信息:"), Memo1,
              QStringLiteral("Memo1"));
    addRemark(RadioButton3, QStringLiteral("RadioButton3"), QStringLiteral("批量增加字符串于备注前:"), Memo2,
              QStringLiteral("Memo2"));
    addRemark(RadioButton4, QStringLiteral("RadioButton4"), QStringLiteral("批量增加字符串于备注后:"), Memo3,
              QStringLiteral("Memo3"));
    bodyLayout->addWidget(panel5);

    // The four choices lie on two panels but exclude each other.
    m_choice = new QButtonGroup(this);
    m_choice->addButton(RadioButton1, 0);
    m_choice->addButton(RadioButton2, 1);
    m_choice->addButton(RadioButton3, 2);
    m_choice->addButton(RadioButton4, 3);
    connect(m_choice, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Operation = id;
    });

    Panel3 = new QLabel(body);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Sunken);
    Panel3->setMinimumHeight(22);
    bodyLayout->addWidget(Panel3);
    Outer()->addWidget(body);

    QHBoxLayout* buttons = AddButtonRow();
    Button1 = AddButton(buttons, QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
    Button2 = AddButton(buttons, QStringLiteral("Button2"), QStringLiteral("取消"), [this] { reject(); });
    RadioButton1->setChecked(true);
}

bool TOrderBatFrm::ShowOrderBatch(const QVector<qint64>& orderIds, int kind)
{
    PrepareOrderBatch(orderIds, kind);
    RunModal(this);
    return Done;
}

void TOrderBatFrm::PrepareOrderBatch(const QVector<qint64>& orderIds, int kind)
{
    m_orderIds = orderIds;
    m_kind = kind == 1 ? 1 : 0;
    Done = false;
    FailedOrders.clear();
    m_short.clear();
    m_errors.clear();
    Memo1->clear();
    Memo2->clear();
    Memo3->clear();
    Panel3->clear();
    RadioButton1->setChecked(true);
    Operation = 0;
    FillCodeCombo(ComboBox1,
                  GetCommonInfo()->GetCodeList(Sales() ? CodeListIndex::SellOrderState : CodeListIndex::BuyOrderState),
                  false);
}

void TOrderBatFrm::FormShow() { ComboBox1->setFocus(); }

void TOrderBatFrm::Button1Click()
{
    switch (Operation) {
    case 0:
        BatchSetState();
        break;
    default:
        BatchRemark(Operation);
        break;
    }
}

void TOrderBatFrm::SetStatus(const QString& text)
{
    Panel3->setText(text);
    Panel3->repaint();
}

void TOrderBatFrm::BatchSetState()
{
    if (!GetCommonInfo()->HasRight(Sales() ? kSellStateRight : kBuyStateRight)) {
        Msg().Warning(this, QStringLiteral("您没有权限进行批量订单状态设置!"));
        return;
    }
    const qint64 target = GetComboId(ComboBox1);
    if (ComboBox1->currentIndex() < 0 || target < 0) {
        Msg().Warning(this, QStringLiteral("请选择订单状态!"));
        ComboBox1->setFocus();
        return;
    }
    if (Msg().YesNo(this, QStringLiteral("您确认要为这批订单批量设置订单状态为'") + ComboBox1->currentText()
                              + QStringLiteral("'吗？"),
                    QStringLiteral("确认批量设置"))
        != MessageService::Yes)
        return;

    const int state = int(target);
    const bool sales = Sales();
    Walk([state, sales](qint64 id, const QString& number) {
        OrderDao dao;
        if (sales) {
            SellOrderInfo o;
            o.Id = int(id);
            o.OrderId = number;
            switch (state) {
            case SellStateCode::Done:
                return dao.SetSellState91(o);
            case SellStateCode::Shipped:
                return dao.SetSellState90(o);
            case SellStateCode::ReceivedOwing:
                return dao.SetSellState110(o);
            case SellStateCode::Closed:
                return dao.SetSellState92(o);
            default:
                return dao.SetSellStateOther(o, state);
            }
        }
        BuyOrderInfo o;
        o.Id = int(id);
        o.OrderId = number;
        switch (state) {
        case BuyStateCode::Done:
            dao.SetBuyState96(o);
            break;
        case BuyStateCode::ReceivedOwing:
            dao.SetBuyState100(o);
            break;
        case BuyStateCode::Closed:
            dao.SetBuyState97(o);
            break;
        default:
            dao.SetBuyStateOther(o, state);
            break;
        }
        return true;
    });
    Finish();
}

void TOrderBatFrm::BatchRemark(int operation)
{
    const QString question = operation == 1 ? QStringLiteral("您确认要在这批订单批量修改订单备注吗？")
        : operation == 2                    ? QStringLiteral("您确认要在这批订单备注前添加字符串吗？")
                                            : QStringLiteral("您确认要在这批订单备注后添加字符串吗？");
    if (Msg().YesNo(this, question, QStringLiteral("确认批量设置")) != MessageService::Yes)
        return;

    // Taken as typed: quotes, line breaks and blanks included.
    const QString text = (operation == 1 ? Memo1 : operation == 2 ? Memo2 : Memo3)->toPlainText();
    const bool sales = Sales();
    // An empty text before or after leaves every remark as it is: nothing to write.
    if (operation != 1 && text.isEmpty()) {
        SetStatus(QStringLiteral("正在批量处理,请稍侯..."));
        Finish();
        return;
    }
    Walk([operation, text, sales](qint64 id, const QString&) {
        OrderDao dao;
        const int n = operation == 1 ? dao.SetOrderRem(int(id), text, sales)
                                     : dao.AddToOrderRem(id, operation == 2 ? text : QString(),
                                                         operation == 3 ? text : QString(), sales);
        if (n != 1)
            throw AppError(QStringLiteral("订单已不存在"));
        return true;
    });
    Finish();
}

void TOrderBatFrm::Walk(const std::function<bool(qint64, const QString&)>& treat)
{
    SetStatus(QStringLiteral("正在批量处理,请稍侯..."));
    FailedOrders.clear();
    m_short.clear();
    m_errors.clear();
    const bool sales = Sales();
    for (qint64 id : std::as_const(m_orderIds)) {
        QString name = QStringLiteral("Id %1").arg(id);
        try {
            const std::optional<QString> number = OrderDao().GetOrderNumber(id, sales);
            if (!number) {
                m_errors << Failure{name, QStringLiteral("订单已不存在")};
                continue;
            }
            name = *number;
            if (!treat(id, *number))
                m_short << Failure{name, QString()};
        } catch (const AppError& e) {
            qWarning() << "batch:" << name << e.UserText() << e.Detail();
            m_errors << Failure{name, e.UserText()};
        } catch (const std::exception& e) {
            qWarning() << "batch:" << name << e.what();
            m_errors << Failure{name, QStringLiteral("程序内部错误")};
        }
    }
    for (const Failure& f : std::as_const(m_short))
        FailedOrders << f.name;
    for (const Failure& f : std::as_const(m_errors))
        FailedOrders << f.name;
}

void TOrderBatFrm::Finish()
{
    Done = true;
    SetStatus(QStringLiteral("批量处理完成!"));
    if (m_short.isEmpty() && m_errors.isEmpty()) {
        Msg().Information(this, QStringLiteral("批量处理完成!"));
    } else {
        QStringList lines;
        lines << (m_short.isEmpty() ? QStringLiteral("批量处理完成,但有订单未能处理成功,请检查!")
                                    : QStringLiteral("批量处理完成,但有订单因为销售商品量超出库存最大数,"
                                                     "未能设置状态成功,请检查!"));
        if (!m_short.isEmpty()) {
            QStringList names;
            for (const Failure& f : std::as_const(m_short))
                names << f.name;
            lines << QStringLiteral("库存不足的订单: ") + NameList(names);
        }
        if (!m_errors.isEmpty()) {
            QStringList names;
            for (const Failure& f : std::as_const(m_errors))
                names << QStringLiteral("%1(%2)").arg(f.name, f.reason);
            lines << QStringLiteral("处理失败的订单: ") + NameList(names);
        }
        Msg().Warning(this, lines.join(QLatin1Char('\n')));
    }
    accept();
}
