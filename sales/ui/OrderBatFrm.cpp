/*
 * Builds and runs the batch dialog for a list of sales or purchase orders. ShowOrderBatch calls
 * PrepareOrderBatch, which stores the ids, starts reading the orders' numbers aside and resets the
 * choices, then runs the window modally. Button1Click sends the chosen Operation to BatchSetState
 * or BatchRemark. Each of them checks its input, asks for confirmation and builds one
 * OrderDao::BatchChange. Run applies that change through OrderDao::ChangeOrders with a cancellable
 * progress dialog, and Finish turns the BatchResult into FailedOrders, a status line and a closing
 * message. The stored ids, the number rows, Done and FailedOrders are kept between calls on the
 * same window.
 */
#include "sales/ui/OrderBatFrm.h"

#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/ProgressDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Each of the three remark boxes gets the same fixed height of 55 pixels, so the remarks panel
// keeps its size whatever is typed.
QPlainTextEdit* MakeMemo(const QString& name, QWidget* parent)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setFixedHeight(55);
    return m;
}

// At most this many orders are named per kind of failure; the rest are counted.
constexpr int kNamedFailures = 20;

// Names at most kNamedFailures orders, joined by "、". For example, 25 names give the first 20
// followed by " 等共25个订单". 3 names give just those 3, with no count.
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
    // The ids 0 to 3 given to the buttons are the Operation codes that Button1Click switches on.
    m_choice->addButton(RadioButton1, 0);
    m_choice->addButton(RadioButton2, 1);
    m_choice->addButton(RadioButton3, 2);
    m_choice->addButton(RadioButton4, 3);
    // idToggled fires for the button being unchecked as well as the one being checked, so only the
    // checked one writes Operation.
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
    // Checking the first choice here, and again in PrepareOrderBatch, makes the state change the
    // preselected operation.
    RadioButton1->setChecked(true);
}

bool TOrderBatFrm::ShowOrderBatch(const QVector<qint64>& orderIds, int kind)
{
    PrepareOrderBatch(orderIds, kind);
    // The window stays open until Finish accepts it or the user cancels. A failed Run leaves it
    // open for another try.
    RunModal(this);
    // The window stays made for the next list: what it kept of this one goes.
    m_orderIds.clear();
    m_numbersRead.reset();
    m_numbersRows.clear();
    m_numbers.reset();
    // Done is true only if Finish ran during this showing, including when the batch stopped early
    // or was cancelled.
    return Done;
}

void TOrderBatFrm::PrepareOrderBatch(const QVector<qint64>& orderIds, int kind)
{
    m_orderIds = orderIds;
    // Any kind other than 1 is taken as purchases. This choice decides the order statement, the
    // state code list, the right checked and the batch's Sales flag.
    m_kind = kind == 1 ? 1 : 0;
    // An order deleted elsewhere while the batch runs is named by the number it had.
    m_numbersRows.clear();
    m_numbers.reset();
    // The number read starts here, before the window is shown. TakeNumbers collects its rows just
    // before the batch writes anything.
    m_numbersRead = std::make_unique<AsideRead>(OrderDao::OrderNumbersStatement(orderIds, Sales()));
    // Done and FailedOrders are cleared so that a window reused for another list reports nothing
    // from the last one.
    Done = false;
    FailedOrders.clear();
    Memo1->clear();
    Memo2->clear();
    Memo3->clear();
    Panel3->clear();
    RadioButton1->setChecked(true);
    Operation = 0;
    // The target states come from the sales or the purchase order state code list, depending on
    // m_kind.
    FillCodeCombo(ComboBox1,
                  GetCommonInfo()->GetCodeList(Sales() ? CodeListIndex::SellOrderState : CodeListIndex::BuyOrderState),
                  false);
}

void TOrderBatFrm::FormShow() { ComboBox1->setFocus(); }

void TOrderBatFrm::Button1Click()
{
    // Operation 0 is the state change. Values 1, 2 and 3 are all remark changes, and BatchRemark
    // chooses among them.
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
    // repaint paints the label at once rather than at the next event loop pass, so the text is on
    // screen before Run starts its long work.
    Panel3->repaint();
}

bool TOrderBatFrm::Confirmed(const QString& question)
{
    // The order count is added on a new line, for example "(共12个订单)" for 12 ids. Only a Yes answer
    // counts as confirmed.
    return Msg().YesNo(this, question + QStringLiteral("\n(共%1个订单)").arg(m_orderIds.size()),
                       QStringLiteral("确认批量设置"))
        == MessageService::Yes;
}

void TOrderBatFrm::BatchSetState()
{
    // The right checked depends on the list kind: kSellStateRight for sales, kBuyStateRight for
    // purchases.
    if (!GetCommonInfo()->HasRight(Sales() ? kSellStateRight : kBuyStateRight)) {
        Msg().Warning(this, QStringLiteral("您没有权限进行批量订单状态设置!"));
        return;
    }
    const qint64 target = GetComboId(ComboBox1);
    // Both an empty selection and an item without a valid code id are refused before any question
    // is asked.
    if (ComboBox1->currentIndex() < 0 || target < 0) {
        Msg().Warning(this, QStringLiteral("请选择订单状态!"));
        ComboBox1->setFocus();
        return;
    }
    if (!Confirmed(QStringLiteral("您确认要为这批订单批量设置订单状态为'") + ComboBox1->currentText()
                   + QStringLiteral("'吗？")))
        return;
    OrderDao::BatchChange change;
    change.kind = OrderDao::BatchChange::SetState;
    change.state = int(target);
    Run(change);
}

void TOrderBatFrm::BatchRemark(int operation)
{
    const QString question = operation == 1 ? QStringLiteral("您确认要在这批订单批量修改订单备注吗？")
        : operation == 2                    ? QStringLiteral("您确认要在这批订单备注前添加字符串吗？")
                                            : QStringLiteral("您确认要在这批订单备注后添加字符串吗？");
    // An empty text put before or after the remarks would change no order.
    QPlainTextEdit* memo = operation == 1 ? Memo1 : operation == 2 ? Memo2 : Memo3;
    // Only the "before" and "after" choices refuse an empty text. The replace choice goes on with
    // whatever Memo1 holds, empty included.
    if (operation != 1 && memo->toPlainText().isEmpty()) {
        Msg().Warning(this, operation == 2 ? QStringLiteral("请输入要添加到备注前的字符串!")
                                           : QStringLiteral("请输入要添加到备注后的字符串!"));
        memo->setFocus();
        return;
    }
    if (!Confirmed(question))
        return;
    OrderDao::BatchChange change;
    // Operation 1, 2 and 3 map to ReplaceRem, PrependRem and AppendRem. The memo chosen above
    // follows the same mapping.
    change.kind = operation == 1 ? OrderDao::BatchChange::ReplaceRem
        : operation == 2         ? OrderDao::BatchChange::PrependRem
                                 : OrderDao::BatchChange::AppendRem;
    // Taken as typed: quotes, line breaks and blanks included.
    change.text = memo->toPlainText();
    Run(change);
}

void TOrderBatFrm::Run(const OrderDao::BatchChange& change)
{
    SetStatus(QStringLiteral("正在批量处理,请稍侯..."));
    // FailedOrders is cleared before the work starts, so a run that throws leaves no failures from
    // an earlier run.
    FailedOrders.clear();
    ProgressDlg progress(this, windowTitle(),
                         QStringLiteral("正在批量处理订单…\n按“取消”停止：已处理的订单保持处理结果，其余的订单保持原样。"),
                         QStringLiteral("个订单"));
    progress.SetTotal(m_orderIds.size());
    progress.SetNote(QString()); // room for the note of a lock wait from the start
    // The number rows are collected before ChangeOrders starts, as the header requires.
    TakeNumbers();
    OrderDao::BatchResult result;
    // Guard returns false when the work throws. In that case the status is cleared, Finish is
    // skipped, Done stays false and the window stays open.
    const bool ran = Guard(
        [&] {
            result = OrderDao().ChangeOrders(m_orderIds, Sales(), change, [&](int done, int) {
                // Also told while a part waits for another workstation's lock: the count
                // stands still, and the window says why.
                progress.SetNote(DBMgr::InLockWait() ? QStringLiteral("数据库正被其他用户使用，正在等待…") : QString());
                // Step's answer is returned to ChangeOrders. This is how "取消" on the progress
                // dialog reaches the batch.
                return progress.Step(done);
            });
        },
        QStringLiteral("批量处理失败: "));
    // The progress dialog is hidden before any message box appears over the window.
    progress.hide();
    if (!ran) {
        SetStatus(QString());
        return;
    }
    Finish(result);
}

void TOrderBatFrm::TakeNumbers()
{
    // After the first call the read is gone, so later calls from NameOf do nothing.
    if (!m_numbersRead)
        return;
    try {
        m_numbersRows = m_numbersRead->Rows();
    } catch (const std::exception& e) {
        // The batch goes on: an order it cannot find is then named by its Id.
        qWarning().noquote() << "vendrel: the numbers of the batch's orders could not be read:" << e.what();
    }
    // The read is dropped whether it succeeded or threw. After a failure m_numbersRows stays empty
    // and every unnamed order falls back to its id.
    m_numbersRead.reset();
}

// A failure that carries an OrderId is named by it. Otherwise the id-to-number table is built
// once, on the first unnamed failure, and then looked up. For example, Id 57 missing from the
// table gives "Id 57".
QString TOrderBatFrm::NameOf(const OrderDao::BatchFailure& f)
{
    if (!f.OrderId.isEmpty())
        return f.OrderId;
    if (!m_numbers) {
        TakeNumbers();
        // The table is set even from empty rows, so a failed read is not retried for each later
        // failure.
        m_numbers = OrderDao::OrderNumbersRead(m_numbersRows);
        m_numbersRows.clear();
    }
    const auto known = m_numbers->constFind(f.Id);
    return known != m_numbers->constEnd() ? *known : QStringLiteral("Id %1").arg(f.Id);
}

void TOrderBatFrm::Finish(const OrderDao::BatchResult& result)
{
    const auto name = [this](const OrderDao::BatchFailure& f) { return NameOf(f); };
    // FailedOrders lists the short orders first, then the failed ones, each once.
    for (const OrderDao::BatchFailure& f : result.Short)
        FailedOrders << name(f);
    for (const OrderDao::BatchFailure& f : result.Failed) {
        FailedOrders << name(f);
        // Only failed orders are logged with their reason and detail. Short orders are only named.
        qWarning() << "batch:" << name(f) << f.Reason << f.Detail;
    }
    if (!result.Stopped.isEmpty())
        qWarning() << "batch stopped:" << result.Stopped << result.StoppedDetail;

    // The orders left as they were, named (a few of them) under the first line.
    QStringList named;
    if (!result.Short.isEmpty()) {
        QStringList names;
        for (const OrderDao::BatchFailure& f : result.Short)
            names << name(f);
        // Orders short of stock are named without a reason.
        named << QStringLiteral("库存不足的订单: ") + NameList(names);
    }
    if (!result.Failed.isEmpty()) {
        QStringList names;
        for (const OrderDao::BatchFailure& f : result.Failed)
            names << QStringLiteral("%1(%2)").arg(name(f), f.Reason);
        named << QStringLiteral("处理失败的订单: ") + NameList(names);
    }
    // What was done and what was not, when the batch ended before its end.
    const QString counts =
        QStringLiteral("已处理%1个订单，其余%2个订单没有处理，保持原样。").arg(result.Done).arg(result.Left());

    // Done is set in all three outcomes below: stopped, cancelled and completed.
    Done = true;
    QStringList lines;
    // A stop is always a warning. A cancel is a warning only when some order is named. A complete
    // run is a warning only when an order failed, and its first line depends on whether any order
    // was short of stock.
    if (!result.Stopped.isEmpty()) {
        SetStatus(QStringLiteral("批量处理未能完成!"));
        lines << QStringLiteral("批量处理未能完成: ") + result.Stopped << counts << named;
        Msg().Warning(this, lines.join(QLatin1Char('\n')));
    } else if (result.Cancelled) {
        SetStatus(QStringLiteral("批量处理已取消!"));
        lines << QStringLiteral("批量处理已取消：") + counts << named;
        if (named.isEmpty())
            Msg().Information(this, lines.join(QLatin1Char('\n')));
        else
            Msg().Warning(this, lines.join(QLatin1Char('\n')));
    } else {
        SetStatus(QStringLiteral("批量处理完成!"));
        if (named.isEmpty()) {
            Msg().Information(this, QStringLiteral("批量处理完成!"));
        } else {
            lines << (result.Short.isEmpty() ? QStringLiteral("批量处理完成,但有订单未能处理成功,请检查!")
                                             : QStringLiteral("批量处理完成,但有订单因为销售商品量超出库存最大数,"
                                                              "未能设置状态成功,请检查!"))
                  << named;
            Msg().Warning(this, lines.join(QLatin1Char('\n')));
        }
    }
    // The window closes after every Finish, whatever the outcome.
    accept();
}
