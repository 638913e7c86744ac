/*
 * Provides one window base for the four single-product stock entries: purchase, purchase return,
 * sale and sale return. An EntryTexts set picks the labels and messages and decides which widgets
 * exist. The user picks a product and style in the tree and query panes; ShowStock shows its stock
 * and cost, and edits to quantity, price, extra cost and paid amount drive RecomputeTotal and
 * RecomputeOwing. Save checks the entry, packs it into EntryValues and calls the subclass's Book,
 * which writes through the PdtStockDao. m_saved refuses a second save of the same entry until an
 * amount, the memo or the product changes.
 */
#include "sales/ui/SingleEntryFrm.h"

#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/QryFrm.h"
#include "core/ui/kit/Theme.h"
#include "partners/ui/ClientEditFrm.h"
#include "partners/ui/SupplierEditFrm.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtTreeFrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Right numbers are checked through HasRight: 32 shows the cost row, 31 the unit profit, and 21
// and 23 open the client and supplier editors. Code list 0 fills the customer source box.
constexpr int kCostRight = 32;
constexpr int kSupplierListRight = 23;
constexpr int kClientListRight = 21;
constexpr int kProfitRight = 31;
constexpr int kClientSourceCodes = 0;

// Shown, followed by the error's own message, for any database error that is neither a busy lock
// nor a storage problem.
const QString kWriteDenied =
    QStringLiteral("您没有对数据库进行写的权限,所以不能保存修改信息!如果希望获得该权限,请联系管理员!");

QWidget* SectionTitle(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("background:#dfe8f6; font-weight:bold; padding:3px"));
    return l;
}

// Gives -1 when no login is recorded. It is passed to the operator box filler and used as the
// operator when that box has no current item.
int LoggedInUserId()
{
    const LoginInfo* login = GetCommonInfo()->GetLoginInfo();
    return login ? login->UserId : -1;
}

} // namespace

// Lays out the form from the texts. The sale variants get client-kind radios, a VIP combo and a
// source combo, and the buy variants get a supplier combo. Only the non-return variants get a
// button to edit the partner list. The window is a non-modal dialog whose close tool only hides
// it, so the same widgets are reused on the next show.
TSingleEntryFrmBase::TSingleEntryFrmBase(const EntryTexts& texts, QWidget* parent)
    : FrmBase(texts.objectName, texts.caption, parent), m_texts(texts), m_dao(std::make_unique<PdtStockDao>())
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);

    AddToolPicture(QStringLiteral("Image3"), QStringLiteral("save"), QStringLiteral("保存"), [this] { Save(); });
    AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("关闭"), [this] { hide(); });

    // Hints under the header.
    auto* hints = new QLabel(QStringLiteral("提示1：%1\n提示2：%2\n提示3：%3").arg(texts.hint1, texts.hint2, texts.hint3),
                             this);
    hints->setObjectName(QStringLiteral("Panel12"));
    hints->setWordWrap(true);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("Panel2"));
    content->setFixedWidth(465);
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);

    v->addWidget(SectionTitle(content, QStringLiteral("Panel3"), QStringLiteral("库存信息")));
    auto* stock = new QFormLayout;
    v->addLayout(stock);
    // Created without a form row so that its label can first get the variant's object name
    // (stockLabelName, costLabelName) before the row is added.
    Edit1 = AddEdit(nullptr, QStringLiteral("Edit1"), QString());
    auto* stockLabel = new QLabel(QStringLiteral("单前库存："), content);
    stockLabel->setObjectName(texts.stockLabelName);
    stock->addRow(stockLabel, Edit1);
    Edit2 = AddEdit(nullptr, QStringLiteral("Edit2"), QString());
    Label8 = new QLabel(QStringLiteral("当前成本："), content);
    Label8->setObjectName(texts.costLabelName);
    stock->addRow(Label8, Edit2);

    v->addWidget(SectionTitle(content, QStringLiteral("Panel9"), texts.section));
    auto* entry = new QFormLayout;
    v->addLayout(entry);
    Edit4 = AddEdit(entry, QStringLiteral("Edit4"), texts.countLabel, KeyFilterKind::Decimal);
    Edit3 = AddEdit(entry, QStringLiteral("Edit3"), texts.priceLabel, KeyFilterKind::Decimal);
    QLineEdit* extra = AddEdit(entry, texts.extraName, QStringLiteral("额外费用:"), KeyFilterKind::Decimal);
    (texts.extraName == QLatin1String("Edit12") ? Edit12 : Edit11) = extra;
    Edit5 = AddEdit(entry, QStringLiteral("Edit5"), texts.totalLabel);
    // The unit-profit row exists only on the plain sale form, so every later use checks Edit10 for
    // null.
    if (texts.sale && !texts.returns) {
        Edit10 = AddEdit(nullptr, QStringLiteral("Edit10"), QString());
        Label10 = new QLabel(QStringLiteral("单件利润："), content);
        Label10->setObjectName(QStringLiteral("Label10"));
        entry->addRow(Label10, Edit10);
        Edit10->setReadOnly(true);
        Theme::SetReadOnlyLook(Edit10);
    }
    Edit7 = AddEdit(entry, QStringLiteral("Edit7"), texts.paidLabel, KeyFilterKind::Decimal);
    Edit6 = AddEdit(entry, QStringLiteral("Edit6"), texts.owingLabel);
    Memo1 = AddMemo(entry, QStringLiteral("Memo1"), QStringLiteral("备注："));
    // Stock, cost, total and owing are computed and never typed.
    for (QLineEdit* e : {Edit1, Edit2, Edit5, Edit6}) {
        e->setReadOnly(true);
        Theme::SetReadOnlyLook(e);
    }

    v->addWidget(SectionTitle(content, QStringLiteral("Panel10"), QStringLiteral("客户信息")));
    auto* partner = new QFormLayout;
    v->addLayout(partner);
    QComboBox* operators = nullptr;
    if (texts.sale) {
        if (!texts.returns) {
            auto* row = AddButtonRow(v);
            Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("若客户不在列表中，点此编辑"),
                                [this] { EditClients(); }, 220);
        }
        RadioButton1 = new QRadioButton(QStringLiteral("普通客户"), content);
        RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
        RadioButton2 = new QRadioButton(QStringLiteral("Vip客户"), content);
        RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
        // Plain client is the default; the VIP combo is enabled only while the VIP radio is
        // checked, through the toggled connection below.
        RadioButton1->setChecked(true);
        auto* kinds = new QHBoxLayout;
        kinds->addWidget(RadioButton1);
        kinds->addWidget(RadioButton2);
        partner->addRow(kinds);
        ComboBox3 = AddCombo(partner, QStringLiteral("ComboBox3"), QString());
        ComboBox3->setEnabled(false);
        connect(RadioButton2, &QRadioButton::toggled, ComboBox3, &QWidget::setEnabled);
        // A plain drop-down list: a source code is always chosen.
        ComboBox2 = AddCombo(partner, QStringLiteral("ComboBox2"), QStringLiteral("顾客来源:"));
    } else {
        ComboBox1 = AddCombo(partner, QStringLiteral("ComboBox1"), QStringLiteral("供应商:"));
        if (!texts.returns) {
            auto* row = AddButtonRow(v);
            Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("供应商不在列表中?点此编辑"),
                                [this] { EditSuppliers(); }, 220);
        }
    }

    v->addWidget(SectionTitle(content, QStringLiteral("Panel11"), QStringLiteral("操作员")));
    auto* op = new QFormLayout;
    v->addLayout(op);
    // The operator box takes whichever combo name the partner section left free: ComboBox1 on the
    // sale side and ComboBox2 on the buy side. Later code reaches it through Operators().
    operators = AddCombo(op, texts.sale ? QStringLiteral("ComboBox1") : QStringLiteral("ComboBox2"), texts.operatorLabel);
    (texts.sale ? ComboBox1 : ComboBox2) = operators;
    // Starts at today; FormShow resets it to today again only for the sale variants, so a buy form
    // keeps the last date picked.
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), content);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    op->addRow(texts.dateLabel, DateTimePicker1);

    auto* buttons = AddButtonRow(v);
    Button1 = AddButton(buttons, QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Save(); });
    SetDefaultButton(Button1);

    PdtTreeFrm = new TPdtTreeFrm(this);
    QryFrm = new TQryFrm(this);
    QryFrm->setObjectName(QStringLiteral("QryFrm"));
    // The style-change callback re-reads the stock and clears the amounts but keeps the typed
    // price, while a product change also clears the price.
    ArrangeEntry(PdtTreeFrm, QryFrm, hints, content, [this](QObject*) { Guard([this] { StyleChanged(); }); });
    connect(PdtTreeFrm, &TPdtTreeFrm::NodeSelected, this, Guarded(this, [this] { ProductChanged(); }));

    // Quantity, price and extra cost feed the total, and the paid amount feeds only the owing
    // amount. A memo edit just marks the entry unsaved.
    connect(Edit3, &QLineEdit::textChanged, this, Guarded(this, [this] { RecomputeTotal(); }));
    connect(Edit4, &QLineEdit::textChanged, this, Guarded(this, [this] { RecomputeTotal(); }));
    connect(extra, &QLineEdit::textChanged, this, Guarded(this, [this] { RecomputeTotal(); }));
    connect(Edit7, &QLineEdit::textChanged, this, Guarded(this, [this] { RecomputeOwing(); }));
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { m_saved = false; });
}

TSingleEntryFrmBase::~TSingleEntryFrmBase() = default;

// Runs on each show. It sets cost and profit visibility from the user's rights and fills the
// operator and source boxes only while they are empty, so later shows keep the last choice. It
// then clears the entry, loads or refreshes the product tree, and refills the partner list.
void TSingleEntryFrmBase::FormShow()
{
    CommonInfo* ci = GetCommonInfo();
    const bool cost = ci->HasRight(kCostRight);
    Label8->setVisible(cost);
    Edit2->setVisible(cost);
    if (Operators()->count() == 0)
        FillSysUserCombo(Operators(), ci->GetInfoList<SysUserInfo>(), false, LoggedInUserId());
    if (m_texts.sale) {
        if (ComboBox2->count() == 0)
            FillCodeCombo(ComboBox2, ci->GetCodeList(kClientSourceCodes), false);
        if (Edit10) {
            Edit10->setVisible(ci->HasRight(kProfitRight));
            Label10->setVisible(ci->HasRight(kProfitRight));
        }
        DateTimePicker1->setDate(QDate::currentDate());
    }

    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->clear();
    // The extra cost is reset to "0" rather than emptied.
    Extra()->setText(QStringLiteral("0"));
    Memo1->clear();
    // The amounts of the empty entry, whichever texts the clearing changed.
    RecomputeTotal();
    m_saved = false;

    // On the first show the tree is built and the selected product loaded. On later shows the
    // product is reloaded only when Refresh returns true; otherwise only the stock of the current
    // choice is re-read.
    if (!PdtTreeFrm->Tree) {
        PdtTreeFrm->Init(true);
        ProductChanged();
    } else if (PdtTreeFrm->Refresh()) {
        ProductChanged();
    } else {
        ShowStock();
    }
    m_saved = false;
    if (m_texts.sale)
        FillClients();
    else
        FillSuppliers();
}

void TSingleEntryFrmBase::FillClients()
{
    ComboBox3->clear();
    AddClientsToComboBox(ComboBox3, GetCommonInfo()->GetInfoList<ClientInfo>());
    // Selects the first entry, or none when the list is empty. EditClients calls this after the
    // editor closes so that new clients appear.
    ComboBox3->setCurrentIndex(ComboBox3->count() > 0 ? 0 : -1);
}

void TSingleEntryFrmBase::FillSuppliers()
{
    ComboBox1->clear();
    AddSuppliersToComboBox(ComboBox1, GetCommonInfo()->GetInfoList<SupplierInfo>());
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
}

void TSingleEntryFrmBase::ProductChanged()
{
    const PdtDefineInfo* node = PdtTreeFrm->GetSelectedPdt();
    QryFrm->SetProduct(node, false);
    ShowStock();
    ClearAmounts(true);
}

void TSingleEntryFrmBase::StyleChanged()
{
    ShowStock();
    ClearAmounts(false);
}

// Clears quantity, total, owing, paid and memo and sets the extra cost to "0". The price is
// cleared only when the product changed. It then recomputes so the total and profit fields match
// the empty entry.
void TSingleEntryFrmBase::ClearAmounts(bool price)
{
    if (price)
        Edit3->clear();
    for (QLineEdit* e : {Edit4, Edit5, Edit6, Edit7})
        e->clear();
    Memo1->clear();
    Extra()->setText(QStringLiteral("0"));
    RecomputeTotal();
    m_saved = false;
}

void TSingleEntryFrmBase::ShowStock()
{
    double count = 0;
    double cost = 0;
    const QString code = QryFrm->SelectedPdtCode();
    // With no product code, count and cost stay 0 and no query is made.
    if (!code.isEmpty())
        m_dao->GetPdtCountAndCost(code, QryFrm->GetStyleString(), -1, count, cost);
    Edit1->setText(FormatNumberBlankZero(count));
    Edit2->setText(FormatNumberBlankZero(cost));
}

void TSingleEntryFrmBase::RecomputeTotal()
{
    // In doubles: a 4-byte float made 10 x 123456.78 a total of 1234567.75.
    const double q = TextToNumber(Edit4->text());
    const double p = TextToNumber(Edit3->text());
    const double e = TextToNumber(Extra()->text());
    // extraAdds is cleared by the purchase-return and sale texts, where the extra cost is
    // subtracted. For example, quantity 3, price 10 and extra 2 give 32 when the extra cost is
    // added and 28 when it is subtracted.
    const double total = m_texts.extraAdds ? q * p + e : q * p - e;
    Edit5->setText(FormatNumberBlankZero(total));
    // Unit profit against the cost as shown (the extra cost does not enter it); none
    // before a price is typed.
    if (Edit10)
        Edit10->setText(Edit3->text().trimmed().isEmpty() ? QString()
                                                           : FormatNumberBlankZero(p - TextToNumber(Edit2->text())));
    // A fresh total assumes full payment. With a total of 32, paid becomes 32 and owing 0 until
    // the user edits the paid amount.
    Edit7->setText(FormatNumberBlankZero(total)); // recomputes the owing amount
    Edit6->setText(FormatNumberBlankZero(0));
    m_saved = false;
}

// Owing is the total minus the paid amount: a total of 32 with 20 paid gives 12, and paying more
// than the total gives a negative value.
void TSingleEntryFrmBase::RecomputeOwing()
{
    const double owing = TextToNumber(Edit5->text()) - TextToNumber(Edit7->text());
    Edit6->setText(FormatNumberBlankZero(owing));
    m_saved = false;
}

// Strict parse used by Save: the trimmed text must be a complete valid double, unlike the lenient
// TextToNumber behind the live totals. On failure it warns with the field name, focuses the edit
// and leaves out at 0.
bool TSingleEntryFrmBase::Number(QLineEdit* edit, const QString& field, double& out)
{
    bool ok = false;
    out = edit->text().trimmed().toDouble(&ok);
    if (!ok) {
        Msg().Warning(this, QStringLiteral("%1不是有效的数字!").arg(field));
        edit->setFocus();
    }
    return ok;
}

// Checks run in a fixed order and stop at the first failure: already saved, empty price, empty
// quantity, empty paid amount, the partner checks, a product rather than a category, a valid
// style, then strict number parsing. Only then is Book called. If Book throws, the error is shown
// and the entry is not marked saved.
void TSingleEntryFrmBase::Save()
{
    if (m_saved) {
        Msg().Information(this, QStringLiteral("信息已保存!"));
        return;
    }
    if (Edit3->text().trimmed().isEmpty()) {
        Msg().Warning(this, m_texts.priceEmpty);
        return;
    }
    if (Edit4->text().trimmed().isEmpty()) {
        Msg().Warning(this, m_texts.countEmpty);
        return;
    }
    if (Edit7->text().trimmed().isEmpty()) {
        Msg().Warning(this, m_texts.paidEmpty);
        return;
    }
    if (m_texts.sale) {
        if (!ClientChecks())
            return;
    } else if (ComboBox1->currentIndex() < 0 || GetComboId(ComboBox1) < 0) {
        Msg().Warning(this, QStringLiteral("供应商不能为空!"));
        return;
    }
    // Node() is empty when nothing is picked, and a SortFlg node is a category, which cannot be
    // booked.
    const std::optional<PdtDefineInfo>& node = QryFrm->Node();
    if (!node || node->SortFlg) {
        Msg().Warning(this, QStringLiteral("不能对商品类别进行操作!"));
        return;
    }
    if (const QString problem = QryFrm->StyleChoiceProblem(); !problem.isEmpty()) {
        Msg().Warning(this, problem);
        return;
    }
    EntryValues v;
    // chopped(1) drops the label's trailing colon, so "销售数量：" appears as "销售数量" in the message.
    if (!Number(Edit4, m_texts.countLabel.chopped(1), v.q) || !Number(Edit3, m_texts.priceLabel.chopped(1), v.p))
        return;
    if (m_texts.sale) { // extra cost and amount are read leniently on the sale side
        v.e = TextToNumber(Extra()->text());
        v.a = TextToNumber(Edit7->text());
        // A plain client books with partner -1; only a VIP choice passes its client id.
        v.partnerId = RadioButton2->isChecked() ? int(GetComboId(ComboBox3)) : -1;
        v.sourceId = int(GetComboId(ComboBox2));
    } else {
        if (!Number(Extra(), QStringLiteral("额外费用"), v.e) || !Number(Edit7, m_texts.paidLabel.chopped(1), v.a))
            return;
        v.partnerId = int(GetComboId(ComboBox1));
    }
    // Falls back to the logged-in user when the operator box has no current item.
    v.operatorId = Operators()->currentIndex() >= 0 ? int(GetComboId(Operators())) : LoggedInUserId();
    v.code = node->PdtCode;
    v.style = QryFrm->GetStyleString();
    v.styleName = QryFrm->GetStyleStringName();
    // The busy and storage handlers come before the general DbError handler, so only the remaining
    // database errors are reported as missing write permission.
    try {
        Book(v);
    } catch (const StockError& err) {
        Msg().Warning(this, err.Message());
        return;
    } catch (const DbBusyError& err) { // another workstation's lock: no matter of rights
        Msg().Error(this, QStringLiteral("保存失败: ") + err.Message());
        return;
    } catch (const DbStorageError& err) { // the disk, the file's size or its mode
        Msg().Error(this, QStringLiteral("保存失败: ") + err.Message());
        return;
    } catch (const DbError& err) {
        Msg().Error(this, kWriteDenied + QLatin1Char('\n') + err.Message());
        return;
    }
    m_saved = true;
    // Stock is re-read so the stock and cost fields show the booked result, and m_saved then
    // blocks a repeat booking until an amount or the memo changes.
    ShowStock();
    m_saved = true;
    Msg().Information(this, m_texts.successText);
}

// Sale-side checks. A VIP choice needs a real client id. A plain client may not leave anything
// owing: the owing text must be empty or exactly "0". A customer source must also be chosen.
bool TSingleEntryFrmBase::ClientChecks()
{
    if (RadioButton2->isChecked() && (ComboBox3->currentIndex() < 0 || GetComboId(ComboBox3) < 0)) {
        Msg().Warning(this, QStringLiteral("VIP客户不能为空,请先添加! 若无账务往来,客户类型可以选择为普通用户!"));
        return false;
    }
    const QString owing = Edit6->text().trimmed();
    if (RadioButton1->isChecked() && !owing.isEmpty() && owing != QLatin1String("0")) {
        Msg().Warning(this, m_texts.owingRefused);
        return false;
    }
    if (ComboBox2->currentIndex() < 0 || GetComboId(ComboBox2) < 0) {
        Msg().Warning(this, QStringLiteral("顾客来源不能为空,请先添加顾客来源!"));
        return false;
    }
    return true;
}

// Needs right 21. It opens the client editor with ShowForSelect(false), then rebuilds the VIP
// combo to pick up any changes.
void TSingleEntryFrmBase::EditClients()
{
    if (!GetCommonInfo()->HasRight(kClientListRight)) {
        Msg().Warning(this, QStringLiteral("您所在的用户组没有权限访问该模块!"));
        return;
    }
    Sub<TClientEditFrm>(QStringLiteral("TClientEditFrm"))->ShowForSelect(false);
    FillClients();
}

// Needs right 23. It runs the supplier editor through RunModal, so the supplier combo is refilled
// only after the editor closes.
void TSingleEntryFrmBase::EditSuppliers()
{
    if (!GetCommonInfo()->HasRight(kSupplierListRight)) {
        Msg().Warning(this, QStringLiteral("您所在的用户组没有权限访问该模块!"));
        return;
    }
    RunModal(Sub<TSupplierEditFrm>(QStringLiteral("TSupplierEditFrm")));
    FillSuppliers();
}

// ---------------------------------------------------------------------------------------

namespace {

// Purchase texts. Unlike the purchase-return and sale texts, these do not clear extraAdds.
EntryTexts BuyTexts()
{
    EntryTexts t;
    t.caption = QStringLiteral("采购数据录入");
    t.objectName = QStringLiteral("PdtBuyFrm");
    t.section = QStringLiteral("采购信息");
    t.countLabel = QStringLiteral("采购数量：");
    t.priceLabel = QStringLiteral("采购价格：");
    t.totalLabel = QStringLiteral("总采购额:");
    t.paidLabel = QStringLiteral("实付:");
    t.owingLabel = QStringLiteral("应付:");
    t.hint1 = QStringLiteral("额外费用为我方承担的运费部分和其他非采购费用总和。");
    t.hint2 = QStringLiteral("总采购额 = 采购数量 x 采购价格 + 额外费用。");
    t.hint3 = QStringLiteral("应付 = 总采购额 - 实付。");
    t.priceEmpty = QStringLiteral("采购价格不能为空!");
    t.countEmpty = QStringLiteral("采购数量不能为空!");
    t.paidEmpty = QStringLiteral("实付不能为空!");
    t.successText = QStringLiteral("保存成功！");
    return t;
}

// The purchase return subtracts the extra cost, as its second hint states. Being a return, its
// form gets no supplier-edit button.
EntryTexts BuyReturnTexts()
{
    EntryTexts t;
    t.caption = QStringLiteral("采购退货数据录入");
    t.objectName = QStringLiteral("PdtBuyReturnFrm");
    t.section = QStringLiteral("采购退货信息");
    t.countLabel = QStringLiteral("退货数量：");
    t.priceLabel = QStringLiteral("退货价格：");
    t.totalLabel = QStringLiteral("总退货金额:");
    t.paidLabel = QStringLiteral("实收:");
    t.owingLabel = QStringLiteral("应收:");
    t.hint1 = QStringLiteral("额外费用为我方承担的运费部分和其他非采购退货费用总和。");
    t.hint2 = QStringLiteral("总退货金额 = 退货数量 x 退货价格 - 额外费用。");
    t.hint3 = QStringLiteral("应收 = 总退货金额 - 实收。");
    t.priceEmpty = QStringLiteral("退货价格不能为空!");
    t.countEmpty = QStringLiteral("退货数量不能为空!");
    t.paidEmpty = QStringLiteral("实收不能为空!");
    t.successText = QStringLiteral("采购退货成功！");
    t.returns = true;
    t.extraAdds = false;
    return t;
}

// Shared sale-side settings: the sale flag that switches the form to client widgets, the object
// names of the extra-cost edit and the stock and cost labels, and the salesperson and sale-date
// labels.
EntryTexts SaleSide(EntryTexts t)
{
    t.sale = true;
    t.extraName = QStringLiteral("Edit12");
    t.stockLabelName = QStringLiteral("Label1");
    t.costLabelName = QStringLiteral("Label7");
    t.operatorLabel = QStringLiteral("销售员:");
    t.dateLabel = QStringLiteral("销售日期:");
    return t;
}

EntryTexts SellTexts()
{
    EntryTexts t;
    t.caption = QStringLiteral("销售数据录入");
    t.objectName = QStringLiteral("PdtSellFrm");
    t.section = QStringLiteral("销售信息");
    t.countLabel = QStringLiteral("销售数量：");
    t.priceLabel = QStringLiteral("销售价格：");
    t.totalLabel = QStringLiteral("销售收入:");
    t.paidLabel = QStringLiteral("实收:");
    t.owingLabel = QStringLiteral("应收:");
    t.hint1 = QStringLiteral("额外费用为我方承担的运费部分和其他非销售费用总和。");
    t.hint2 = QStringLiteral("销售收入= 销售数量 x 销售价格 - 额外费用。");
    t.hint3 = QStringLiteral("应收 = 销售收入 - 实收。");
    t.priceEmpty = QStringLiteral("销售价格不能为空!");
    t.countEmpty = QStringLiteral("销售数量不能为空!");
    t.paidEmpty = QStringLiteral("实收不能为空!");
    t.successText = QStringLiteral("保存成功！");
    // owingRefused is the warning ClientChecks shows when a plain client would leave an amount
    // owing.
    t.owingRefused = QStringLiteral("应收金额不为0,此客户有账务往来,请把客户类型更改为vip用户,若用户不在列表中，请先添加用户!");
    t.extraAdds = false;
    return SaleSide(t);
}

// The sale return does not clear extraAdds, matching its hint where the extra cost is added. Being
// a return, its form has no client-edit button and no unit-profit row.
EntryTexts SellReturnTexts()
{
    EntryTexts t;
    t.caption = QStringLiteral("顾客退货数据录入");
    t.objectName = QStringLiteral("PdtSellReturnFrm");
    t.section = QStringLiteral("销售退货信息");
    t.countLabel = QStringLiteral("退货数量：");
    t.priceLabel = QStringLiteral("退货价格：");
    t.totalLabel = QStringLiteral("总退货金额:");
    t.paidLabel = QStringLiteral("实付:");
    t.owingLabel = QStringLiteral("应付:");
    t.hint1 = QStringLiteral("额外费用为我方承担的运费部分和其他非销售退货费用总和。");
    t.hint2 = QStringLiteral("总退货金额 = 退货数量 x 退货价格 + 额外费用。");
    t.hint3 = QStringLiteral("应付 = 总退货金额 - 实付。");
    t.priceEmpty = QStringLiteral("退货价格不能为空!");
    t.countEmpty = QStringLiteral("退货数量不能为空!");
    t.paidEmpty = QStringLiteral("实付不能为空!");
    t.successText = QStringLiteral("顾客退货成功！");
    t.owingRefused = QStringLiteral("应付金额不为0,此客户有账务往来,请把客户类型更改为vip用户,若用户不在列表中，请先添加用户!");
    t.returns = true;
    return SaleSide(t);
}

} // namespace

TPdtBuyFrm::TPdtBuyFrm(QWidget* parent) : TSingleEntryFrmBase(BuyTexts(), parent) {}

// Each Book passes the checked values to the matching PdtStockDao call together with the picked
// date and the memo. The purchase and sale calls also take the style name; the two returns do not.
void TPdtBuyFrm::Book(const EntryValues& v)
{
    Dao().PdtBuyIn(v.code, v.style, v.q, v.p, v.e, v.a, v.styleName, v.partnerId, v.operatorId,
                   DateTimePicker1->date(), Memo1->toPlainText());
}

TPdtBuyReturnFrm::TPdtBuyReturnFrm(QWidget* parent) : TSingleEntryFrmBase(BuyReturnTexts(), parent) {}

void TPdtBuyReturnFrm::Book(const EntryValues& v)
{
    Dao().PdtBuyReturn(v.code, v.style, v.q, v.p, v.e, v.a, v.partnerId, v.operatorId, DateTimePicker1->date(),
                       Memo1->toPlainText());
}

TPdtSellFrm::TPdtSellFrm(QWidget* parent) : TSingleEntryFrmBase(SellTexts(), parent) {}

void TPdtSellFrm::Book(const EntryValues& v)
{
    // The sale call also takes the customer source and the client id, which is -1 for a plain
    // client.
    Dao().PdtSellOut(v.code, v.style, v.q, v.p, v.e, v.a, v.styleName, v.operatorId, DateTimePicker1->date(),
                     v.sourceId, v.partnerId, Memo1->toPlainText());
}

TPdtSellReturnFrm::TPdtSellReturnFrm(QWidget* parent) : TSingleEntryFrmBase(SellReturnTexts(), parent) {}

void TPdtSellReturnFrm::Book(const EntryValues& v)
{
    Dao().PdtSellReturn(v.code, v.style, v.q, v.p, v.e, v.a, v.operatorId, DateTimePicker1->date(), v.sourceId,
                        v.partnerId, Memo1->toPlainText());
}
