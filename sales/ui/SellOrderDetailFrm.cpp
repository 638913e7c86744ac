#include "sales/ui/SellOrderDetailFrm.h"

#include "core/AppError.h"
#include "core/CommonInfo.h"
#include "core/IniFile.h"
#include "core/BaseDao.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/Theme.h"
#include "core/ui/kit/WindowKeyHook.h"
#include "partners/ClientDao.h"
#include "partners/ShopDao.h"
#include "platform/report/ReportProject.h"
#include "platform/report/ReportText.h"
#include "platform/report/ui/ReportOutput.h"
#include "partners/WarehouseDao.h"
#include "products/PdtStyleDao.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "sales/OrderDao.h"
#include "sales/OrderStates.h"
#include "sales/SellOrderListColumns.h"
#include "sales/SellOrderMoney.h"
#include "sales/ui/OrderItemFrm.h"
#include "sales/ui/QuickAddProduct.h"
#include "sales/ui/SellOrderSaveOptionFrm.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int kSalesCounter = 1;
constexpr int kNewOrderState = 88;
constexpr int kSellInput = 1; // input kind of the quick add in the settings file

QLineEdit* Field(QWidget* parent, const QString& name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (readOnly) {
        e->setReadOnly(true);
        Theme::SetReadOnlyLook(e);
    }
    return e;
}

QComboBox* Box(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

QLabel* Caption(QWidget* parent, const QString& text, const QString& name = QString())
{
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

void Say(QWidget* w, const QString& text) { Msg().ShowMessageGuarded(w, text); }
} // namespace

TSellOrderDetailFrm::TSellOrderDetailFrm(QWidget* parent)
    : FrmBase(QStringLiteral("SellOrderDetailFrm"), QStringLiteral("增加销售订单"), parent)
{
    m_lines = new SellOrderLinesModel(this);
    QVBoxLayout* outer = PaddedOuter();
    outer->addWidget(BuildHeader());
    outer->addWidget(BuildMoney());
    outer->addWidget(BuildVipPanel());
    outer->addWidget(BuildLines());
    QHBoxLayout* row = AddButtonRow();
    Button4 = AddButton(row, QStringLiteral("Button4"), QStringLiteral("保存订单"), [this] { Button4Click(); }, 110);
    Button5 = AddButton(row, QStringLiteral("Button5"), QStringLiteral("放弃保存返回"), [this] { Button5Click(); }, 110);
    Button6 = AddButton(row, QStringLiteral("Button6"), QStringLiteral("打印单据"), [this] { Button6Click(); }, 110);
    // Enter belongs to the quick add, never to a button of the window.
    SetDefaultButton(nullptr);

    for (QLineEdit* e : {Edit5, Edit7, Edit8, Edit9, Edit10, Edit11, Edit15})
        connect(e, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { MarkChanged(); });
    for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { MarkChanged(); });
    connect(DateTimePicker1, &QDateTimeEdit::dateTimeChanged, this, [this] { MarkChanged(); });
    for (QLineEdit* e : {Edit2, Edit3, Edit4})
        connect(e, &QLineEdit::textChanged, this, Guarded(this, [this] {
                    UpdateTotal();
                    MarkChanged();
                }));
    connect(Edit6, &QLineEdit::textChanged, this, Guarded(this, [this] {
                UpdateIncome();
                MarkChanged();
            }));
    connect(Edit13, &QLineEdit::textChanged, this,
            [this] { QuickCount = float(TextToNumber(Edit13->text(), 0)); });
    connect(ComboBox1, &QComboBox::activated, this, Guarded(this, [this] { StatePick(); }));
    new WindowKeyHook(this, [this](QWidget* target, const QKeyEvent& key) { HookKey(target, key); });
    connect(ComboBox7, &QComboBox::currentIndexChanged, this, [this](int i) {
        Label21->setText(i == 1 ? QStringLiteral("商品条形码") : QStringLiteral("   商品编号"));
    });
}

QWidget* TSellOrderDetailFrm::BuildHeader()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    Edit1 = Field(panel, QStringLiteral("Edit1"), true);
    DateTimePicker1 = new QDateTimeEdit(panel);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ComboBox3 = Box(panel, QStringLiteral("ComboBox3"));
    ComboBox4 = Box(panel, QStringLiteral("ComboBox4"));
    ComboBox5 = Box(panel, QStringLiteral("ComboBox5"));
    Edit11 = Field(panel, QStringLiteral("Edit11"));
    Edit10 = Field(panel, QStringLiteral("Edit10"));
    InstallKeyFilter(Edit10, KeyFilterKind::Decimal);
    Edit15 = Field(panel, QStringLiteral("Edit15"));
    ComboBox1 = Box(panel, QStringLiteral("ComboBox1"));
    Edit8 = Field(panel, QStringLiteral("Edit8"));
    Edit9 = Field(panel, QStringLiteral("Edit9"));
    ComboBox2 = Box(panel, QStringLiteral("ComboBox2"));
    Memo1 = new QPlainTextEdit(panel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(48);

    const QList<std::pair<QString, QWidget*>> cells = {
        {QStringLiteral("订单编号"), Edit1}, {QStringLiteral("销售日期"), DateTimePicker1},
        {QStringLiteral("出库仓库"), ComboBox3}, {QStringLiteral("经手人"), ComboBox4},
        {QStringLiteral("操作员"), ComboBox5}, {QStringLiteral("寄送方式"), Edit11},
        {QStringLiteral("邮费"), Edit10}, {QStringLiteral("原始单号"), Edit15},
        {QStringLiteral("客户名称"), Edit8}, {QStringLiteral("旺旺"), Edit9},
        {QStringLiteral("来源"), ComboBox2}, {QStringLiteral("订单状态"), ComboBox1},
    };
    for (int i = 0; i < cells.size(); ++i) {
        g->addWidget(Caption(panel, cells[i].first), i / 4, (i % 4) * 2);
        g->addWidget(cells[i].second, i / 4, (i % 4) * 2 + 1);
    }
    g->addWidget(Caption(panel, QStringLiteral("备注")), 3, 0);
    g->addWidget(Memo1, 3, 1, 1, 7);
    return panel;
}

QWidget* TSellOrderDetailFrm::BuildMoney()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel3"));
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(0, 0, 0, 0);
    Edit2 = Field(panel, QStringLiteral("Edit2"), true);
    Edit3 = Field(panel, QStringLiteral("Edit3"));
    Edit4 = Field(panel, QStringLiteral("Edit4"));
    Edit5 = Field(panel, QStringLiteral("Edit5"), true);
    Edit6 = Field(panel, QStringLiteral("Edit6"));
    Edit7 = Field(panel, QStringLiteral("Edit7"), true);
    for (QLineEdit* e : {Edit3, Edit4, Edit6})
        InstallKeyFilter(e, KeyFilterKind::Decimal);
    Label10 = Caption(panel, QStringLiteral("预收"), QStringLiteral("Label10"));
    const QList<std::pair<QWidget*, QLineEdit*>> cells = {
        {Caption(panel, QStringLiteral("订单总价")), Edit2}, {Caption(panel, QStringLiteral("优惠")), Edit3},
        {Caption(panel, QStringLiteral("其他支付")), Edit4}, {Caption(panel, QStringLiteral("总额")), Edit5},
        {Label10, Edit6}, {Caption(panel, QStringLiteral("应收")), Edit7},
    };
    for (const auto& [label, edit] : cells) {
        h->addWidget(label);
        h->addWidget(edit);
    }
    return panel;
}

QWidget* TSellOrderDetailFrm::BuildVipPanel()
{
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* client = AddButtonRow(v);
    AddButton(client, QStringLiteral("Button7"), QStringLiteral("加入VIP客户列表"), [this] { Button7Click(); }, 130, 24);
    AddButton(client, QStringLiteral("Button8"), QStringLiteral("从VIP客户列表中选择"), [this] { Button8Click(); }, 150, 24);

    Panel20 = new QWidget(box);
    Panel20->setObjectName(QStringLiteral("Panel20"));
    auto* pv = new QVBoxLayout(Panel20);
    auto* filter = new QHBoxLayout;
    Edit14 = Field(Panel20, QStringLiteral("Edit14"));
    ComboBox6 = Box(Panel20, QStringLiteral("ComboBox6"));
    filter->addWidget(Caption(Panel20, QStringLiteral("客户名称")));
    filter->addWidget(Edit14);
    filter->addWidget(Caption(Panel20, QStringLiteral("来源")));
    filter->addWidget(ComboBox6);
    AddButton(filter, QStringLiteral("Button12"), QStringLiteral("过滤"), [this] { RefreshVipList(); }, 60, 24);
    pv->addLayout(filter);
    m_vip = new QSqlQueryModel(this);
    DBGrid2 = new QTableView(Panel20);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setModel(m_vip);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->verticalHeader()->hide();
    DBGrid2->setMinimumSize(544, 180);
    pv->addWidget(DBGrid2);
    QHBoxLayout* take = AddButtonRow(pv);
    AddButton(take, QStringLiteral("Button10"), QStringLiteral("确定"), [this] { Button10Click(); }, 60, 24);
    AddButton(take, QStringLiteral("Button11"), QStringLiteral("取消"), [this] { Panel20->hide(); }, 60, 24);
    Panel20->hide();
    v->addWidget(Panel20);
    return box;
}

void TSellOrderDetailFrm::RefreshVipList()
{
    const int source = ComboBox6->currentIndex() > 0 ? int(GetComboId(ComboBox6)) : -1;
    const SqlFragment sql = ClientDao().GetClientListSql(Edit14->text(), source, -1);
    BaseDao dao;
    QSqlQuery q(dao.GetConnection());
    BaseDao::Run(q, sql.sql, sql.params);
    m_vip->setQuery(std::move(q));
    while (m_vip->canFetchMore())
        m_vip->fetchMore();
    static const char* captions[] = {"VIP客户名称", "来源", "手机号", "电子邮箱", "QQ号", "MSN号", "旺旺号", "等级", "地址", "备注"};
    static const int widths[] = {100, 60, 80, 100, 80, 80, 80, 50, 150, 100};
    for (int c = 0; c < m_vip->columnCount(); ++c) {
        if (c < 10) {
            m_vip->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(captions[c]));
            DBGrid2->setColumnWidth(c, widths[c]);
        }
        DBGrid2->setColumnHidden(c, c >= 10);
    }
}

void TSellOrderDetailFrm::Button8Click()
{
    RefreshVipList();
    Panel20->setVisible(Panel20->isHidden());
}

void TSellOrderDetailFrm::Button10Click()
{
    const QModelIndex current = DBGrid2->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    Edit8->setText(m_vip->index(row, 0).data().toString());
    Edit9->setText(m_vip->index(row, 6).data().toString());
    OrderClientId = m_vip->index(row, 10).data().toInt();
    VipClientName = Edit8->text();
    Panel20->hide();
}

void TSellOrderDetailFrm::Button7Click()
{
    const QString name = Edit8->text().trimmed();
    if (name.isEmpty()) {
        Say(this, QStringLiteral("客户名称为空!"));
        return;
    }
    // The order's own client is not added a second time.
    if (OrderClientId != -1) {
        QString current = VipClientName.trimmed();
        if (auto c = ClientDao().GetClientById(OrderClientId))
            current = c->ClientName.trimmed();
        if (current == name) {
            Say(this, QStringLiteral("此客户已经是本订单的客户,无需再次加入!"));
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
    OrderClientId = id;
    VipClientName = name;
    GetCommonInfo()->MarkInfoListDirty(InfoListIndex::Client);
    Guard([this] { RefreshVipList(); }, QStringLiteral("读取VIP客户列表失败: "));
    Say(this, QStringLiteral("添加成功"));
}

QWidget* TSellOrderDetailFrm::BuildLines()
{
    auto* panel = new QWidget(this);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->addWidget(Caption(panel, QStringLiteral("商品列表"), QStringLiteral("Panel7")));
    QHBoxLayout* buttons = AddButtonRow(bar);
    AddButton(buttons, QStringLiteral("Button1"), QStringLiteral("添加"), [this] { Button1Click(); }, 60, 24);
    AddButton(buttons, QStringLiteral("Button2"), QStringLiteral("修改"), [this] { Button2Click(); }, 60, 24);
    AddButton(buttons, QStringLiteral("Button3"), QStringLiteral("删除"), [this] { Button3Click(); }, 60, 24);
    Label21 = Caption(panel, QStringLiteral("   商品编号"), QStringLiteral("Label21"));
    Edit12 = Field(panel, QStringLiteral("Edit12"));
    Edit13 = Field(panel, QStringLiteral("Edit13"));
    Edit13->setMaximumWidth(50);
    InstallKeyFilter(Edit13, KeyFilterKind::Decimal);
    ComboBox7 = Box(panel, QStringLiteral("ComboBox7"));
    ComboBox7->addItems({QStringLiteral("商品编号输入"), QStringLiteral("商品条形码输入")});
    bar->addWidget(Label21);
    bar->addWidget(Edit12);
    bar->addWidget(Caption(panel, QStringLiteral("数量")));
    bar->addWidget(Edit13);
    bar->addWidget(ComboBox7);
    AddButton(bar, QStringLiteral("Button9"), QStringLiteral("添加"), [this] { QuickAddItem(); }, 60, 24);
    v->addLayout(bar);
    DBGrid1 = new QTableView(panel);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_lines);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setMinimumSize(720, 220);
    static const int widths[] = {30, 55, 120, 110, 40, 40, 40, 40, 125};
    for (int c = 0; c < m_lines->columnCount(); ++c) {
        DBGrid1->setColumnHidden(c, c >= OrderLineCol::IsSum);
        if (c < 9)
            DBGrid1->setColumnWidth(c, widths[c]);
    }
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(DBGrid1, 1);
    auto* help = Caption(panel, QStringLiteral("快速添加快捷键\n\n回车：快速添加\n小键盘+:增加数量\n小键盘-:减少数量\nDelete:删除项目"),
                         QStringLiteral("Panel9"));
    help->setFixedWidth(122);
    help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    gridRow->addWidget(help);
    v->addLayout(gridRow);
    return panel;
}

void TSellOrderDetailFrm::PrepareOrder(int mode, const QAbstractItemView* grid)
{
    if (mode < 0 || mode > 5)
        throw AppError(QStringLiteral("此订单操作尚未提供。"));
    m_open.reset();
    if (mode != 0) {
        const QModelIndex current = grid ? grid->currentIndex() : QModelIndex();
        if (!current.isValid())
            throw AppError(QStringLiteral("请先选择一个订单!"));
        const int id = current.sibling(current.row(), SellOrderListCol::Id).data().toInt();
        m_open = OrderDao().GetSellOrder(id);
        if (!m_open)
            throw AppError(QStringLiteral("此订单已不存在,请刷新订单列表!"));
    }
    Mode = mode;
    setResult(QDialog::Rejected);
    CommonInfo* ci = GetCommonInfo();
    const qint64 me = ci->LoginInfo ? ci->LoginInfo->UserId : -1;
    ComboBox3->clear();
    AddWarehousesToComboBox(ComboBox3, ci->GetInfoList<WarehouseInfo>());
    FillSysUserCombo(ComboBox4, ci->GetInfoList<SysUserInfo>(), false, me);
    FillSysUserCombo(ComboBox5, ci->GetInfoList<SysUserInfo>(), false, me);
    FillCodeCombo(ComboBox1, ci->GetCodeList(CodeListIndex::SellOrderState), false);
    FillCodeCombo(ComboBox2, ci->GetCodeList(CodeListIndex::ComeFrom), false);
    if (ComboBox6->count() == 0)
        FillCodeCombo(ComboBox6, ci->GetCodeList(CodeListIndex::ComeFrom), true);
}

void TSellOrderDetailFrm::ShowOrder(int mode, const QAbstractItemView* grid)
{
    if (!Guard([&] { PrepareOrder(mode, grid); }, QStringLiteral("打开订单失败: ")))
        return;
    RunModal(this);
}

void TSellOrderDetailFrm::FormShow()
{
    m_loading = true;
    const bool editable = Mode == 0 || Mode == 1 || Mode == 4;
    for (QLineEdit* e : {Edit3, Edit4, Edit6, Edit8, Edit9, Edit10, Edit11, Edit15}) {
        e->setReadOnly(!editable);
        Theme::SetReadOnlyLook(e, !editable);
    }
    Memo1->setReadOnly(!editable);
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox2, ComboBox3, ComboBox4, ComboBox5, DateTimePicker1})
        w->setEnabled(editable);
    for (const char* name : {"Button1", "Button2", "Button3", "Button7", "Button8", "Button9"})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name)))
            b->setEnabled(editable);
    Edit12->setEnabled(editable);
    Edit13->setEnabled(editable);
    Button4->setVisible(Mode != 3);
    Button4->setText(Mode == 2   ? QStringLiteral("保存状态")
                     : Mode == 5 ? QStringLiteral("整单退货")
                     : Mode == 4 ? QStringLiteral("商品退换保存")
                                 : QStringLiteral("保存订单"));
    ComboBox1->setEnabled(Mode == 2);
    OrderClientId = -1;
    RowPreIncome = 0;
    if (Mode == 0)
        ShowNewOrder();
    else
        ShowOpenOrder();
    Label10->setText(SellOrderMoney::ReceivedLabel(CurState));
    Edit13->setText(QStringLiteral("1"));
    Edit12->clear();
    QuickCount = 1;
    VipClientName.clear();
    Panel20->hide();
    ComboBox7->setCurrentIndex(GetInputMode(kSellInput) != 0 ? 1 : 0);
    Label21->setText(ComboBox7->currentIndex() == 1 ? QStringLiteral("商品条形码") : QStringLiteral("   商品编号"));
    Changed = ItemsChanged = Saved = false;
    CloseAnswer = 7;
    m_loading = false;
    if (editable)
        Edit12->setFocus();
}

void TSellOrderDetailFrm::ShowOpenOrder()
{
    const SellOrderInfo& o = *m_open;
    setWindowTitle(Mode == 1   ? QStringLiteral("销售订单修改")
                   : Mode == 4 ? QStringLiteral("保存退换货订单")
                   : Mode == 2 ? QStringLiteral("设置订单状态")
                               : QStringLiteral("查看订单详情"));
    CurOrderId = o.OrderId;
    OrderKey = o.Id;
    CurState = o.SellState;
    OrderClientId = o.ClientId;
    RowPreIncome = float(o.PreIncome);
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
    Edit6->setText(FormatNumber(CurState == 88 || CurState == 89 ? o.PreIncome : o.ActuallyIncome));
    Edit8->setText(o.UserName);
    Edit9->setText(o.NickName);
    Edit10->setText(FormatNumber(o.PostFee));
    Edit11->setText(o.PostType);
    Edit15->setText(o.InitOrderId);
    Memo1->setPlainText(o.Rem);
    m_lines->SetLines(o.Items);
    Edit2->setText(FormatNumber(m_lines->Total()));
}

void TSellOrderDetailFrm::ShowNewOrder()
{
    CurState = kNewOrderState;
    setWindowTitle(QStringLiteral("增加销售订单"));
    DateTimePicker1->setDateTime(QDateTime::currentDateTime());
    ComboBox1->setCurrentIndex(0);
    for (QComboBox* c : {ComboBox2, ComboBox3, ComboBox4, ComboBox5})
        c->setCurrentIndex(-1);
    for (QLineEdit* e : {Edit3, Edit4, Edit6, Edit10})
        e->setText(QStringLiteral("0"));
    Edit11->setText(QStringLiteral("快递"));
    for (QLineEdit* e : {Edit2, Edit5, Edit7, Edit8, Edit9, Edit15})
        e->clear();
    Memo1->clear();
    if (auto w = WarehouseDao().GetShopDefaultWarehouse())
        SelectComboId(ComboBox3, w->Id);
    const CommonInfo* ci = GetCommonInfo();
    if (ci->LoginInfo) {
        SelectComboId(ComboBox4, ci->LoginInfo->UserId);
        SelectComboId(ComboBox5, ci->LoginInfo->UserId);
    }
    SelectComboId(ComboBox2, 1);

    // A new number from the sales counter; given back when the order is never saved.
    SysDao sys;
    OrderKey = sys.DrawOrderInt(kSalesCounter);
    CurOrderId = CreateOrderNo(OrderKey, 1);
    Edit1->setText(CurOrderId);
    m_lines->SetLines({});
    Edit2->setText(FormatNumber(m_lines->Total()));
}

void TSellOrderDetailFrm::HookKey(QWidget* target, const QKeyEvent& key)
{
    if (Mode != 0 && Mode != 1 && Mode != 4)
        return;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (target == Edit12 || target == Edit13)
            QuickAddItem();
        break;
    case Qt::Key_Delete:
        if (m_lines->Count() > 0)
            Button3Click();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (!(key.modifiers() & Qt::KeypadModifier))
            break;
        QuickCount += key.key() == Qt::Key_Plus ? 1 : -1;
        if (QuickCount < 1)
            QuickCount = 1;
        Edit13->setText(FormatNumber(QuickCount));
        break;
    default: break;
    }
}

void TSellOrderDetailFrm::MarkChanged()
{
    if (!m_loading)
        Changed = true;
}

void TSellOrderDetailFrm::ItemsEdited()
{
    Changed = ItemsChanged = true;
    Edit2->setText(FormatNumber(m_lines->Total()));
}

void TSellOrderDetailFrm::UpdateTotal()
{
    Edit5->setText(SellOrderMoney::Total(Edit2->text(), Edit3->text(), Edit4->text()));
    UpdateIncome();
}

void TSellOrderDetailFrm::UpdateIncome()
{
    const SellOrderMoney::Income i = SellOrderMoney::Apply(CurState, Edit5->text(), Edit6->text());
    if (Edit6->text() != i.received)
        Edit6->setText(i.received);
    Edit7->setText(i.receivable);
}

QString TSellOrderDetailFrm::MissingBox() const
{
    const std::pair<QComboBox*, QString> boxes[] = {
        {ComboBox3, QStringLiteral("出库仓库")}, {ComboBox2, QStringLiteral("来源")},
        {ComboBox4, QStringLiteral("经手人")}, {ComboBox5, QStringLiteral("操作员")},
    };
    const SellOrderInfo o = FillOrderInfo();
    const int ids[] = {o.WarehouseId, o.ClientFromType, o.ChargeId, o.OperatorId};
    for (int i = 0; i < 4; ++i)
        if (ids[i] <= 0)
            return boxes[i].second;
    return {};
}

void TSellOrderDetailFrm::Button1Click()
{
    if (GetComboId(ComboBox3) < 0) {
        Say(this, QStringLiteral("请先选择出库仓库!"));
        return;
    }
    auto* editor = Sub<TOrderItemFrm>(QStringLiteral("TOrderItemFrm"));
    editor->ShowItem(m_lines, -1, int(GetComboId(ComboBox3)));
    if (editor->Modified)
        ItemsEdited();
}

void TSellOrderDetailFrm::Button2Click()
{
    if (m_lines->Count() == 0) {
        Say(this, QStringLiteral("无可修改项!"));
        return;
    }
    if (GetComboId(ComboBox3) < 0) {
        Say(this, QStringLiteral("请先选择出库仓库!"));
        return;
    }
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    auto* editor = Sub<TOrderItemFrm>(QStringLiteral("TOrderItemFrm"));
    editor->ShowItem(m_lines, row, int(GetComboId(ComboBox3)));
    if (editor->Modified)
        ItemsEdited();
}

void TSellOrderDetailFrm::Button3Click()
{
    if (m_lines->Count() == 0) {
        Say(this, QStringLiteral("无可删除项!"));
        return;
    }
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    m_lines->Remove(row);
    ItemsEdited();
}

void TSellOrderDetailFrm::QuickAddItem()
{
    const QString code = Edit12->text().trimmed();
    if (code.isEmpty())
        return;
    const std::optional<QuickAddProduct> found = FindQuickAddProduct(
        this, code, ComboBox7->currentIndex() == 1, QStringLiteral("此输入编号对应的商品不存在，请检查商品树定义!"),
        [this] { return Sub<TPdtStyleSelFrm>(QStringLiteral("TPdtStyleSelFrm")); });
    if (!found)
        return; // no such product (said), or the style picker was cancelled
    const PdtDefineInfo* p = &found->product;
    SellOrderItemInfo line;
    line.PdtStyleString = found->styleString;
    line.PdtStyleStringName = found->styleName;
    line.OrderId = CurOrderId;
    line.SpareId = -1;
    line.PdtCode = p->PdtCode;
    line.ItemPrice = p->DefaultPrice;
    line.ItemCount = QuickCount;
    m_lines->Add(line);
    ItemsEdited();
    Edit12->clear();
}

SellOrderInfo TSellOrderDetailFrm::FillOrderInfo() const
{
    SellOrderInfo o;
    o.OrderId = Edit1->text();
    o.OrderDate = DateTimePicker1->dateTime();
    // An existing order keeps a stored id whose entry is not listed.
    auto chosen = [this](QComboBox* box, int stored) {
        const qint64 id = GetComboId(box);
        return id >= 0 ? int(id) : (m_open ? stored : -1);
    };
    o.WarehouseId = chosen(ComboBox3, m_open ? m_open->WarehouseId : -1);
    o.ClientId = OrderClientId;
    o.UserName = Edit8->text().trimmed();
    o.NickName = Edit9->text().trimmed();
    o.ClientFromType = chosen(ComboBox2, m_open ? m_open->ClientFromType : -1);
    o.PostType = Edit11->text().trimmed();
    o.PostFee = TextToNumber(Edit10->text(), 0);
    o.InitOrderId = Edit15->text().trimmed();
    o.OrderPrice = m_lines->Total();
    o.Discount = TextToNumber(Edit3->text(), 0);
    o.OtherPay = TextToNumber(Edit4->text(), 0);
    o.AllIncome = o.OrderPrice - o.Discount - o.OtherPay;
    const SellOrderMoney::Stored s = SellOrderMoney::StoredIncome(CurState, Edit6->text(), RowPreIncome);
    o.PreIncome = s.preIncome;
    o.ActuallyIncome = s.actuallyIncome;
    o.ShouldIncome = TextToNumber(Edit7->text(), 0);
    o.ChargeId = chosen(ComboBox4, m_open ? m_open->ChargeId : -1);
    if (auto user = GetCommonInfo()->FindSysUser(o.ChargeId))
        o.ShopId = ShopDao().GetUserShopId(*user);
    o.OperatorId = chosen(ComboBox5, m_open ? m_open->OperatorId : -1);
    o.Rem = Memo1->toPlainText();
    o.SellState = kNewOrderState;
    o.State = OrderKind::Normal;
    if (m_open) {
        o.Id = m_open->Id;
        o.RowVersion = m_open->RowVersion;
        o.SellState = m_open->SellState;
        o.OrderCost = m_open->OrderCost;
        o.OrderProfit = m_open->OrderProfit;
        o.RemarkState = m_open->RemarkState;
        o.DetailUrl = m_open->DetailUrl;
    }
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
    if (target == 110)
        order.PreIncome = option->Prepaid;
    bool shortStock = false;
    const bool written = Guard(
        [&] {
            OrderDao dao;
            SellOrderInfo attempt = order;
            if (dao.SaveSellOrder(attempt, target))
                return;
            // Short stock: the order is kept in the state it is entered in.
            shortStock = true;
            SellOrderInfo plain = order;
            plain.PreIncome = FillOrderInfo().PreIncome;
            dao.SaveSellOrder(plain, kNewOrderState);
        },
        QStringLiteral("保存订单失败: "));
    if (!written)
        return false;
    Saved = true;
    Say(this, QStringLiteral("保存成功!"));
    if (shortStock)
        Say(this, QStringLiteral("此销售订单所售商品量超出当前库存最大数,状态未能设置成功！"));
    return true;
}

void TSellOrderDetailFrm::GiveBackNumber()
{
    Guard([&] { SysDao().GiveBackOrderInt(kSalesCounter, OrderKey); }, QStringLiteral("归还订单编号失败: "));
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
        if (!exchanged) {
            Say(this, QStringLiteral("此销售订单所换商品量超出当前库存最大数,商品退换未能成功！"));
            return true;
        }
        Saved = true;
        Say(this, QStringLiteral("商品退换货成功!"));
        return true;
    }
    SellOrderInfo order = FillOrderInfo();
    if (!Guard([&] { OrderDao().SaveSellOrder(order, m_open->SellState); }, QStringLiteral("保存订单失败: ")))
        return false;
    Saved = true;
    Say(this, QStringLiteral("保存成功!"));
    return true;
}

bool TSellOrderDetailFrm::MayChangeState(int from, int to)
{
    const CommonInfo* ci = GetCommonInfo();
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
    if (CurState != m_open->SellState)
        Changed = true;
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
        Say(this, QStringLiteral("订单状态未改变!"));
        return true;
    }
    const int target = Mode == 5 ? 92 : picked;
    if (!MayChangeState(old, target)) {
        Say(this, QStringLiteral("您没有权限设置订单状态为此状态!"));
        return true;
    }
    const auto goods = [](int s) { return s == 90 || s == 91 || s == 92 || s == 110; };
    bool moved = true;
    const bool written = Guard(
        [&] {
            OrderDao dao;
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
    if (!moved) {
        Say(this, QStringLiteral("此销售订单所售商品量超出当前库存最大数,状态未能设置成功！"));
        return true;
    }
    Saved = true;
    Say(this, Mode == 5 ? QStringLiteral("整单退货成功!") : QStringLiteral("设置状态成功!"));
    return true;
}

bool TSellOrderDetailFrm::ClosePath()
{
    if (!Changed) {
        if (Mode == 0)
            GiveBackNumber();
        return true;
    }
    if (CloseAnswer != 6) {
        const auto a = Msg().YesNoCancel(this, QStringLiteral("您关闭当前窗口前是否先保存订单？"),
                                         QStringLiteral("是否保存订单?"));
        CloseAnswer = a == MessageService::Yes ? 6 : a == MessageService::No ? 7 : 2;
    }
    if (CloseAnswer == 6) {
        const QString missing = MissingBox();
        if (!missing.isEmpty()) {
            Say(this, QStringLiteral("请选择%1!").arg(missing));
            CloseAnswer = 7;
            return false;
        }
        if (Mode == 2 || Mode == 5) {
            if (SaveState())
                return true;
            CloseAnswer = 7;
            return false;
        }
        if (Mode != 0) {
            // A failed save keeps the window and its edits; the next close asks again.
            if (SaveOpenOrder())
                return true;
            CloseAnswer = 7;
            return false;
        }
        return SaveNewOrder();
    }
    if (CloseAnswer == 7) {
        if (Mode == 0)
            GiveBackNumber();
        return true;
    }
    return false; // Cancel
}

void TSellOrderDetailFrm::done(int r)
{
    bool close = false;
    if (!Guard([&] { close = ClosePath(); }, QStringLiteral("关闭订单失败: ")))
        return;
    if (!close)
        return;
    // The quick-add kind is remembered for the next order.
    Guard([this] { SetInputMode(ComboBox7->currentIndex(), kSellInput); }, QStringLiteral("保存输入方式失败: "));
    FrmBase::done(r);
}

void TSellOrderDetailFrm::Button4Click()
{
    if (Mode == 3)
        return; // viewing saves nothing
    if (Mode == 5)
        Changed = true;
    if (!Changed) {
        Say(this, QStringLiteral("无信息可保存！"));
        return;
    }
    CloseAnswer = 6;
    done(QDialog::Accepted);
}

void TSellOrderDetailFrm::Button5Click()
{
    Changed = false;
    done(QDialog::Rejected);
}

void TSellOrderDetailFrm::Button6Click()
{
    // Prints what the window shows; a new order can be printed before it is saved.
    Guard(
        [&] {
            ReportProject project = ReportProject::Open(ReportProject::ProjectPath(QStringLiteral("SellOrder")));
            QString shop;
            if (auto s = ShopDao().GetLoginShop())
                shop = s->Name.trimmed();
            QString addr;
            if (OrderClientId != -1)
                if (auto c = ClientDao().GetClientById(OrderClientId))
                    addr = c->Addr.trimmed();
            const QList<std::pair<QString, QString>> texts{
                {QStringLiteral("ShopName"), shop},
                {QStringLiteral("OrderId"), CurOrderId},
                {QStringLiteral("OrderDate"), DateTimePicker1->date().toString(QStringLiteral("yyyy年MM月dd日"))},
                {QStringLiteral("Warehouse"), ComboBox3->currentText().trimmed()},
                {QStringLiteral("UserName"), Edit8->text().trimmed()},
                {QStringLiteral("Addr"), addr},
                {QStringLiteral("Discount"), Edit3->text()},
                {QStringLiteral("OtherPay"), Edit4->text()},
                {QStringLiteral("Total"), Edit5->text()},
                {QStringLiteral("TotalU"), MoneyToChinese(TextToNumber(Edit5->text(), 0))},
                {QStringLiteral("TotalL"), Edit5->text()},
                {QStringLiteral("Rem"), Memo1->toPlainText()},
                {QStringLiteral("Charge"), ComboBox4->currentText()},
                {QStringLiteral("Operator"), ComboBox5->currentText()},
            };
            for (const auto& [name, text] : texts)
                SetReportText(project, QStringLiteral("SellOrder"), name, text);
            ReportOutput::Preview(this, project, QStringLiteral("SellOrder"), m_lines);
        },
        QStringLiteral("打印单据失败: "));
}
