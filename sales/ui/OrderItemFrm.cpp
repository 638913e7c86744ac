/*
 * Runs the dialog that adds or changes the lines of an order held in memory. A product picked in
 * the tree goes to QryFrm, which holds its style choice. ShowStockInfo then reads that product's
 * stock and cost in the order's warehouse. Typing a quantity or a price recomputes the amount.
 * Button1Click checks the inputs and writes the line, through std::visit, into whichever lines
 * model m_lines holds. PrepareItem or ShowItem must set m_lines and the row before FormShow runs.
 * While m_filling is set, the tree and QryFrm callbacks do nothing, so products chosen by the code
 * itself do not reset the inputs.
 */
#include "sales/ui/OrderItemFrm.h"

#include "core/CommonInfo.h"
#include "core/Utils.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/QryFrm.h"
#include "core/ui/kit/Theme.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtTreeFrm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {
// Holders of this right see the unit cost; without it the cost label and edit are hidden, and so
// are the price and subtotal columns of purchase lines.
constexpr int kCostRight = 32;

QLineEdit* NewEdit(QWidget* parent, const QString& name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (readOnly) {
        e->setReadOnly(true);
        Theme::SetReadOnlyLook(e);
    }
    return e;
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// A typed number: NaN for a text the key filter lets through that is no number.
double Typed(const QString& text) { return TextToNumber(text.trimmed(), std::numeric_limits<double>::quiet_NaN()); }
} // namespace

// The content panel is fixed at 560 pixels wide; the product tree and QryFrm are placed beside it
// by ArrangeEntry.
TOrderItemFrm::TOrderItemFrm(QWidget* parent) : FrmBase(QStringLiteral("OrderItemFrm"), QStringLiteral("销售订单商品"), parent)
{
    // The header band carries the window's caption (the window has no toolbar pictures).
    Title = AddHeaderTitle(windowTitle(), QStringLiteral("Header"));
    PdtTreeFrm = new TPdtTreeFrm(this);
    PdtTreeFrm->Init(true);
    QryFrm = new TQryFrm(this);

    auto* info = NewLabel(this, QStringLiteral("Panel1"), QStringLiteral("商品基本信息"));
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("Panel2"));
    content->setFixedWidth(560);
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);

    v->addWidget(NewLabel(content, QStringLiteral("Panel3"), QStringLiteral("库存信息")));
    auto* stock = new QHBoxLayout;
    stock->addWidget(NewLabel(content, QStringLiteral("Label9"), QStringLiteral("单前库存：")));
    Edit1 = NewEdit(content, QStringLiteral("Edit1"), true);
    stock->addWidget(Edit1);
    Label8 = NewLabel(content, QStringLiteral("Label8"), QStringLiteral("当前成本："));
    Edit2 = NewEdit(content, QStringLiteral("Edit2"), true);
    stock->addWidget(Label8);
    stock->addWidget(Edit2);
    v->addLayout(stock);

    Panel9 = NewLabel(content, QStringLiteral("Panel9"), QStringLiteral("销售信息"));
    v->addWidget(Panel9);
    auto* grid = new QGridLayout;
    Label16 = NewLabel(content, QStringLiteral("Label16"), QStringLiteral("销售数量"));
    Edit4 = NewEdit(content, QStringLiteral("Edit4"), false);
    Label20 = NewLabel(content, QStringLiteral("Label20"), QStringLiteral("销售单价"));
    Edit3 = NewEdit(content, QStringLiteral("Edit3"), false);
    Edit5 = NewEdit(content, QStringLiteral("Edit5"), true);
    Edit6 = NewEdit(content, QStringLiteral("Edit6"), false);
    grid->addWidget(Label16, 0, 0);
    grid->addWidget(Edit4, 0, 1);
    grid->addWidget(Label20, 0, 2);
    grid->addWidget(Edit3, 0, 3);
    grid->addWidget(NewLabel(content, QStringLiteral("Label18"), QStringLiteral("总额:")), 1, 0);
    grid->addWidget(Edit5, 1, 1);
    grid->addWidget(NewLabel(content, QStringLiteral("Label1"), QStringLiteral("备注：")), 1, 2);
    grid->addWidget(Edit6, 1, 3);
    v->addLayout(grid);
    // The Decimal filter limits the keys, but a text can still fail to parse, which is why
    // Button1Click checks each value with Typed and std::isnan.
    InstallKeyFilter(Edit3, KeyFilterKind::Decimal);
    InstallKeyFilter(Edit4, KeyFilterKind::Decimal);
    connect(Edit3, &QLineEdit::textChanged, this, Guarded(this, [this] { UpdateAmount(); }));
    connect(Edit4, &QLineEdit::textChanged, this, Guarded(this, [this] { UpdateAmount(); }));

    QHBoxLayout* row = AddButtonRow(v);
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("添加"), [this] { Button1Click(); });
    Button3 = AddButton(row, QStringLiteral("Button3"), QStringLiteral("删除"), [this] { Button3Click(); });
    Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("返回"), [this] { reject(); });

    Panel7 = new QWidget(content);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    auto* list = new QVBoxLayout(Panel7);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(NewLabel(Panel7, QStringLiteral("Label7"), QStringLiteral("商品列表")));
    DBGrid1 = new QTableView(Panel7);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setMinimumHeight(220);
    list->addWidget(DBGrid1);
    v->addWidget(Panel7);
    content->adjustSize();

    // A change of product or style values in QryFrm rereads the stock and cost, except while
    // FormShow or OnPdtTreeChange set the product themselves.
    ArrangeEntry(PdtTreeFrm, QryFrm, info, content, [this](QObject*) {
        if (!m_filling)
            ShowStockInfo();
    });
    // Picking a tree node resets the price and quantity. This is skipped while filling, so
    // FormShow's SelectByPdtCode does not overwrite the values of the line being loaded.
    connect(PdtTreeFrm, &TPdtTreeFrm::NodeSelected, this, Guarded(this, [this] {
                if (!m_filling)
                    OnPdtTreeChange();
            }));
}

TOrderItemFrm::~TOrderItemFrm() = default;

int TOrderItemFrm::LineCount() const
{
    // A null model, the variant's initial value, counts as zero lines.
    return std::visit([](auto* m) { return m ? m->Count() : 0; }, m_lines);
}

TOrderItemFrm::LineView TOrderItemFrm::LineAt(int row) const
{
    // Needs a non-null model and a row that exists, since Line reads with at().
    return std::visit(
        [row](auto* m) {
            const auto& l = m->Line(row);
            return LineView{l.PdtCode, l.PdtStyleString, l.Rem, l.ItemCount, l.ItemPrice};
        },
        m_lines);
}

void TOrderItemFrm::PrepareItem(SellOrderLinesModel* lines, int row, int warehouseId)
{
    // The alternative assigned here decides IsSale, and with it the captions, the hidden columns
    // and whether cost and profit are written.
    m_lines = lines;
    Prepare(row, warehouseId);
}

void TOrderItemFrm::PrepareItem(BuyOrderLinesModel* lines, int row, int warehouseId)
{
    m_lines = lines;
    Prepare(row, warehouseId);
}

void TOrderItemFrm::ShowItem(SellOrderLinesModel* lines, int row, int warehouseId)
{
    PrepareItem(lines, row, warehouseId);
    RunModal(this);
}

void TOrderItemFrm::ShowItem(BuyOrderLinesModel* lines, int row, int warehouseId)
{
    PrepareItem(lines, row, warehouseId);
    RunModal(this);
}

void TOrderItemFrm::Prepare(int row, int warehouseId)
{
    // The result is reset to Rejected, so closing with "返回" or the window's close button reports
    // Rejected; only a successful modify calls accept().
    m_row = row;
    m_warehouseId = warehouseId;
    m_readOnly = false;
    Modified = false;
    setResult(QDialog::Rejected);
    const bool sale = IsSale();
    Label16->setText(sale ? QStringLiteral("销售数量") : QStringLiteral("采购数量"));
    Label20->setText(sale ? QStringLiteral("销售单价") : QStringLiteral("采购单价"));
    Panel9->setText(sale ? QStringLiteral("销售信息") : QStringLiteral("采购信息"));
    const QString caption = sale ? QStringLiteral("销售订单商品") : QStringLiteral("采购订单商品");
    // Row -1 gives the add caption, any other row the modify caption.
    setWindowTitle(caption + (row < 0 ? QStringLiteral("添加") : QStringLiteral("修改")));
    Title->setText(windowTitle());
    std::visit([this](auto* m) { DBGrid1->setModel(m); }, m_lines);
    ApplyGridColumns();
}

void TOrderItemFrm::ApplyGridColumns()
{
    // Widths of the first nine columns, LineNo to Rem. Columns from IsSum on are always hidden,
    // and for a purchase without the cost right, Price (6) and Total (7) are hidden too.
    static const int widths[] = {30, 55, 120, 110, 40, 40, 40, 40, 125};
    if (!DBGrid1->model())
        return;
    const int columns = DBGrid1->model()->columnCount();
    const bool cost = GetCommonInfo()->HasRight(kCostRight);
    for (int c = 0; c < columns; ++c) {
        bool hidden = c >= OrderLineCol::IsSum;
        if (!IsSale() && (c == OrderLineCol::Price || c == OrderLineCol::Total) && !cost)
            hidden = true;
        DBGrid1->setColumnHidden(c, hidden);
        // The bound keeps c inside the nine widths when a model has more columns.
        if (c < 9)
            DBGrid1->setColumnWidth(c, widths[c]);
    }
    FitGridColumns(DBGrid1);
}

void TOrderItemFrm::FormShow()
{
    // Filling starts, so that the tree and QryFrm signals raised below do not trigger
    // OnPdtTreeChange or ShowStockInfo.
    m_filling = true;
    const bool cost = GetCommonInfo()->HasRight(kCostRight);
    Label8->setVisible(cost);
    Edit2->setVisible(cost);
    PdtTreeFrm->Refresh();
    QryFrm->FillCombos();
    Button1->setEnabled(true);
    if (m_row >= 0) {
        const LineView line = LineAt(m_row);
        // Returns null when no tree node has the line's product code; that case makes the line
        // read-only below.
        const PdtDefineInfo* node = PdtTreeFrm->SelectByPdtCode(line.pdtCode);
        Edit4->setText(FormatNumber(line.count));
        Edit3->setText(FormatNumber(line.price));
        // The amount of this line, also when its texts equal the line shown before.
        UpdateAmount();
        Edit6->setText(line.rem);
        QList<int> ids, values;
        // The style string is parsed as id:value pairs split by commas. For example, "3:7,5:2"
        // gives ids {3,5} and values {7,2}; a pair without exactly one colon is dropped.
        for (const QString& pair : line.styleString.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = pair.split(QLatin1Char(':'));
            if (parts.size() == 2) {
                ids << parts[0].toInt();
                values << parts[1].toInt();
            }
        }
        Button3->hide();
        Panel7->hide();
        Button1->setText(QStringLiteral("修改"));
        if (!node) {
            // The product left the tree: the line can be looked at, not changed.
            m_readOnly = true;
            QryFrm->SetProduct(nullptr, false);
            Button1->setEnabled(false);
            Edit1->setText(QStringLiteral("0"));
            Edit2->setText(QStringLiteral("0"));
            // Filling is ended before returning; ShowStockInfo is not run, so the stock and cost
            // fields keep the "0" set just above.
            m_filling = false;
            Msg().ShowMessageGuarded(this, QStringLiteral("此商品已不在商品树中,这一行只能查看,不能修改!"));
            return;
        }
        QryFrm->SetProduct(node, false, ids, values, int(ids.size()));
    } else {
        Button3->show();
        Panel7->show();
        Button1->setText(QStringLiteral("添加"));
        for (QLineEdit* e : {Edit3, Edit4, Edit5, Edit6})
            e->clear();
        // The node with code "000" is selected, and the tree's selection after that call is handed
        // to QryFrm with no style values.
        PdtTreeFrm->SelectByPdtCode(QStringLiteral("000"));
        QryFrm->SetProduct(PdtTreeFrm->GetSelectedPdt(), false);
    }
    m_filling = false;
    // The stock is read once, after filling ends, for the product now in QryFrm.
    ShowStockInfo();
}

void TOrderItemFrm::OnPdtTreeChange()
{
    const PdtDefineInfo* p = PdtTreeFrm->GetSelectedPdt();
    m_filling = true;
    QryFrm->SetProduct(p, false);
    m_filling = false;
    ShowStockInfo();
    if (IsSale()) {
        // A sale starts with the product's default price and a quantity of 1; with no product, the
        // price is emptied.
        Edit3->setText(p ? FormatNumber(p->DefaultPrice) : QString());
        Edit4->setText(QStringLiteral("1"));
    } else {
        Edit3->clear();
        Edit4->clear();
        // Clearing the price and quantity makes UpdateAmount write 0 into the amount, so the
        // amount is emptied last.
        Edit5->clear();
    }
    Edit6->clear();
}

void TOrderItemFrm::ShowStockInfo()
{
    double count = 0, cost = 0;
    const QString code = QryFrm->SelectedPdtCode();
    // A failed look-up is reported and leaves the fields empty: it never reads as no stock.
    Edit1->clear();
    Edit2->clear();
    if (!code.isEmpty()
        && !Guard([&] { PdtStockDao().GetPdtCountAndCost(code, QryFrm->GetStyleString(), m_warehouseId, count, cost); },
                  QStringLiteral("读取库存失败: ")))
        return;
    Edit1->setText(FormatNumber(count));
    Edit2->setText(FormatNumber(cost));
}

void TOrderItemFrm::UpdateAmount()
{
    // A text that is no number counts as 0. For example, a quantity of 3 at a price of 2.5 gives
    // 7.5, and "abc" gives 0.
    const double q = TextToNumber(Edit4->text(), 0);
    const double p = TextToNumber(Edit3->text(), 0);
    Edit5->setText(FormatNumber(q * p));
}

void TOrderItemFrm::Button1Click()
{
    if (m_readOnly)
        return;
    const std::optional<PdtDefineInfo>& node = QryFrm->Node();
    const PdtDefineInfo* treeNode = PdtTreeFrm->GetSelectedPdt();
    // QryFrm's product and the tree's selection are both checked, and a category node (SortFlg) in
    // either one refuses the line.
    if (!node || !treeNode || treeNode->SortFlg || node->SortFlg) {
        Msg().ShowMessageGuarded(this, QStringLiteral("不能对商品类别进行操作!"));
        return;
    }
    if (const QString problem = QryFrm->StyleChoiceProblem(); !problem.isEmpty()) {
        Msg().ShowMessageGuarded(this, problem);
        return;
    }
    const QString countText = Edit4->text().trimmed();
    // The raw text "0" and a blank text are both refused as empty.
    if (Edit4->text() == QStringLiteral("0") || countText.isEmpty()) {
        Msg().ShowMessageGuarded(this, QStringLiteral("数量不能为空!"));
        Edit4->setFocus();
        return;
    }
    const double count = Typed(countText);
    if (std::isnan(count)) {
        Msg().ShowMessageGuarded(this, QStringLiteral("数量必须是一个数字!"));
        Edit4->setFocus();
        return;
    }
    if (count < 0) {
        Msg().ShowMessageGuarded(this, QStringLiteral("数量不能为负数!"));
        Edit4->setFocus();
        return;
    }
    const QString priceText = Edit3->text().trimmed();
    if (Edit3->text() == QStringLiteral("0") || priceText.isEmpty()) {
        Msg().ShowMessageGuarded(this, QStringLiteral("价格不能为空!"));
        Edit3->setFocus();
        return;
    }
    const double price = Typed(priceText);
    if (std::isnan(price)) {
        Msg().ShowMessageGuarded(this, QStringLiteral("价格必须是一个数字!"));
        Edit3->setFocus();
        return;
    }
    // An empty cost field, after a failed look-up, counts as a cost of 0.
    const double cost = TextToNumber(Edit2->text(), 0);

    auto fill = [&](auto& line) {
        // Only these fields are set from the dialog; in modify mode, every other field keeps the
        // value of the line being changed.
        line.SpareId = -1;
        line.PdtCode = node->PdtCode;
        line.PdtStyleString = QryFrm->GetStyleString();
        line.PdtStyleStringName = QryFrm->GetStyleStringName();
        line.ItemCount = count;
        line.ItemPrice = price;
        line.Rem = Edit6->text();
    };
    std::visit(
        [&](auto* m) {
            using Item = std::decay_t<decltype(m->Line(0))>;
            Item line;
            if (m_row >= 0)
                line = m->Line(m_row);
            fill(line);
            if constexpr (std::is_same_v<Item, SellOrderItemInfo>) {
                line.ItemCost = cost;
                // Cost and profit are stored per unit and only on sales lines. For example, a
                // price of 10 at a cost of 6 gives a profit of 4.
                line.ItemProfit = price - cost;
            }
            // Update keeps the line's number and stored Id, and Add gives a new line the next
            // number.
            if (m_row >= 0)
                m->Update(m_row, line);
            else
                m->Add(line);
        },
        m_lines);
    Modified = true;
    if (m_row >= 0) {
        Msg().ShowMessageGuarded(this, QStringLiteral("修改成功!"));
        accept();
    } else {
        // Add mode stays open with the inputs as typed, so the same product can be added again;
        // the grid scrolls to the new last line.
        FitGridColumns(DBGrid1);
        DBGrid1->scrollToBottom();
    }
}

void TOrderItemFrm::Button3Click()
{
    if (LineCount() == 0) {
        Msg().ShowMessageGuarded(this, QStringLiteral("无可删除项!"));
        return;
    }
    // The line deleted is the grid's current row; Remove renumbers the lines after it.
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid()) {
        Msg().ShowMessageGuarded(this, QStringLiteral("请先在商品列表中选择要删除的商品!"));
        return;
    }
    std::visit([&](auto* m) { m->Remove(current.row()); }, m_lines);
    Modified = true;
}
