#include "sales/ui/PosSaleFrm.h"

#include "core/AppError.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/HolderLock.h"
#include "core/IniFile.h"
#include "core/Utils.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/ScreenFit.h"
#include "core/ui/kit/WindowKeyHook.h"
#include "partners/ShopDao.h"
#include "partners/WarehouseDao.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "sales/OrderDao.h"
#include "sales/OrderStates.h"
#include "sales/ui/PendingOrdersFrm.h"
#include "sales/ui/PosSaleModifyFrm.h"
#include "sales/ui/PosSalePayFrm.h"
#include "sales/ui/QuickAddProduct.h"

#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kPosInput = 2; // input kind of the till in the settings file

// Columns of the line list (OrderDao::GetOrderItemListSql, sales).
namespace Col {
constexpr int PdtCode = 1, StyleName = 3, Count = 5, Price = 6, Amount = 7, StyleString = 10, Id = 11, Idd = 12,
              Cost = 13, Profit = 14;
}

void Say(QWidget* w, const QString& text) { Msg().ShowMessageGuarded(w, text); }

QLabel* Caption(QWidget* parent, const QString& text, const QString& name = QString())
{
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}
} // namespace

TPosSaleFrm::TPosSaleFrm(QWidget* parent)
    : TPosKeyFrmBase(QStringLiteral("PosSaleFrm"), QStringLiteral("商品Pos销售"), parent)
{
    m_model = new QSqlQueryModel(this);
    QVBoxLayout* outer = Outer();
    outer->setContentsMargins(15, 8, 15, 8);
    outer->setSpacing(6);
    // The window takes the desktop's size, however small the desktop is.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(BuildTopBar());
    outer->addWidget(BuildEntryBar());
    auto* middle = new QHBoxLayout;
    DBGrid1 = MakeRowGrid(m_model);
    QFont gridFont = DBGrid1->font();
    gridFont.setPointSize(16);
    DBGrid1->setFont(gridFont);
    InstallSumRowPainter(DBGrid1);
    for (int c : {Col::Count, Col::Price, Col::Amount})
        DBGrid1->setItemDelegateForColumn(c, new NumberColumnDelegate(2, DBGrid1));
    middle->addWidget(DBGrid1, 1);
    // A code typed while the lines have the keyboard goes into the code box.
    KeyboardReach::TypeIntoField(DBGrid1, Edit1);
    middle->addWidget(BuildLegend());
    outer->addLayout(middle, 1);
    SetDefaultButton(nullptr);

    connect(Edit2, &QLineEdit::textChanged, this, [this] { Quantity = TextToNumber(Edit2->text(), 0); });
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        Label9->setText(on ? QStringLiteral("商品编号:") : QStringLiteral("商品条形码:"));
        // After the button's own focus move (an arrow key moves it to the other button).
        QMetaObject::invokeMethod(Edit1, [this] { Edit1->setFocus(); }, Qt::QueuedConnection);
    });
    new WindowKeyHook(this, [this](QWidget* target, const QKeyEvent& key) { HookKey(target, key); });
}

QWidget* TPosSaleFrm::BuildTopBar()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* h = new QHBoxLayout(panel);
    Label5 = Caption(panel, QString(), QStringLiteral("Label5"));
    Label6 = Caption(panel, QString(), QStringLiteral("Label6"));
    Label7 = Caption(panel, QString(), QStringLiteral("Label7"));
    Label8 = Caption(panel, QString(), QStringLiteral("Label8"));
    const std::pair<const char*, QLabel*> cells[] = {
        {"订单编号:", Label5}, {"出库仓库:", Label6}, {"日期:", Label7}, {"操作员:", Label8}};
    for (const auto& [caption, value] : cells) {
        h->addWidget(Caption(panel, QString::fromUtf8(caption)));
        h->addWidget(value);
        // A gap that gives way on a narrow screen before the texts are cut.
        h->addSpacerItem(new QSpacerItem(24, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    }
    h->addStretch(1);
    QFont f = panel->font();
    f.setPointSize(12);
    panel->setFont(f);
    return panel;
}

QWidget* TPosSaleFrm::BuildEntryBar()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panel);
    g->setVerticalSpacing(2);
    QFont f = panel->font();
    f.setPointSize(14);
    panel->setFont(f);
    Label9 = Caption(panel, QStringLiteral("商品编号:"), QStringLiteral("Label9"));
    Edit1 = new QLineEdit(panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(220);
    InstallKeypadCommandFilter(Edit1);
    Edit2 = new QLineEdit(panel);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaximumWidth(90);
    InstallKeyFilter(Edit2, KeyFilterKind::Decimal);
    // No sign either: the quantity cannot be made negative by typing.
    InstallKeypadCommandFilter(Edit2, true);
    Label12 = Caption(panel, QStringLiteral("0"), QStringLiteral("Label12"));
    QFont big = f;
    big.setPointSize(20);
    big.setBold(true);
    Label12->setFont(big);
    Label12->setMinimumWidth(140);
    // Code, quantity and total on the first row, the input kind under the code box: the bar
    // fits a small desktop at the till's large font.
    g->addWidget(Label9, 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(Caption(panel, QStringLiteral("数量：")), 0, 2);
    g->addWidget(Edit2, 0, 3);
    g->setColumnStretch(4, 1);
    g->addWidget(Caption(panel, QStringLiteral("总额 ：")), 0, 5);
    g->addWidget(Label12, 0, 6);
    auto* modes = new QWidget(panel);
    modes->setObjectName(QStringLiteral("Panel4"));
    auto* mh = new QHBoxLayout(modes);
    mh->setContentsMargins(0, 0, 0, 0);
    RadioButton1 = new QRadioButton(QStringLiteral("商品编号输入"), modes);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("条形码输入"), modes);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // The code box keeps the keyboard: a click on a mode button leaves it there. From the
    // keyboard the buttons are reached with Tab and switched with an arrow key, and the
    // keyboard goes back to the code box.
    for (QRadioButton* r : {RadioButton1, RadioButton2}) {
        r->setFocusPolicy(Qt::TabFocus);
        mh->addWidget(r);
    }
    mh->addStretch(1);
    RadioButton1->setChecked(true);
    g->addWidget(modes, 1, 1, 1, 3);
    return panel;
}

QWidget* TPosSaleFrm::BuildLegend()
{
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    static_cast<QFrame*>(Panel3)->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(Panel3);
    const std::pair<const char*, const char*> rows[] = {
        {"付款：", "/"},           {"付款：", "F5"},   {"数量增加：", "小键盘+"}, {"数量减少：", "小键盘-"},
        {"挂单：", "F8"},          {"解挂：", "F9"},   {"删除：", "Delete"},     {"全清：", "Page Down"},
        {"修改：", "F4"},          {"退出：", "ESC"},
    };
    QFont f = Panel3->font();
    f.setPointSize(13);
    Panel3->setFont(f);
    int r = 0;
    for (const auto& [caption, key] : rows) {
        g->addWidget(Caption(Panel3, QString::fromUtf8(caption)), r, 0);
        g->addWidget(Caption(Panel3, QString::fromUtf8(key)), r, 1);
        ++r;
    }
    g->setRowStretch(r, 1);
    Panel3->setFixedWidth(210);
    return Panel3;
}

// ---- Opening and closing --------------------------------------------------------------

bool TPosSaleFrm::PrepareTill()
{
    // Without a lock of its own other programs cannot tell that this one runs: they would
    // give back the number of its sale, and the lines under it, while it sells.
    if (HolderLock::Mine() == 0) {
        Say(this, HolderLock::NoLockText(QStringLiteral("不能进行POS销售")));
        return false;
    }
    // Every sale leaves stock from the shop's default warehouse: no till without it.
    const std::optional<WarehouseInfo> warehouse = WarehouseDao().GetShopDefaultWarehouse();
    if (!warehouse) {
        Say(this, QStringLiteral("您所在店铺的默认出库仓库不存在，请先在店铺信息中设置默认仓库，再进行POS销售!"));
        return false;
    }
    WarehouseId = warehouse->Id;
    Label6->setText(warehouse->Name);
    const LoginInfo* login = GetCommonInfo()->GetLoginInfo();
    Label8->setText(login ? login->UserName : QString());
    const bool barcode = GetInputMode(kPosInput) != 0;
    (barcode ? RadioButton2 : RadioButton1)->setChecked(true);
    Label9->setText(barcode ? QStringLiteral("商品条形码:") : QStringLiteral("商品编号:"));
    setResult(QDialog::Rejected);
    // Numbers that tills and order windows gone without a word (killed, their workstation
    // lost) still hold go back with the lines under them; a failure here stops no sale.
    Guard([] { OrderDao().ReleaseLeftNumbers(); }, QStringLiteral("清除遗留的未付款商品失败: "));
    {
        // The sale's number drawn: a draw that fails fails the opening, whose text promises no save.
        const DbFailureWords opening(QStringLiteral("新订单未能开始"), QStringLiteral("再打开一次"));
        NewSale();
    }
    RefreshLines();
    return true;
}

void TPosSaleFrm::ShowTill()
{
    bool ready = false;
    if (!Guard([&] { ready = PrepareTill(); }, QStringLiteral("打开POS销售失败: ")) || !ready) {
        GiveBackNumber();
        return;
    }
    RunModal(this);
}

void TPosSaleFrm::FormShow()
{
    // The whole desktop, the window's frame included.
    FitToAvailableArea(this);
    Edit1->setFocus();
}

void TPosSaleFrm::GiveBackNumber()
{
    if (CounterValue <= 0)
        return;
    const DrawnOrderNumber drawn{CounterValue, CounterOrderNo};
    CounterValue = 0;
    CounterOrderNo.clear();
    // The sale's lines go with it (also those of a sale a restore dropped).
    Guard([&] { OrderDao().GiveBackOrderNumber(true, drawn); }, QStringLiteral("归还订单编号失败: "));
}

void TPosSaleFrm::done(int r)
{
    Guard([this] { SetInputMode(RadioButton2->isChecked() ? 1 : 0, kPosInput); },
          QStringLiteral("保存输入方式失败: "));
    // A restored held sale left empty leaves the held list; the unpaid new sale's lines are
    // deleted and its number goes back when nobody drew one since.
    LeaveHeldSale();
    GiveBackNumber();
    FrmBase::done(r);
}

// ---- Keys -------------------------------------------------------------------------------

void TPosSaleFrm::HookKey(QWidget* target, const QKeyEvent& key)
{
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    // A key whose command opens a message box or a dialog: once it is closed the till is
    // in front again with the keyboard in the code box, so Enter adds the next code.
    bool dialog = true;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (target != Edit1 && target != Edit2)
            return;
        AddLine();
        break;
    case Qt::Key_Escape: reject(); return;
    case Qt::Key_PageDown:
        dialog = ClearLines();
        break;
    case Qt::Key_Delete:
        dialog = DeleteLine();
        break;
    case Qt::Key_Plus:
        if (keypad)
            IncQuantity();
        return;
    case Qt::Key_Minus:
        if (keypad)
            DecQuantity();
        return;
    case Qt::Key_Slash:
        if (!keypad)
            return;
        PaySale();
        break;
    case Qt::Key_F5: PaySale(); break;
    case Qt::Key_F4: ModifyLine(); break;
    case Qt::Key_F8: HoldSale(); break;
    case Qt::Key_F9: RestoreSale(); break;
    default: return;
    }
    if (dialog)
        TakeKeyboardBack(this, Edit1);
}

// ---- The sale -----------------------------------------------------------------------------

void TPosSaleFrm::NewSale(const DrawnOrderNumber& drawn)
{
    // Drawn together with the removal of any lines left under the number.
    const DrawnOrderNumber number = drawn.Counter > 0 ? drawn : OrderDao().DrawOrderNumber(true);
    CounterValue = number.Counter;
    CounterOrderNo = number.OrderId;
    ShowOwnSale();
}

void TPosSaleFrm::ShowOwnSale()
{
    OrderNo = CounterOrderNo;
    Label5->setText(OrderNo);
    Quantity = 1;
    Edit2->setText(FormatNumber(Quantity));
    Kind = OrderKind::Normal;
    Label7->setText(QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
    HeldId = -1;
    if (!Edit1->text().isEmpty()) // an empty box is left alone: cleared, it is painted again
        Edit1->clear();
    Edit1->setFocus();
}

namespace {

// What decides where a list's rows are drawn: its size, where it is scrolled to, its
// columns.
struct RowsPlace {
    QSize size;
    int top = 0, left = 0;
    QList<int> widths;
    bool operator==(const RowsPlace&) const = default;
};

RowsPlace PlaceOfRows(QTableView* grid)
{
    RowsPlace p{grid->viewport()->size(), grid->verticalScrollBar()->value(), grid->horizontalScrollBar()->value(), {}};
    for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
        p.widths << (grid->isColumnHidden(c) ? -1 : grid->columnWidth(c));
    return p;
}

// The bottom of the list's last row in its viewport (0 without rows).
int RowsBottom(QTableView* grid)
{
    const int rows = grid->model() ? grid->model()->rowCount() : 0;
    if (rows == 0)
        return 0;
    return grid->rowViewportPosition(rows - 1) + grid->rowHeight(rows - 1) + 1;
}

} // namespace

void TPosSaleFrm::RefreshLines(bool keepRow)
{
    const int keep = keepRow ? CurrentRow() : 0;
    // The lines read again reset the list, which paints the whole of it (the till's list
    // fills most of the screen) and sends it to the screen again. When the rows stay where
    // they are, only the rows it had and has are painted again.
    QWidget* viewport = DBGrid1->viewport();
    const RowsPlace before = PlaceOfRows(DBGrid1);
    const int bottomBefore = RowsBottom(DBGrid1);
    const bool held = !viewport->testAttribute(Qt::WA_UpdatesDisabled) && viewport->isVisible();
    if (held)
        viewport->setAttribute(Qt::WA_UpdatesDisabled, true);
    {
        // Painted again once the list is read and laid out, also when the reading failed.
        const auto release = qScopeGuard([&] {
            if (!held)
                return;
            viewport->setAttribute(Qt::WA_UpdatesDisabled, false);
            if (PlaceOfRows(DBGrid1) == before)
                viewport->update(0, 0, viewport->width(), std::max(bottomBefore, RowsBottom(DBGrid1)));
            else
                viewport->update();
        });
        const SqlFragment sql = OrderDao().GetOrderItemListSql(true, OrderNo);
        BaseDao dao;
        QSqlQuery q(dao.GetConnection());
        BaseDao::Run(q, sql.sql, sql.params);
        m_model->setQuery(std::move(q));
        FetchAllRows(m_model);
        for (int c = 0; c < m_model->columnCount(); ++c)
            DBGrid1->setColumnHidden(c, c >= 8);
        // The till's large font: captions and lines are never cut below their own width. Set
        // where they change only: a width set again paints the list again.
        SetFittedGridColumns(DBGrid1,
                             {QStringLiteral("序号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                              QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                              QStringLiteral("小计")},
                             {50, 60, 200, 250, 80, 80, 80, 80},
                             // The style column gives the room it does not use when the
                             // list is wider than the screen leaves it: the quantity, price
                             // and subtotal stay in sight.
                             3);
        // Laid out at once: left to the event loop, the layout would paint the whole list again
        // after the lines were painted.
        LayOutGridNow(DBGrid1);
    }
    LineCount = m_model->rowCount();
    Total = OrderDao().GetOrderItemsTotal(OrderNo, true);
    Label12->setText(FormatNumber(Total));
    SelectRow(keep);
}

int TPosSaleFrm::CurrentRow() const { return CurrentGridRow(DBGrid1); }

void TPosSaleFrm::SelectRow(int row)
{
    if (m_model->rowCount() == 0)
        return;
    // Keep the focus where it is (the code box) while the grid's row changes.
    DBGrid1->selectionModel()->setCurrentIndex(m_model->index(qBound(0, row, m_model->rowCount() - 1), 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

SellOrderItemInfo TPosSaleFrm::ReadLine(int row) const
{
    auto at = [&](int c) { return m_model->index(row, c).data(); };
    SellOrderItemInfo line;
    line.Id = at(Col::Id).toInt();
    line.Idd = at(Col::Idd).toInt();
    line.OrderId = OrderNo;
    line.SpareId = -1;
    line.PdtCode = at(Col::PdtCode).toString();
    line.PdtStyleString = at(Col::StyleString).toString();
    line.PdtStyleStringName = at(Col::StyleName).toString();
    line.ItemPrice = at(Col::Price).toDouble();
    line.ItemCount = at(Col::Count).toDouble();
    line.ItemCost = at(Col::Cost).toDouble();
    line.ItemProfit = at(Col::Profit).toDouble();
    return line;
}

SellOrderInfo TPosSaleFrm::BuildSale(int target) const
{
    SellOrderInfo o;
    o.Id = HeldId;
    o.OrderId = OrderNo;
    o.OrderDate = QDateTime::currentDateTime();
    o.ClientId = -1;
    o.ClientFromType = 4; // till sale
    o.WarehouseId = WarehouseId;
    o.ShopId = ShopDao().GetLoginShopId();
    o.OrderPrice = o.AllIncome = o.ActuallyIncome = Total;
    const LoginInfo* login = GetCommonInfo()->GetLoginInfo();
    o.ChargeId = o.OperatorId = login ? login->UserId : -1;
    const bool paying = target == OrderKind::Normal;
    o.State = paying ? OrderKind::Normal : OrderKind::Held;
    o.SellState = paying ? SellStateCode::Done : SellStateCode::Ordered;
    for (int r = 0; r < m_model->rowCount(); ++r)
        o.Items << ReadLine(r);
    return o;
}

bool TPosSaleFrm::HeldSaleStored() const
{
    const std::optional<SellOrderInfo> held = OrderDao().GetSellOrder(HeldId);
    return held && held->State == OrderKind::Held && held->OrderId == OrderNo;
}

bool TPosSaleFrm::HeldSaleLeftElsewhere()
{
    if (Kind != OrderKind::Held)
        return false;
    const std::optional<SellOrderInfo> held = OrderDao().GetSellOrder(HeldId);
    const bool same = held && held->OrderId == OrderNo;
    if (same && held->State == OrderKind::Held)
        return false;
    Say(this, same && held->State == OrderKind::Normal
                  ? QStringLiteral("此挂单已在其他收银台付款，不能再修改! 将开始新的销售。")
                  : QStringLiteral("此挂单已在其他收银台被清空或删除，不能再修改! 将开始新的销售。"));
    BackToOwnSale();
    return true;
}

// ---- Operations ---------------------------------------------------------------------------

void TPosSaleFrm::AddLine()
{
    const QString code = Edit1->text().trimmed();
    if (code.isEmpty())
        return;
    Guard(
        [&] {
            if (HeldSaleLeftElsewhere())
                return;
            const std::optional<QuickAddProduct> found = FindQuickAddProduct(
                this, code, RadioButton2->isChecked(),
                QStringLiteral("此商品编号(条形码)对应的商品不存在，请检查商品树定义!"),
                [this] { return Sub<TPdtStyleSelFrm>(QStringLiteral("TPdtStyleSelFrm")); });
            if (!found)
                return; // no such product (said), or the style picker was cancelled
            // While the cashier picked the style, another till may have paid or left the
            // restored held sale.
            if (!found->styleString.isEmpty() && HeldSaleLeftElsewhere())
                return;
            SellOrderItemInfo line;
            line.PdtStyleString = found->styleString;
            line.PdtStyleStringName = found->styleName;
            const PdtDefineInfo* p = &found->product;
            line.OrderId = OrderNo;
            line.SpareId = -1;
            line.PdtCode = p->PdtCode;
            line.ItemPrice = p->DefaultPrice;
            line.ItemCount = Quantity;
            // Numbered after the stored lines: another till may add to a restored held sale.
            if (OrderDao().AppendSellOrderItem(line) == 0) {
                // The number is no order's and not this program's (any more): the sale is gone.
                if (!HeldSaleLeftElsewhere()) {
                    Say(this, QStringLiteral("此单已被其他程序清除，未能添加商品! 将开始新的销售。"));
                    NewSale();
                    RefreshLines(false);
                }
                return;
            }
            Edit1->clear();
            RefreshLines();
            SelectRow(m_model->rowCount() - 1); // the line just added
        },
        QStringLiteral("添加商品失败: "));
}

bool TPosSaleFrm::DeleteLine()
{
    const int row = CurrentRow();
    if (row < 0)
        return false;
    bool gone = false;
    if (!Guard([&] { gone = HeldSaleLeftElsewhere(); }, QStringLiteral("读取挂单失败: ")) || gone)
        return true;
    const int id = m_model->index(row, Col::Id).data().toInt();
    int deleted = 0;
    bool said = false;
    if (!Guard([&] { deleted = OrderDao().DeleteOrderItem(true, OrderNo, id); }, QStringLiteral("删除商品失败: ")))
        said = true;
    else if (deleted == 0) {
        Say(this, QStringLiteral("此商品行已不存在,未能删除!"));
        said = true;
    }
    if (!Guard([this] { RefreshLines(); }, QStringLiteral("读取商品列表失败: ")))
        said = true;
    return said;
}

bool TPosSaleFrm::ClearLines()
{
    if (m_model->rowCount() == 0)
        return false;
    bool gone = false;
    if (!Guard([&] { gone = HeldSaleLeftElsewhere(); }, QStringLiteral("读取挂单失败: ")) || gone)
        return true;
    bool said = !Guard([this] { OrderDao().DeleteOrderItems(OrderNo, true); }, QStringLiteral("清除商品失败: "));
    if (!Guard([this] { RefreshLines(); }, QStringLiteral("读取商品列表失败: ")))
        said = true;
    return said;
}

void TPosSaleFrm::ModifyLine()
{
    if (LineCount == 0)
        return;
    bool gone = false;
    if (!Guard([&] { gone = HeldSaleLeftElsewhere(); }, QStringLiteral("读取挂单失败: ")) || gone)
        return;
    SellOrderItemInfo line = ReadLine(CurrentRow());
    auto* dialog = Sub<TPosSaleModifyFrm>(QStringLiteral("TPosSaleModifyFrm"));
    // A change refused because the restored held sale was paid or left at another till
    // closes the dialog; what became of the sale is said below.
    dialog->EditLine(line, [this] { return Kind == OrderKind::Held && !HeldSaleStored(); });
    if (dialog->Changed)
        Guard([this] { RefreshLines(); }, QStringLiteral("读取商品列表失败: "));
    else // the change refused: the held sale may have been paid or left meanwhile
        Guard([this] { HeldSaleLeftElsewhere(); }, QStringLiteral("读取挂单失败: "));
}

void TPosSaleFrm::IncQuantity()
{
    Quantity += 1;
    Edit2->setText(FormatNumber(Quantity));
}

void TPosSaleFrm::DecQuantity()
{
    Quantity -= 1;
    if (Quantity < 1)
        Quantity = 1;
    Edit2->setText(FormatNumber(Quantity));
}

void TPosSaleFrm::PaySale()
{
    if (LineCount <= 0)
        return;
    // A restored held sale deleted meanwhile (or paid elsewhere) is not paid again.
    if (Kind == OrderKind::Held && !HeldSaleStored()) {
        Say(this, QStringLiteral("此挂单已被删除或已结算，不能付款! 将开始新的销售。"));
        BackToOwnSale();
        return;
    }
    SellOrderInfo sale = BuildSale(OrderKind::Normal);
    auto* pay = Sub<TPosSalePayFrm>(QStringLiteral("TPosSalePayFrm"));
    pay->ShowPay(sale, Kind, m_model);
    if (!pay->Paid) {
        // Cancelled or failed: the sale stays on screen, as stored when another till
        // changed it.
        if (pay->LinesChanged)
            RefreshLines();
        return;
    }
    if (Kind == OrderKind::Held)
        ShowOwnSale(); // the till's own sale, still under the number it drew
    else
        NewSale(pay->Next); // numbered with the payment, in its transaction
    RefreshLines();
}

void TPosSaleFrm::BackToOwnSale()
{
    LeaveHeldSale();
    ShowOwnSale();
    RefreshLines(false);
}

void TPosSaleFrm::LeaveHeldSale()
{
    if (Kind != OrderKind::Held)
        return;
    Guard([this] { OrderDao().LeaveHeldSale(HeldId, OrderNo); }, QStringLiteral("清除空挂单失败: "));
}

bool TPosSaleFrm::HoldOwnSale(DrawnOrderNumber& next)
{
    SellOrderInfo sale = BuildSale(OrderKind::Held);
    OrderDao::ApplySellStateIncome(sale, SellStateCode::Closed);
    // Held and the next sale numbered in one transaction.
    int id = 0;
    if (!Guard([&] { id = OrderDao().HoldPosSale(sale, &next); }, QStringLiteral("挂单失败: ")))
        return false;
    if (id == 0) {
        // The number is not this program's any more, nor are the lines under it.
        Say(this, QStringLiteral("此单已被其他程序清除，未能挂单! 将开始新的销售。"));
        Guard(
            [this] {
                NewSale();
                RefreshLines(false);
            },
            QStringLiteral("开始新的销售失败: "));
        return false;
    }
    return true;
}

void TPosSaleFrm::HoldSale()
{
    // A restored held sale paid or left at another till is said first: the till then
    // shows its own new sale, which is nothing to hold yet.
    bool gone = false;
    if (!Guard([&] { gone = HeldSaleLeftElsewhere(); }, QStringLiteral("读取挂单失败: ")) || gone)
        return;
    if (Kind == OrderKind::Held) {
        Say(this, QStringLiteral("不允许重复挂单!"));
        return;
    }
    if (LineCount == 0) {
        Say(this, QStringLiteral("不允许挂空单!"));
        return;
    }
    DrawnOrderNumber next;
    if (!HoldOwnSale(next))
        return;
    Say(this, QStringLiteral("挂单成功!"));
    NewSale(next);
    RefreshLines();
}

void TPosSaleFrm::RestoreSale()
{
    auto* list = Sub<TPendingOrdersFrm>(QStringLiteral("TPendingOrdersFrm"));
    list->ShowList();
    const QString chosen = list->GetSelectedOrderId();
    const bool picked = !chosen.isEmpty() && chosen != QStringLiteral("0");
    if (!picked) {
        // The held sale on screen may have been deleted in the list: start afresh.
        if (Kind == OrderKind::Held && !HeldSaleStored()) {
            Say(this, QStringLiteral("屏幕上的挂单已被删除，开始新的销售。"));
            BackToOwnSale();
        }
        return;
    }
    const int chosenId = list->GetSelectedId();
    // The sale on screen is never dropped: the till's unpaid new sale is held first (and
    // the next one numbered), a restored held sale stays held, or leaves the held list
    // when it was emptied.
    QString heldNow;
    if (Kind == OrderKind::Normal && LineCount > 0) {
        DrawnOrderNumber next;
        if (!HoldOwnSale(next))
            return; // said; the sale stays on screen (or a new one, when it was not this till's any more)
        heldNow = OrderNo;
        NewSale(next);
    } else if (Kind == OrderKind::Held && chosen.compare(OrderNo, Qt::CaseInsensitive) != 0) {
        LeaveHeldSale();
    }
    OrderNo = chosen;
    HeldId = chosenId;
    Label5->setText(OrderNo);
    Quantity = 1;
    Edit2->setText(FormatNumber(Quantity));
    RefreshLines(false);
    Kind = OrderKind::Held;
    if (!heldNow.isEmpty())
        Say(this, QStringLiteral("未付款的销售%1已挂单，可按F9解挂。").arg(heldNow));
    Edit1->setFocus();
}
