/*
 * Implements the sales-order editor on the shared order-edit base. It builds the header, money,
 * VIP-client and line sections, loads a stored order or starts a new one, and turns the fields
 * into a SellOrderInfo for OrderDao. Mode picks the job: a new order goes through the save-option
 * dialog, a stored order is saved or exchanged, and a state change or whole return goes through
 * SaveState. m_open keeps the order as loaded and supplies the ids, row version and stored state
 * that the fields do not show. SellOrderMoney does the arithmetic for the total, received and
 * receivable amounts.
 */
#include "sales/ui/SellOrderDetailFrm.h"

#include "core/AppError.h"
#include "core/CommonInfo.h"
#include "core/BaseDao.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/WindowKeyHook.h"
#include "partners/ClientDao.h"
#include "products/PdtDefineInfo.h"
#include "partners/ShopDao.h"
#include "sales/OrderDao.h"
#include "sales/OrderStates.h"
#include "sales/SellOrderListColumns.h"
#include "sales/SellOrderMoney.h"
#include "sales/ui/OrderItemFrm.h"
#include "sales/ui/SellOrderSaveOptionFrm.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The state a new order is stored in unless a save moves it; ShowOpenOrder shows the prepaid
// amount for this state and 89.
constexpr int kNewOrderState = 88;

// Sales-specific settings handed to the base: counter kind, sale flag, input kind, the grid column
// holding the row Id, the warehouse caption and the report name.
OrderEditKind SalesKind()
{
    OrderEditKind k;
    k.counterKind = SysDao::SellOrderKind;
    k.sellFlag = 1;
    k.inputKind = 1; // SellInput
    k.idColumn = SellOrderListCol::Id;
    k.warehouseLabel = QStringLiteral("出库仓库");
    k.report = QStringLiteral("SellOrder");
    return k;
}

} // namespace

TSellOrderDetailFrm::TSellOrderDetailFrm(QWidget* parent)
    : TOrderEditFrmBase(QStringLiteral("SellOrderDetailFrm"), QStringLiteral("增加销售订单"), SalesKind(), parent)
{
    // Created before any section is built, so LineModel never returns null while the window is
    // assembled.
    m_lines = new SellOrderLinesModel(this);
    QVBoxLayout* outer = PaddedOuter();
    outer->addWidget(SectionHeader(this, QStringLiteral("基本信息"), QStringLiteral("Panel8")));
    outer->addWidget(BuildHeader());
    outer->addWidget(SectionHeader(this, QStringLiteral("价格信息"), QStringLiteral("Panel6")));
    outer->addWidget(BuildMoney(QStringLiteral("预收"), QStringLiteral("应收")));
    outer->addWidget(BuildVipPanel());
    // The lines take whatever room the mode leaves (line tools and VIP buttons hidden).
    outer->addWidget(BuildLines({QStringLiteral("Label21"), QStringLiteral("Edit12"), QStringLiteral("Edit13"),
                                 QString(), QStringLiteral("Button9")}),
                     1);
    // The base creates the quick-add controls; these form names then point at them.
    Label21 = m_quickLabel;
    Edit12 = m_quickCode;
    Edit13 = m_quickCount;
    FinishBuilding();

    // Edits to these header fields and the state box mark the order as changed.
    for (QLineEdit* e : {Edit8, Edit9, Edit10, Edit11, Edit15})
        connect(e, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { MarkChanged(); });
    // activated fires only for a user's pick, not for SelectComboId in ShowOpenOrder, so StatePick
    // runs only on a real choice; currentIndexChanged fires for both.
    connect(ComboBox1, &QComboBox::activated, this, Guarded(this, [this] { StatePick(); }));
}

QAbstractItemModel* TSellOrderDetailFrm::LineModel() const { return m_lines; }

QWidget* TSellOrderDetailFrm::BuildHeader()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    Edit11 = Field(panel, QStringLiteral("Edit11"));
    Edit10 = Field(panel, QStringLiteral("Edit10"));
    // Postage accepts decimal keys only.
    InstallKeyFilter(Edit10, KeyFilterKind::Decimal);
    Edit15 = Field(panel, QStringLiteral("Edit15"));
    ComboBox1 = Box(panel, QStringLiteral("ComboBox1"));
    Edit8 = Field(panel, QStringLiteral("Edit8"));
    Edit9 = Field(panel, QStringLiteral("Edit9"));

    const QList<std::pair<QString, QWidget*>> cells = {
        {QStringLiteral("订单编号"), Edit1}, {QStringLiteral("销售日期"), DateTimePicker1},
        {QStringLiteral("出库仓库"), ComboBox3}, {QStringLiteral("经手人"), ComboBox4},
        {QStringLiteral("操作员"), ComboBox5}, {QStringLiteral("寄送方式"), Edit11},
        {QStringLiteral("邮费"), Edit10}, {QStringLiteral("原始单号"), Edit15},
        {QStringLiteral("客户名称"), Edit8}, {QStringLiteral("旺旺"), Edit9},
        {QStringLiteral("来源"), ComboBox2}, {QStringLiteral("订单状态"), ComboBox1},
    };
    // PlaceCells lays out the twelve captioned cells; the remark then takes row 3 from column 1
    // across seven columns.
    PlaceCells(g, panel, cells);
    g->addWidget(Caption(panel, QStringLiteral("备注")), 3, 0);
    g->addWidget(Memo1, 3, 1, 1, 7);
    return panel;
}

QWidget* TSellOrderDetailFrm::BuildVipPanel()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("Panel4"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* client = AddButtonRow(v);
    Button7 = AddButton(client, QStringLiteral("Button7"), QStringLiteral("加入VIP客户列表"), [this] { Button7Click(); },
                        130, 24);
    Button8 = AddButton(client, QStringLiteral("Button8"), QStringLiteral("从VIP客户列表中选择"),
                        [this] { Button8Click(); }, 150, 24);
    // The VIP button row's widget; PlaceVipPanel hangs the overlay just below it.
    m_vipAnchor = box;

    // The VIP list lies over the right half of the window while it is shown; the window
    // keeps its size.
    Panel20 = AddOverlayPanel(QStringLiteral("Panel20"));
    auto* pv = new QVBoxLayout(Panel20);
    auto* filter = new QHBoxLayout;
    Edit14 = Field(Panel20, QStringLiteral("Edit14"));
    ComboBox6 = Box(Panel20, QStringLiteral("ComboBox6"));
    filter->addWidget(Caption(Panel20, QStringLiteral("客户名称")));
    filter->addWidget(Edit14, 1);
    filter->addWidget(Caption(Panel20, QStringLiteral("来源")));
    filter->addWidget(ComboBox6);
    filter->addStretch();
    AddButton(filter, QStringLiteral("Button12"), QStringLiteral("过滤"), [this] { RefreshVipList(); }, 60, 24);
    pv->addLayout(filter);
    // Filled by RefreshVipList; Button10Click reads columns 0, 6 and 10 back from it.
    m_vip = new QSqlQueryModel(this);
    DBGrid2 = new QTableView(Panel20);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setModel(m_vip);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->verticalHeader()->hide();
    pv->addWidget(DBGrid2, 1);
    QHBoxLayout* take = AddButtonRow(pv);
    AddButton(take, QStringLiteral("Button10"), QStringLiteral("确定"), [this] { Button10Click(); }, 60, 24);
    AddButton(take, QStringLiteral("Button11"), QStringLiteral("取消"), [this] { Panel20->hide(); }, 60, 24);
    connect(DBGrid2, &QTableView::doubleClicked, this, Guarded(this, [this] { Button10Click(); }));
    return box;
}

void TSellOrderDetailFrm::PlaceVipPanel()
{
    // Right-aligned, under the VIP buttons, above the window's bottom buttons.
    constexpr int kMargin = 9, kWidth = 544, kHeight = 255;
    // Top edge: two pixels under the anchor's bottom, in window coordinates.
    const int top = m_vipAnchor->mapTo(this, QPoint(0, m_vipAnchor->height())).y() + 2;
    // Bottom edge: four pixels above Button4's top, or above the window's bottom when there is no
    // Button4.
    const int bottom = (Button4 ? Button4->parentWidget()->mapTo(this, Button4->pos()).y() : height()) - 4;
    // Width is 544 or half the window, whichever is larger, but never more than the window minus
    // both margins; a 900-wide window gives min(882, max(544, 450)) = 544.
    const int w = std::min(width() - 2 * kMargin, std::max(kWidth, width() / 2));
    // Height is 255 plus half the spare room, capped at the room there is and never under 120;
    // with top 300 and bottom 700 it is 255 + (400 − 255) / 2 = 327.
    const int h = std::max(120, std::min(kHeight + (bottom - top - kHeight) / 2, bottom - top));
    Panel20->setGeometry(width() - kMargin - w, top, w, h);
    // raise keeps the overlay above the sections it covers.
    Panel20->raise();
}

void TSellOrderDetailFrm::resizeEvent(QResizeEvent* event)
{
    TOrderEditFrmBase::resizeEvent(event);
    // A hidden panel is placed when it is next shown, so only a visible one follows the resize.
    if (Panel20 && Panel20->isVisible())
        PlaceVipPanel();
}

void TSellOrderDetailFrm::RefreshVipList()
{
    // Index 0 of the source box means no source filter (-1); any other index filters by that
    // entry's id.
    const int source = ComboBox6->currentIndex() > 0 ? int(GetComboId(ComboBox6)) : -1;
    const SqlFragment sql = ClientDao().GetClientListSql(Edit14->text(), source, -1);
    BaseDao dao;
    QSqlQuery q(dao.GetConnection());
    BaseDao::Run(q, sql.sql, sql.params);
    m_vip->setQuery(std::move(q));
    // Every row is fetched, so rowCount in Button8Click is the full count and the grid holds the
    // whole list.
    while (m_vip->canFetchMore())
        m_vip->fetchMore();
    static const char* captions[] = {"VIP客户名称", "来源", "手机号", "电子邮箱", "QQ号", "MSN号", "旺旺号", "等级", "地址", "备注"};
    static const int widths[] = {100, 60, 80, 100, 80, 80, 80, 50, 150, 100};
    // Only the first ten columns get a caption and a width; every column from 10 on, including the
    // client id at column 10, is hidden.
    for (int c = 0; c < m_vip->columnCount(); ++c) {
        if (c < 10) {
            m_vip->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(captions[c]));
            DBGrid2->setColumnWidth(c, widths[c]);
        }
        DBGrid2->setColumnHidden(c, c >= 10);
    }
    FitGridColumns(DBGrid2);
}

void TSellOrderDetailFrm::Button8Click()
{
    // The list is queried again on every press, even the one that closes the panel.
    RefreshVipList();
    // The button toggles: pressing it while the panel is open hides the panel.
    if (Panel20->isVisible()) {
        Panel20->hide();
        return;
    }
    PlaceVipPanel();
    Panel20->show();
    // The first client is made current so 确定 can take it without a click.
    if (m_vip->rowCount() > 0)
        DBGrid2->setCurrentIndex(m_vip->index(0, 0));
    DBGrid2->setFocus();
}

void TSellOrderDetailFrm::Button10Click()
{
    const QModelIndex current = DBGrid2->currentIndex();
    // With no current row nothing is taken and the panel stays open.
    if (!current.isValid())
        return;
    const int row = current.row();
    Edit8->setText(m_vip->index(row, 0).data().toString());
    Edit9->setText(m_vip->index(row, 6).data().toString());
    // Column 10, hidden in the grid, holds the client's id, which becomes the order's client.
    OrderClientId = m_vip->index(row, 10).data().toInt();
    // Remembered so that Button7Click can compare it with the typed name.
    VipClientName = Edit8->text();
    Panel20->hide();
}

void TSellOrderDetailFrm::Button7Click()
{
    const QString name = Edit8->text().trimmed();
    if (name.isEmpty()) {
        Say(QStringLiteral("客户名称为空!"));
        TakeKeyboardBack(this, Edit8); // the name is typed next
        return;
    }
    // The order's own client is not added a second time.
    if (OrderClientId != -1) {
        // The name stored under that id takes precedence; when the client cannot be read, the
        // remembered name is compared instead.
        QString current = VipClientName.trimmed();
        if (auto c = ClientDao().GetClientById(OrderClientId))
            current = c->ClientName.trimmed();
        if (current == name) {
            Say(QStringLiteral("此客户已经是本订单的客户,无需再次加入!"));
            return;
        }
    }
    ClientInfo c;
    c.ClientName = name;
    c.ClientType = 1;
    c.WangWang = Edit9->text().trimmed();
    c.ClientLevel = 13;
    int id = 0;
    if (!Guard([&] { id = ClientDao().AddClient(c); }, QStringLiteral("加入VIP客户列表失败: ")))
        return;
    // The new client becomes the order's client, so pressing again with the same name is turned
    // away above.
    OrderClientId = id;
    VipClientName = name;
    // Flags the shared client list as stale.
    GetCommonInfo()->MarkInfoListDirty(InfoListIndex::Client);
    // A failed refresh only shows its message, because the client has already been added.
    Guard([this] { RefreshVipList(); }, QStringLiteral("读取VIP客户列表失败: "));
    Say(QStringLiteral("添加成功"));
}

void TSellOrderDetailFrm::FillKindBoxes()
{
    CommonInfo* ci = GetCommonInfo();
    // The state box is refilled on each call; the source filter box is filled only while empty, so
    // it keeps its choice.
    FillCodeCombo(ComboBox1, ci->GetCodeList(CodeListIndex::SellOrderState), false);
    if (ComboBox6->count() == 0)
        FillCodeCombo(ComboBox6, ci->GetCodeList(CodeListIndex::ComeFrom), true);
}

bool TSellOrderDetailFrm::LoadStoredOrder(int id)
{
    // m_open stays empty when no order is found, and false is returned.
    m_open = OrderDao().GetSellOrder(id);
    return m_open.has_value();
}

QList<QLineEdit*> TSellOrderDetailFrm::EditableFields() const
{
    return {Edit3, Edit4, Edit6, Edit8, Edit9, Edit10, Edit11, Edit15};
}

QString TSellOrderDetailFrm::SaveCaption() const
{
    // Any other mode, including a new order, shows 保存订单.
    return Mode == 2   ? QStringLiteral("保存状态")
           : Mode == 5 ? QStringLiteral("整单退货")
           : Mode == 4 ? QStringLiteral("商品退换保存")
                       : QStringLiteral("保存订单");
}

void TSellOrderDetailFrm::ShowEditingParts(bool shown)
{
    // Setting a state, viewing and the whole return change no line and no client: the line
    // buttons, the quick add, the key help and the VIP buttons are hidden, the grid takes
    // their room.
    m_lineTools->setVisible(shown);
    m_keyHelp->setVisible(shown);
    Button7->setVisible(shown);
    Button8->setVisible(shown);
    m_vipAnchor->setVisible(shown); // their row leaves no gap
}

void TSellOrderDetailFrm::AfterShow()
{
    // The caption of the received field is chosen from the current state.
    Label10->setText(SellOrderMoney::ReceivedLabel(CurState));
    VipClientName.clear();
    // The VIP list starts hidden for every order; its filter (name part and source) stays
    // as it was last set: it only narrows the list a client is taken from by hand.
    Panel20->hide();
}

void TSellOrderDetailFrm::ShowOpenOrder()
{
    const SellOrderInfo& o = *m_open;
    OrderClientId = -1;
    RowPreIncome = 0;
    setWindowTitle(Mode == 1   ? QStringLiteral("销售订单修改")
                   : Mode == 4 ? QStringLiteral("保存退换货订单")
                   : Mode == 2 ? QStringLiteral("设置订单状态")
                               : QStringLiteral("查看订单详情"));
    CurOrderId = o.OrderId;
    OrderKey = o.Id;
    CurState = o.SellState;
    OrderClientId = o.ClientId;
    RowPreIncome = o.PreIncome;
    Edit1->setText(o.OrderId);
    DateTimePicker1->setDateTime(o.OrderDate);
    // The boxes choose by the stored ids; an id no longer listed leaves the box empty and
    // the order keeps its stored id.
    const std::pair<QComboBox*, int> boxes[] = {{ComboBox1, o.SellState}, {ComboBox2, o.ClientFromType},
                                                {ComboBox3, o.WarehouseId}, {ComboBox4, o.ChargeId},
                                                {ComboBox5, o.OperatorId}};
    for (const auto& [box, id] : boxes)
        if (!SelectComboId(box, id))
            box->setCurrentIndex(-1);
    Edit3->setText(FormatNumber(o.Discount));
    Edit4->setText(FormatNumber(o.OtherPay));
    // States 88 and 89 show the prepaid amount in the received field; every other state shows the
    // amount actually received.
    Edit6->setText(FormatNumber(CurState == 88 || CurState == 89 ? o.PreIncome : o.ActuallyIncome));
    Edit8->setText(o.UserName);
    Edit9->setText(o.NickName);
    Edit10->setText(FormatNumber(o.PostFee));
    Edit11->setText(o.PostType);
    Edit15->setText(o.InitOrderId);
    Memo1->setPlainText(o.Rem);
    m_lines->SetLines(o.Items);
    // The goods total is summed from the loaded lines, not read from the stored order price.
    Edit2->setText(FormatNumber(m_lines->Total()));
}

void TSellOrderDetailFrm::ShowNewOrder()
{
    CurState = kNewOrderState;
    OrderClientId = -1;
    RowPreIncome = 0;
    setWindowTitle(QStringLiteral("增加销售订单"));
    for (QLineEdit* e : {Edit3, Edit4, Edit6, Edit10})
        e->setText(QStringLiteral("0"));
    Edit11->setText(QStringLiteral("快递"));
    for (QLineEdit* e : {Edit2, Edit5, Edit7, Edit8, Edit9, Edit15})
        e->clear();
    StartNewOrder();
}

void TSellOrderDetailFrm::UpdateTotal()
{
    // Edit5 is worked out from the goods total, discount and other-pay texts; the received and
    // receivable fields then follow from it.
    Edit5->setText(SellOrderMoney::Total(Edit2->text(), Edit3->text(), Edit4->text()));
    UpdateIncome();
}

void TSellOrderDetailFrm::UpdateIncome()
{
    const SellOrderMoney::Income i = SellOrderMoney::Apply(CurState, Edit5->text(), Edit6->text());
    // Edit6 is rewritten only when Apply changed it, since setText would move the cursor of a user
    // still typing there.
    if (Edit6->text() != i.received)
        Edit6->setText(i.received);
    Edit7->setText(i.receivable);
}

QString TSellOrderDetailFrm::SaveRefusal() const
{
    // The boxes alone, as FillOrderInfo takes them (no lookup of the order's shop).
    const ChosenBoxes b = Chosen();
    // An empty name means every required box has a value.
    const QString missing = MissingBox(b.warehouse, b.source, b.charge, b.oper);
    return missing.isEmpty() ? QString() : QStringLiteral("请选择%1!").arg(missing);
}

TSellOrderDetailFrm::ChosenBoxes TSellOrderDetailFrm::Chosen() const
{
    // An existing order keeps a stored id whose entry is not listed.
    const auto chosen = [this](QComboBox* box, int stored) { return ChosenId(box, stored, m_open.has_value()); };
    // A new order passes -1 as the stored id for each box.
    return {chosen(ComboBox3, m_open ? m_open->WarehouseId : -1), chosen(ComboBox2, m_open ? m_open->ClientFromType : -1),
            chosen(ComboBox4, m_open ? m_open->ChargeId : -1), chosen(ComboBox5, m_open ? m_open->OperatorId : -1)};
}

bool TSellOrderDetailFrm::EditLines(int row, int warehouseId)
{
    auto* editor = Sub<TOrderItemFrm>(QStringLiteral("TOrderItemFrm"));
    // The line editor works on m_lines directly; Modified tells whether it changed anything.
    editor->ShowItem(m_lines, row, warehouseId);
    return editor->Modified;
}

void TSellOrderDetailFrm::AddQuickLine(const PdtDefineInfo& p, const QString& style, const QString& styleName)
{
    SellOrderItemInfo line;
    line.PdtStyleString = style;
    line.PdtStyleStringName = styleName;
    line.OrderId = CurOrderId;
    // FillOrderInfo sets OrderId and SpareId again when saving, so a number changed later still
    // reaches every line.
    line.SpareId = -1;
    line.PdtCode = p.PdtCode;
    line.ItemPrice = p.DefaultPrice;
    line.ItemCount = QuickCount;
    m_lines->Add(line);
}

SellOrderInfo TSellOrderDetailFrm::FillOrderInfo() const
{
    SellOrderInfo o;
    o.OrderId = Edit1->text();
    o.OrderDate = DateTimePicker1->dateTime();
    const ChosenBoxes boxes = Chosen();
    o.WarehouseId = boxes.warehouse;
    o.ClientId = OrderClientId;
    o.UserName = Edit8->text().trimmed();
    o.NickName = Edit9->text().trimmed();
    o.ClientFromType = boxes.source;
    o.PostType = Edit11->text().trimmed();
    // Blank or unreadable postage is stored as 0.
    o.PostFee = TextToNumber(Edit10->text(), 0);
    o.InitOrderId = Edit15->text().trimmed();
    o.OrderPrice = m_lines->Total();
    o.Discount = TextToNumber(Edit3->text(), 0);
    o.OtherPay = TextToNumber(Edit4->text(), 0);
    // Goods 100, discount 10 and other pay 5 give 85.
    o.AllIncome = o.OrderPrice - o.Discount - o.OtherPay;
    // StoredIncome uses the state to decide which of the two columns the received text fills,
    // given the stored prepaid amount.
    const SellOrderMoney::Stored s = SellOrderMoney::StoredIncome(CurState, Edit6->text(), RowPreIncome);
    o.PreIncome = s.preIncome;
    o.ActuallyIncome = s.actuallyIncome;
    o.ShouldIncome = TextToNumber(Edit7->text(), 0);
    o.ChargeId = boxes.charge;
    // The shop is taken from the person in charge; when that user is not found, ShopId keeps its
    // default.
    if (auto user = GetCommonInfo()->FindSysUser(o.ChargeId))
        o.ShopId = ShopDao().GetUserShopId(*user);
    o.OperatorId = boxes.oper;
    o.Rem = Memo1->toPlainText();
    o.SellState = kNewOrderState;
    o.State = OrderKind::Normal;
    // For a stored order, the values the form does not show come from m_open, including RowVersion
    // and the stored state, which replaces the new-order state set above.
    if (m_open) {
        o.Id = m_open->Id;
        o.RowVersion = m_open->RowVersion;
        o.SellState = m_open->SellState;
        o.OrderCost = m_open->OrderCost;
        o.OrderProfit = m_open->OrderProfit;
        o.RemarkState = m_open->RemarkState;
        o.DetailUrl = m_open->DetailUrl;
    }
    // Each line is a copy, so m_lines stays as it is; every line takes the current order number.
    for (SellOrderItemInfo line : m_lines->Lines()) {
        line.OrderId = o.OrderId;
        line.SpareId = -1;
        o.Items << line;
    }
    return o;
}

bool TSellOrderDetailFrm::SaveNewOrder()
{
    auto* option = Sub<TSellOrderSaveOptionFrm>(QStringLiteral("TSellOrderSaveOptionFrm"));
    option->ShowOption(TextToNumber(Edit5->text(), 0));
    if (!option->Confirmed)
        return false; // "返回修改": the window stays open
    SellOrderInfo order = FillOrderInfo();
    const int target = option->ChosenState;
    // Only target state 110 takes the prepaid amount entered in the option dialog.
    if (target == 110)
        order.PreIncome = option->Prepaid;
    bool shortStock = false;
    const bool written = Guard(
        [&] {
            OrderDao dao;
            // The first save gets a copy, so the second attempt starts from the unchanged order.
            SellOrderInfo attempt = order;
            if (dao.SaveSellOrder(attempt, target))
                return;
            // Short stock: the order is kept in the state it is entered in.
            shortStock = true;
            SellOrderInfo plain = order;
            // The second attempt uses the prepaid amount from the form instead of the one from the
            // option dialog.
            plain.PreIncome = FillOrderInfo().PreIncome;
            dao.SaveSellOrder(plain, kNewOrderState);
        },
        QStringLiteral("保存订单失败: "));
    // An exception in either save leaves Saved false and the window open.
    if (!written)
        return false;
    Saved = true;
    Say(QStringLiteral("保存成功!"));
    if (shortStock)
        Say(QStringLiteral("此销售订单所售商品量超出当前库存最大数,状态未能设置成功！"));
    return true;
}

bool TSellOrderDetailFrm::SaveOpenOrder()
{
    if (Mode == 4) {
        // The exchange gets the order as opened and as it is to be; it changes row, lines
        // and goods together or not at all. A refusal drops the edits held here.
        SellOrderInfo opened = *m_open;
        SellOrderInfo changed = FillOrderInfo();
        bool exchanged = false;
        if (!Guard([&] { exchanged = OrderDao().ChangeDeliveredSellOrder(opened, changed); },
                   QStringLiteral("商品退换失败: ")))
            return false;
        // A false result without an exception means stock was short; the message is shown, Saved
        // stays false, and true is still returned.
        if (!exchanged) {
            Say(QStringLiteral("此销售订单所换商品量超出当前库存最大数,商品退换未能成功！"));
            return true;
        }
        Saved = true;
        Say(QStringLiteral("商品退换货成功!"));
        return true;
    }
    SellOrderInfo order = FillOrderInfo();
    // The stored state is passed as the target, so this save leaves the order in its current
    // state.
    if (!Guard([&] { OrderDao().SaveSellOrder(order, m_open->SellState); }, QStringLiteral("保存订单失败: ")))
        return false;
    Saved = true;
    Say(QStringLiteral("保存成功!"));
    return true;
}

bool TSellOrderDetailFrm::MayChangeState(int from, int to)
{
    const CommonInfo* ci = GetCommonInfo();
    // Right 34 allows any change. Otherwise, entering 88 or 89 from a state outside 90, 91, 92 and
    // 110 needs right 3, and leaving 88 or 89 for one of those four needs right 4; every other
    // change is refused. For example, 88 to 110 needs right 4, and 90 to 88 is refused.
    if (ci->HasRight(34))
        return true;
    const auto goods = [](int s) { return s == 90 || s == 91 || s == 92 || s == 110; };
    if ((to == 88 || to == 89) && !goods(from))
        return ci->HasRight(3);
    if ((from == 88 || from == 89) && goods(to))
        return ci->HasRight(4);
    return false;
}

void TSellOrderDetailFrm::StatePick()
{
    CurState = int(GetComboId(ComboBox1));
    // Changed is only ever set here; picking the stored state again does not clear it.
    if (CurState != m_open->SellState)
        Changed = true;
    // The caption and both amounts follow the picked state, worked out from the total and the
    // stored prepaid amount.
    const SellOrderMoney::Pick p = SellOrderMoney::ForPickedState(CurState, Edit5->text(), RowPreIncome);
    Label10->setText(p.label);
    Edit7->setText(p.income.receivable);
    Edit6->setText(p.income.received);
}

bool TSellOrderDetailFrm::SaveState()
{
    const int old = m_open->SellState;
    const int picked = int(GetComboId(ComboBox1));
    if (Mode == 2 && picked == old) {
        Say(QStringLiteral("订单状态未改变!"));
        return true;
    }
    // Mode 5 ignores the box and always targets 92.
    const int target = Mode == 5 ? 92 : picked;
    if (!MayChangeState(old, target)) {
        Say(QStringLiteral("您没有权限设置订单状态为此状态!"));
        return true;
    }
    const auto goods = [](int s) { return s == 90 || s == 91 || s == 92 || s == 110; };
    bool moved = true;
    const bool written = Guard(
        [&] {
            OrderDao dao;
            // Going to 88 or 89 from a state outside the four above only sets the state by order
            // number; no goods move and the edited fields are not saved.
            if ((target == 88 || target == 89) && !goods(old)) {
                dao.SetOrderState(CurOrderId, target, true);
                return;
            }
            // The move decides by the stored order: the record carries the stored state.
            SellOrderInfo order = FillOrderInfo();
            order.SellState = old;
            moved = dao.SaveSellOrder(order, target);
        },
        QStringLiteral("设置订单状态失败: "));
    if (!written)
        return false;
    // moved stays true on the state-only path, so only SaveSellOrder can report short stock.
    if (!moved) {
        Say(QStringLiteral("此销售订单所售商品量超出当前库存最大数,状态未能设置成功！"));
        return true;
    }
    Saved = true;
    Say(Mode == 5 ? QStringLiteral("整单退货成功!") : QStringLiteral("设置状态成功!"));
    return true;
}

QList<std::pair<QString, QString>> TSellOrderDetailFrm::ReportTexts() const
{
    QString addr;
    // The address is looked up only when a client is set; otherwise it stays empty.
    if (OrderClientId != -1)
        if (auto c = ClientDao().GetClientById(OrderClientId))
            addr = c->Addr.trimmed();
    // The order's own texts come after the common report texts.
    return CommonReportTexts() + QList<std::pair<QString, QString>>{
        {QStringLiteral("UserName"), Edit8->text().trimmed()},
        {QStringLiteral("Addr"), addr},
    };
}
