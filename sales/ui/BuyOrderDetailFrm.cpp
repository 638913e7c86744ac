/*
 * Supplies the purchase-specific parts that the shared order editor TOrderEditFrmBase calls: the
 * header and money panels, the in-memory line model, loading the stored order into m_open, showing
 * it, turning the fields back into a BuyOrderInfo, refusal texts and the save paths. A new order
 * goes through the save-option dialog and a single SaveBuyOrder call with the chosen target state.
 * A modified order is saved with its stored state unchanged. Set-state and return modes write only
 * the state, either through SetOrderState or through one of the SetBuyState calls on a copy of
 * m_open. CurState and RowPrePay carry the state and the stored prepayment between showing,
 * StatePick and FillOrderInfo.
 */
#include "sales/ui/BuyOrderDetailFrm.h"

#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/ModalRunner.h"
#include "partners/ShopDao.h"
#include "products/PdtDefineInfo.h"
#include "partners/SupplierDao.h"
#include "partners/ui/SupplierEditFrm.h"
#include "sales/BuyOrderListColumns.h"
#include "sales/OrderDao.h"
#include "sales/OrderStates.h"
#include "sales/ui/BuyOrderSaveOptionFrm.h"
#include "sales/ui/OrderItemFrm.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int kPriceRight = 32;    // purchase prices and subtotals in the line grid
constexpr int kSupplierRight = 23; // the supplier list
constexpr int kStateRight = 8;     // 93 to 95 among themselves
constexpr int kGoodsRight = 9;     // from 93 to 95 into 96, 97 or 100
// Holding this right lets MayChangeState allow any move without checking the other two rights.
constexpr int kAnyStateRight = 35;

// The purchase settings handed to the base editor: the purchase counter kind, sell flag 0, the
// list's id column, the warehouse caption and the report name used for printing.
OrderEditKind PurchaseKind()
{
    OrderEditKind k;
    k.counterKind = SysDao::BuyOrderKind;
    k.sellFlag = 0;
    k.inputKind = 0; // BuyInput
    k.idColumn = BuyOrderListCol::Id;
    k.warehouseLabel = QStringLiteral("入库仓库");
    k.report = QStringLiteral("BuyOrder");
    return k;
}

// True for every code from Ordered up to Shipped inclusive; a range test, so it depends on these
// codes being consecutive.
bool IsOpenState(int s) { return s >= BuyStateCode::Ordered && s <= BuyStateCode::Shipped; }
bool IsFinalState(int s)
{
    return s == BuyStateCode::Done || s == BuyStateCode::Closed || s == BuyStateCode::ReceivedOwing;
}
// Edit6 shows the amount paid (not the advance) in these states.
bool ShowsPaid(int s) { return s == BuyStateCode::Done || s == BuyStateCode::ReceivedOwing; }
} // namespace

// The window title given here is the new-order title; ShowNewOrder and ShowOpenOrder set the title
// again for each mode.
TBuyOrderDetailFrm::TBuyOrderDetailFrm(QWidget* parent)
    : TOrderEditFrmBase(QStringLiteral("BuyOrderDetailFrm"), QStringLiteral("增加采购订单"), PurchaseKind(), parent)
{
    m_lines = new BuyOrderLinesModel(this);
    QVBoxLayout* outer = PaddedOuter();
    outer->addWidget(SectionHeader(this, QStringLiteral("基本信息"), QStringLiteral("Panel8")));
    outer->addWidget(BuildHeader());
    outer->addWidget(SectionHeader(this, QStringLiteral("价格信息"), QStringLiteral("Panel6")));
    outer->addWidget(BuildMoney(QStringLiteral("预付"), QStringLiteral("应付")));
    // The lines take whatever room the mode leaves (line tools hidden).
    outer->addWidget(BuildLines({QStringLiteral("Label18"), QStringLiteral("Edit8"), QStringLiteral("Edit9"),
                                 QStringLiteral("Edit10"), QStringLiteral("Button8")}),
                     1);
    // The quick-add widgets built by the base are exposed under this window's own field names.
    Label18 = m_quickLabel;
    Edit8 = m_quickCode;
    Edit9 = m_quickCount;
    Edit10 = m_quickPrice;
    m_keyHelp->setObjectName(QStringLiteral("Panel5"));
    FinishBuilding();

    // Typing a supplier order number or choosing another supplier counts as an unsaved change.
    connect(Edit11, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { MarkChanged(); });
    // activated fires only when the user picks an entry, so the programmatic selection in
    // ShowOpenOrder does not run StatePick or overwrite the loaded money fields.
    connect(ComboBox6, &QComboBox::activated, this, Guarded(this, [this] { StatePick(); }));
}

QAbstractItemModel* TBuyOrderDetailFrm::LineModel() const { return m_lines; }

QWidget* TBuyOrderDetailFrm::BuildHeader()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    // These three are created here because the cell list below and the state row refer to them;
    // the other fields of the grid come from the base.
    Edit11 = Field(panel, QStringLiteral("Edit11"));
    ComboBox1 = Box(panel, QStringLiteral("ComboBox1"));
    ComboBox6 = Box(panel, QStringLiteral("ComboBox6"));
    const QList<std::pair<QString, QWidget*>> cells = {
        {QStringLiteral("订单编号"), Edit1},    {QStringLiteral("原始单号"), Edit11},
        {QStringLiteral("采购日期"), DateTimePicker1}, {QStringLiteral("供应商"), ComboBox1},
        {QStringLiteral("来源"), ComboBox2},    {QStringLiteral("入库仓库"), ComboBox3},
        {QStringLiteral("经手人"), ComboBox4},  {QStringLiteral("操作员"), ComboBox5},
    };
    PlaceCells(g, panel, cells);
    g->addWidget(Caption(panel, QStringLiteral("订单状态")), 2, 0);
    g->addWidget(ComboBox6, 2, 1);
    m_addSupplierCaption = Caption(panel, QStringLiteral("供应商不在列表？"));
    g->addWidget(m_addSupplierCaption, 2, 2);
    auto* addRow = new QHBoxLayout;
    g->addLayout(addRow, 2, 3); // in the panel before the button, so its picture takes its place
    Button7 = AddButton(addRow, QStringLiteral("Button7"), QStringLiteral("点此添加"), [this] { Button7Click(); }, 80, 24);
    // Hidden where no supplier can be added, they keep their room: the fields beside them
    // stand where they stand in every mode.
    for (QWidget* w : std::initializer_list<QWidget*>{Button7, m_addSupplierCaption}) {
        QSizePolicy keepPlace = w->sizePolicy();
        keepPlace.setRetainSizeWhenHidden(true);
        w->setSizePolicy(keepPlace);
    }
    g->addWidget(Caption(panel, QStringLiteral("备注")), 3, 0);
    g->addWidget(Memo1, 3, 1, 1, 7);
    return panel;
}

// The box is cleared first so that refilling after the supplier editor does not list suppliers
// twice.
void TBuyOrderDetailFrm::FillSuppliers()
{
    ComboBox1->clear();
    AddSuppliersToComboBox(ComboBox1, GetCommonInfo()->GetInfoList<SupplierInfo>());
}

void TBuyOrderDetailFrm::FillKindBoxes()
{
    FillSuppliers();
    FillCodeCombo(ComboBox6, GetCommonInfo()->GetCodeList(CodeListIndex::BuyOrderState), false);
}

// Returns false when the order was not found; m_open then stays empty. Otherwise m_open keeps the
// snapshot whose ids, RowVersion and state later saves fall back on.
bool TBuyOrderDetailFrm::LoadStoredOrder(int id)
{
    m_open = OrderDao().GetBuyOrder(id);
    return m_open.has_value();
}

// Mode 2 saves the state, mode 6 performs a return, and every other mode saves the whole order.
QString TBuyOrderDetailFrm::SaveCaption() const
{
    return Mode == 2 ? QStringLiteral("保存状态") : Mode == 6 ? QStringLiteral("采购退货") : QStringLiteral("保存订单");
}

// A new order starts in Ordered with no prepayment; the supplier is left unselected, so
// SaveButtonRefusal demands one before saving.
void TBuyOrderDetailFrm::ShowNewOrder()
{
    CurState = BuyStateCode::Ordered;
    RowPrePay = 0;
    setWindowTitle(QStringLiteral("增加采购订单"));
    ComboBox1->setCurrentIndex(-1);
    // The goods total, grand total and supplier order number start empty, and the discount, other
    // cost, paid and owed fields start at zero.
    for (QLineEdit* e : {Edit2, Edit5, Edit11})
        e->clear();
    for (QLineEdit* e : {Edit3, Edit4, Edit6, Edit7})
        e->setText(QStringLiteral("0"));
    StartNewOrder();
}

// Requires m_open to hold the loaded order, since it is dereferenced without a check.
void TBuyOrderDetailFrm::ShowOpenOrder()
{
    const BuyOrderInfo& o = *m_open;
    setWindowTitle(Mode == 1   ? QStringLiteral("采购订单修改")
                   : Mode == 2 ? QStringLiteral("设置订单状态")
                   : Mode == 6 ? QStringLiteral("订单采购退货")
                               : QStringLiteral("查看订单详情"));
    CurOrderId = o.OrderId;
    OrderKey = o.Id;
    CurState = o.BuyState;
    RowPrePay = o.PrePay;
    Edit1->setText(o.OrderId);
    DateTimePicker1->setDateTime(o.OrderDate);
    // The boxes choose by the stored ids; an id no longer listed leaves the box empty and
    // the order keeps its stored id.
    const std::pair<QComboBox*, int> boxes[] = {{ComboBox1, o.SupplierId}, {ComboBox2, o.SupplierFromType},
                                                {ComboBox3, o.WarehouseId}, {ComboBox4, o.ChargeId},
                                                {ComboBox5, o.OperatorId}, {ComboBox6, o.BuyState}};
    for (const auto& [box, id] : boxes)
        if (!SelectComboId(box, id))
            box->setCurrentIndex(-1);
    Edit3->setText(FormatNumber(o.Discount));
    Edit4->setText(FormatNumber(o.OtherPay));
    // Done and ReceivedOwing show what was actually paid; every other state shows the prepayment.
    Edit6->setText(FormatNumber(ShowsPaid(CurState) ? o.ActuallyPay : o.PrePay));
    Edit7->setText(FormatNumber(o.ShouldPay));
    Edit11->setText(o.InitOrderId);
    Memo1->setPlainText(o.Rem);
    m_lines->SetLines(o.Items);
    // The goods total is recomputed from the lines rather than read from the stored order.
    Edit2->setText(FormatNumber(m_lines->Total()));
}

void TBuyOrderDetailFrm::ShowEditingParts(bool shown)
{
    // Line tools, "点此添加" and the key help only where lines can change.
    m_lineTools->setVisible(shown);
    m_keyHelp->setVisible(shown);
    ShowButton(Button7, shown);
    m_addSupplierCaption->setVisible(shown); // its question goes with the button
}

// In view-only modes the supplier cannot be changed. In an editable mode with a Done or Closed
// order the paid field is locked, while a ReceivedOwing order keeps it editable.
void TBuyOrderDetailFrm::AfterShow()
{
    const bool editable = EditableMode();
    ComboBox1->setEnabled(editable);
    // What was paid is fixed once the order is done or closed.
    if (editable && (CurState == BuyStateCode::Done || CurState == BuyStateCode::Closed))
        SetReadOnly(Edit6, true);
    Label10->setText(ShowsPaid(CurState) ? QStringLiteral("实付") : QStringLiteral("预付"));
    // Without the price right, the price and subtotal columns of the line grid are hidden.
    const bool prices = GetCommonInfo()->HasRight(kPriceRight);
    DBGrid1->setColumnHidden(OrderLineCol::Price, !prices);
    DBGrid1->setColumnHidden(OrderLineCol::Total, !prices);
}

// Grand total = goods total − discount + other cost, with text that does not parse counted as 0;
// for example 100 − 5 + 10 gives 105.
void TBuyOrderDetailFrm::UpdateTotal()
{
    const double total =
        TextToNumber(Edit2->text(), 0) - TextToNumber(Edit3->text(), 0) + TextToNumber(Edit4->text(), 0);
    Edit5->setText(FormatNumber(total));
}

// Recomputes the paid and owed fields for the picked state. The change flag is set only when an
// open order's state differs from the stored one.
void TBuyOrderDetailFrm::StatePick()
{
    CurState = int(GetComboId(ComboBox6));
    if (m_open && CurState != m_open->BuyState)
        Changed = true;
    const double total = TextToNumber(Edit5->text(), 0);
    // By default paid is the stored prepayment and owed is 0. Done pays the whole grand total,
    // Closed pays nothing, and ReceivedOwing owes the rest: a total of 105 with 30 prepaid shows
    // 30 paid and 75 owed.
    QString paid = FormatNumber(RowPrePay);
    QString owed = QStringLiteral("0");
    switch (CurState) {
    case BuyStateCode::Done: paid = Edit5->text(); break;
    case BuyStateCode::Closed: paid = QStringLiteral("0"); break;
    case BuyStateCode::ReceivedOwing: owed = FormatNumber(total - RowPrePay); break;
    default: break;
    }
    // Here the caption follows IsFinalState, so Closed also shows 实付.
    Label10->setText(IsFinalState(CurState) ? QStringLiteral("实付") : QStringLiteral("预付"));
    Edit6->setText(paid);
    Edit7->setText(owed);
}

// A new order falls back to −1. An open order falls back to its stored supplier id; callers treat
// any value ≤ 0 as no supplier chosen.
int TBuyOrderDetailFrm::SupplierId() const
{
    return ChosenId(ComboBox1, m_open ? m_open->SupplierId : -1, m_open.has_value());
}

// Builds the record from the fields. m_open supplies the fallback ids, and the identity and state
// of an existing order.
BuyOrderInfo TBuyOrderDetailFrm::FillOrderInfo() const
{
    const bool open = m_open.has_value();
    BuyOrderInfo o;
    o.OrderId = Edit1->text();
    o.OrderDate = DateTimePicker1->dateTime();
    // An existing order keeps a stored id whose entry is not listed.
    o.SupplierId = SupplierId();
    o.SupplierFromType = ChosenId(ComboBox2, open ? m_open->SupplierFromType : -1, open);
    o.WarehouseId = ChosenId(ComboBox3, open ? m_open->WarehouseId : -1, open);
    o.OrderPrice = m_lines->Total();
    o.Discount = TextToNumber(Edit3->text(), 0);
    o.OtherPay = TextToNumber(Edit4->text(), 0);
    // AllPay is computed from the line total rather than read from Edit5, so it matches the lines
    // even if Edit5 was not updated.
    o.AllPay = o.OrderPrice - o.Discount + o.OtherPay;
    o.InitOrderId = Edit11->text();
    // When an existing order is Done or ReceivedOwing, Edit6 holds the actual payment and the
    // prepayment keeps its stored value. Otherwise Edit6 is the prepayment and nothing counts as
    // actually paid.
    if (Mode != 0 && ShowsPaid(CurState)) {
        o.ActuallyPay = TextToNumber(Edit6->text(), 0);
        o.PrePay = RowPrePay;
    } else {
        o.PrePay = TextToNumber(Edit6->text(), 0);
        o.ActuallyPay = 0;
    }
    o.ShouldPay = TextToNumber(Edit7->text(), 0);
    o.ChargeId = ChosenId(ComboBox4, open ? m_open->ChargeId : -1, open);
    // The shop follows the handler's shop. If the handler is not found, an open order keeps its
    // stored shop and a new order keeps the default 0.
    if (auto user = GetCommonInfo()->FindSysUser(o.ChargeId))
        o.ShopId = ShopDao().GetUserShopId(*user);
    else if (open)
        o.ShopId = m_open->ShopId;
    o.OperatorId = ChosenId(ComboBox5, open ? m_open->OperatorId : -1, open);
    o.Rem = Memo1->toPlainText();
    o.State = OrderKind::Normal;
    // An existing order keeps its id, RowVersion and stored state, so saving it never moves the
    // state; moves go through SaveState.
    if (open) {
        o.Id = m_open->Id;
        o.RowVersion = m_open->RowVersion;
        o.BuyState = m_open->BuyState;
    } else {
        // A new order is stored in the first state of the list (93), then moved.
        const qint64 first = GetComboId(ComboBox6);
        // A positive selected code that is not a goods-in state is used; otherwise Ordered.
        o.BuyState = first > 0 && !IsBuyGoodsIn(int(first)) ? int(first) : BuyStateCode::Ordered;
    }
    // Each line is copied, then stamped with this order's number and SpareId −1 before it is
    // added.
    for (BuyOrderItemInfo line : m_lines->Lines()) {
        line.OrderId = o.OrderId;
        line.SpareId = -1;
        o.Items << line;
    }
    return o;
}

// An empty result means saving may proceed. Otherwise it is the message shown, and FieldOfRefusal
// maps it back to a widget.
QString TBuyOrderDetailFrm::SaveRefusal() const
{
    if (StateMode())
        return {}; // the state machine moves the order as stored
    if (SupplierId() <= 0)
        return Mode == 0 ? QStringLiteral("请选择供应商!") : QStringLiteral("供应商未选择,保存失败!");
    const BuyOrderInfo o = FillOrderInfo();
    // After the supplier, the warehouse, source, handler and operator are checked, and the message
    // names what MissingBox reports as unchosen.
    const QString missing = MissingBox(o.WarehouseId, o.SupplierFromType, o.ChargeId, o.OperatorId);
    return missing.isEmpty() ? QString() : QStringLiteral("请选择%1!").arg(missing);
}

QString TBuyOrderDetailFrm::SaveButtonRefusal() const
{
    // A new order names its supplier first, changed or not.
    return Mode == 0 && SupplierId() <= 0 ? QStringLiteral("请选择供应商!") : QString();
}

// The item editor works directly on the shared line model; the result tells the base whether any
// line changed.
bool TBuyOrderDetailFrm::EditLines(int row, int warehouseId)
{
    auto* editor = Sub<TOrderItemFrm>(QStringLiteral("TOrderItemFrm"));
    editor->ShowItem(m_lines, row, warehouseId);
    return editor->Modified;
}

bool TBuyOrderDetailFrm::QuickAddReady(QWidget*& keyboardTo)
{
    // A zero or unparsable unit price is refused, and keyboard focus is sent back to the price
    // field.
    if (TextToNumber(Edit10->text(), 0) == 0) {
        Say(QStringLiteral("请输入采购单价!"));
        keyboardTo = Edit10; // the price is typed next
        return false;
    }
    return true;
}

// The texts must match those produced by SaveRefusal, SaveButtonRefusal, PrintRefusal and
// SaveState exactly; any other text is left to the base.
QWidget* TBuyOrderDetailFrm::FieldOfRefusal(const QString& refusal) const
{
    if (refusal == QStringLiteral("请选择供应商!") || refusal == QStringLiteral("供应商未选择,保存失败!")
        || refusal == QStringLiteral("您还未选择供应商!"))
        return ComboBox1;
    if (refusal == QStringLiteral("请选择订单状态!"))
        return ComboBox6;
    return TOrderEditFrmBase::FieldOfRefusal(refusal);
}

// The new line takes the price from the quick-add price field and the count from the base's
// QuickCount, and is held only in the model until the order is saved.
void TBuyOrderDetailFrm::AddQuickLine(const PdtDefineInfo& p, const QString& style, const QString& styleName)
{
    BuyOrderItemInfo line;
    line.OrderId = CurOrderId;
    line.SpareId = -1;
    line.PdtCode = p.PdtCode;
    line.PdtStyleString = style;
    line.PdtStyleStringName = styleName;
    line.ItemPrice = TextToNumber(Edit10->text(), 0);
    line.ItemCount = QuickCount;
    m_lines->Add(line);
}

// The dialog is given the grand total; cancelling returns false and leaves nothing written.
bool TBuyOrderDetailFrm::SaveNewOrder()
{
    auto* option = Sub<TBuyOrderSaveOptionFrm>(QStringLiteral("TBuyOrderSaveOptionFrm"));
    option->ShowOption(TextToNumber(Edit5->text(), 0));
    if (!option->Confirmed)
        return false; // "返回修改": the window stays open
    BuyOrderInfo order = FillOrderInfo();
    const int target = option->ChosenState;
    // The move to 100 pays what the dialog gives as prepaid; the rest stays payable.
    if (target == BuyStateCode::ReceivedOwing)
        order.PrePay = option->Prepaid;
    // Guard reports a failure with the given prefix and returns false, so Saved stays unset.
    if (!Guard([&] { OrderDao().SaveBuyOrder(order, target); }, QStringLiteral("保存订单失败: ")))
        return false;
    Saved = true;
    Say(QStringLiteral("保存成功!"));
    return true;
}

// The stored state is passed as the target, so a plain edit does not move the order.
bool TBuyOrderDetailFrm::SaveOpenOrder()
{
    BuyOrderInfo order = FillOrderInfo();
    if (!Guard([&] { OrderDao().SaveBuyOrder(order, m_open->BuyState); }, QStringLiteral("保存订单失败: ")))
        return false;
    Saved = true;
    Say(QStringLiteral("保存成功!"));
    return true;
}

// Into an open state from a non-final state needs kStateRight, and from an open state into a final
// one needs kGoodsRight. Any other move, such as final to final or final back to open, is allowed
// only with kAnyStateRight.
bool TBuyOrderDetailFrm::MayChangeState(int from, int to)
{
    const CommonInfo* ci = GetCommonInfo();
    if (ci->HasRight(kAnyStateRight))
        return true;
    if (IsOpenState(to) && !IsFinalState(from))
        return ci->HasRight(kStateRight);
    if (IsFinalState(to) && IsOpenState(from))
        return ci->HasRight(kGoodsRight);
    return false;
}

// Returns true after a message has been shown for an unchanged state, a missing state or a missing
// right; it returns false only when the write fails.
bool TBuyOrderDetailFrm::SaveState()
{
    const int old = m_open->BuyState;
    const int picked = int(GetComboId(ComboBox6));
    if (Mode == 2 && picked == old) {
        Say(QStringLiteral("订单状态未改变!"));
        return true;
    }
    // A return closes the order under the same rule as choosing 97.
    const int target = Mode == 6 ? BuyStateCode::Closed : picked;
    if (target <= 0) {
        Refuse(QStringLiteral("请选择订单状态!"));
        return true;
    }
    if (!MayChangeState(old, target)) {
        Say(QStringLiteral("您没有权限设置订单状态为此状态!"));
        return true;
    }
    const bool written = Guard(
        [&] {
            OrderDao dao;
            // A move into an open state from a state that is not a goods-in state only rewrites
            // the state code; every other move goes through the DAO call for its target.
            if (IsOpenState(target) && !IsBuyGoodsIn(old)) {
                dao.SetOrderState(CurOrderId, target, false);
                return;
            }
            // The state machine moves the order as stored: goods and money by its rule.
            BuyOrderInfo order = *m_open;
            // The copy carries the key read at opening and the old state, so the DAO moves the
            // order as it was loaded, not as edited on screen.
            order.Id = OrderKey;
            order.BuyState = old;
            switch (target) {
            case BuyStateCode::Done: dao.SetBuyState96(order); break;
            case BuyStateCode::ReceivedOwing: dao.SetBuyState100(order); break;
            case BuyStateCode::Closed: dao.SetBuyState97(order); break;
            default: dao.SetBuyStateOther(order, target); break;
            }
        },
        Mode == 6 ? QStringLiteral("采购退货失败: ") : QStringLiteral("设置订单状态失败: "));
    if (!written)
        return false;
    Saved = true;
    Say(Mode == 6 ? QStringLiteral("采购退货成功!") : QStringLiteral("设置状态成功!"));
    return true;
}

void TBuyOrderDetailFrm::AfterSaveYes()
{
    // Lines left under the empty number by an earlier run are of no order.
    Guard([] { OrderDao().DeleteUnsavedOrderItems(false); }, QStringLiteral("删除无单号商品失败: "));
}

// Creating suppliers requires the supplier right; without it only a message is shown.
void TBuyOrderDetailFrm::Button7Click()
{
    if (!GetCommonInfo()->HasRight(kSupplierRight)) {
        Say(QStringLiteral("您所在的用户组没有权限访问该模块!"));
        return;
    }
    const qint64 chosen = GetComboId(ComboBox1);
    RunModal(Sub<TSupplierEditFrm>(QStringLiteral("TSupplierEditFrm")));
    FillSuppliers();
    // The supplier chosen before stays chosen while it is listed.
    if (chosen < 0 || !SelectComboId(ComboBox1, chosen))
        ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
}

// Printing also requires a supplier, shown or stored.
QString TBuyOrderDetailFrm::PrintRefusal() const
{
    return SupplierId() <= 0 ? QStringLiteral("您还未选择供应商!") : QString();
}

// The address is looked up by the effective supplier id, so an order whose supplier left the list
// still prints the stored supplier's name and address.
QList<std::pair<QString, QString>> TBuyOrderDetailFrm::ReportTexts() const
{
    QString supplier = ComboBox1->currentText().trimmed();
    QString addr;
    if (auto s = SupplierDao().GetSupplierById(SupplierId())) {
        addr = s->Addr.trimmed();
        if (supplier.isEmpty()) // an order's supplier that has left the list
            supplier = s->SupplierName.trimmed();
    }
    return CommonReportTexts() + QList<std::pair<QString, QString>>{
        {QStringLiteral("Supplier"), supplier},
        {QStringLiteral("Addr"), addr},
    };
}
