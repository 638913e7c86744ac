#include "sales/ui/SingleEntryFrm.h"

#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/QryFrm.h"
#include "core/ui/kit/Theme.h"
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
#include <QVBoxLayout>

namespace {

constexpr int kCostRight = 32;
constexpr int kSupplierListRight = 23;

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

int LoggedInUserId()
{
    const LoginInfo* login = GetCommonInfo()->GetLoginInfo();
    return login ? login->UserId : -1;
}

} // namespace

TBuyEntryFrmBase::TBuyEntryFrmBase(const BuyEntryTexts& texts, QWidget* parent)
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
    Edit1 = AddEdit(stock, QStringLiteral("Edit1"), QStringLiteral("单前库存："));
    Edit2 = AddEdit(nullptr, QStringLiteral("Edit2"), QString());
    Label8 = new QLabel(QStringLiteral("当前成本："), content);
    Label8->setObjectName(QStringLiteral("Label8"));
    stock->addRow(Label8, Edit2);

    v->addWidget(SectionTitle(content, QStringLiteral("Panel9"), texts.section));
    auto* entry = new QFormLayout;
    v->addLayout(entry);
    Edit4 = AddEdit(entry, QStringLiteral("Edit4"), texts.countLabel, KeyFilterKind::Decimal);
    Edit3 = AddEdit(entry, QStringLiteral("Edit3"), texts.priceLabel, KeyFilterKind::Decimal);
    Edit11 = AddEdit(entry, QStringLiteral("Edit11"), QStringLiteral("额外费用:"), KeyFilterKind::Decimal);
    Edit5 = AddEdit(entry, QStringLiteral("Edit5"), texts.totalLabel);
    Edit7 = AddEdit(entry, QStringLiteral("Edit7"), texts.paidLabel, KeyFilterKind::Decimal);
    Edit6 = AddEdit(entry, QStringLiteral("Edit6"), texts.owingLabel);
    Memo1 = AddMemo(entry, QStringLiteral("Memo1"), QStringLiteral("备注："));
    for (QLineEdit* e : {Edit1, Edit2, Edit5, Edit6}) {
        e->setReadOnly(true);
        Theme::SetReadOnlyLook(e);
    }

    v->addWidget(SectionTitle(content, QStringLiteral("Panel10"), QStringLiteral("客户信息")));
    auto* partner = new QFormLayout;
    v->addLayout(partner);
    ComboBox1 = AddCombo(partner, QStringLiteral("ComboBox1"), QStringLiteral("供应商:"));
    if (!texts.returns) {
        auto* row = AddButtonRow(v);
        Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("供应商不在列表中?点此编辑"),
                            [this] { EditSuppliers(); }, 220);
    }

    v->addWidget(SectionTitle(content, QStringLiteral("Panel11"), QStringLiteral("操作员")));
    auto* op = new QFormLayout;
    v->addLayout(op);
    ComboBox2 = AddCombo(op, QStringLiteral("ComboBox2"), QStringLiteral("采购员:"));
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), content);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    op->addRow(QStringLiteral("采购日期:"), DateTimePicker1);

    auto* buttons = AddButtonRow(v);
    Button1 = AddButton(buttons, QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Save(); });
    SetDefaultButton(Button1);

    PdtTreeFrm = new TPdtTreeFrm(this);
    QryFrm = new TQryFrm(this);
    QryFrm->setObjectName(QStringLiteral("QryFrm"));
    ArrangeEntry(PdtTreeFrm, QryFrm, hints, content, [this](QObject*) { Guard([this] { StyleChanged(); }); });
    connect(PdtTreeFrm, &TPdtTreeFrm::NodeSelected, this, Guarded(this, [this] { ProductChanged(); }));

    connect(Edit3, &QLineEdit::textChanged, this, Guarded(this, [this] { RecomputeTotal(); }));
    connect(Edit4, &QLineEdit::textChanged, this, Guarded(this, [this] { RecomputeTotal(); }));
    connect(Edit11, &QLineEdit::textChanged, this, Guarded(this, [this] { RecomputeTotal(); }));
    connect(Edit7, &QLineEdit::textChanged, this, Guarded(this, [this] { RecomputeOwing(); }));
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { m_saved = false; });
}

TBuyEntryFrmBase::~TBuyEntryFrmBase()
{
    // The tree announces its last selection while it is taken down: nothing here listens
    // any more.
    disconnect(PdtTreeFrm, nullptr, this, nullptr);
}

void TBuyEntryFrmBase::FormShow()
{
    CommonInfo* ci = GetCommonInfo();
    const bool cost = ci->HasRight(kCostRight);
    Label8->setVisible(cost);
    Edit2->setVisible(cost);
    if (ComboBox2->count() == 0)
        FillSysUserCombo(ComboBox2, ci->GetInfoList<SysUserInfo>(), false, LoggedInUserId());

    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->clear();
    Edit11->setText(QStringLiteral("0"));
    Memo1->clear();
    m_saved = false;

    if (!PdtTreeFrm->Tree) {
        PdtTreeFrm->Init(true);
        ProductChanged();
    } else if (PdtTreeFrm->Refresh()) {
        ProductChanged();
    } else {
        ShowStock();
    }
    m_saved = false;
    FillSuppliers();
}

void TBuyEntryFrmBase::FillSuppliers()
{
    ComboBox1->clear();
    AddSuppliersToComboBox(ComboBox1, GetCommonInfo()->GetInfoList<SupplierInfo>());
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
}

void TBuyEntryFrmBase::ProductChanged()
{
    const PdtDefineInfo* node = PdtTreeFrm->GetSelectedPdt();
    QryFrm->SetProduct(node, false);
    ShowStock();
    ClearAmounts(true);
}

void TBuyEntryFrmBase::StyleChanged()
{
    ShowStock();
    ClearAmounts(false);
}

void TBuyEntryFrmBase::ClearAmounts(bool price)
{
    if (price)
        Edit3->clear();
    for (QLineEdit* e : {Edit4, Edit5, Edit6, Edit7})
        e->clear();
    Memo1->clear();
    Edit11->setText(QStringLiteral("0"));
    RecomputeTotal();
    m_saved = false;
}

void TBuyEntryFrmBase::ShowStock()
{
    double count = 0;
    double cost = 0;
    const QString code = QryFrm->SelectedPdtCode();
    if (!code.isEmpty())
        m_dao->GetPdtCountAndCost(code, QryFrm->GetStyleString(), -1, count, cost);
    Edit1->setText(FormatNumberBlankZero(count));
    Edit2->setText(FormatNumberBlankZero(cost));
}

void TBuyEntryFrmBase::RecomputeTotal()
{
    const float q = float(TextToNumber(Edit4->text()));
    const float p = float(TextToNumber(Edit3->text()));
    const float e = float(TextToNumber(Edit11->text()));
    const float total = m_texts.returns ? q * p - e : q * p + e;
    Edit5->setText(FormatNumberBlankZero(total));
    Edit7->setText(FormatNumberBlankZero(total)); // recomputes the owing amount
    Edit6->setText(FormatNumberBlankZero(0));
    m_saved = false;
}

void TBuyEntryFrmBase::RecomputeOwing()
{
    const float owing = float(TextToNumber(Edit5->text())) - float(TextToNumber(Edit7->text()));
    Edit6->setText(FormatNumberBlankZero(owing));
    m_saved = false;
}

bool TBuyEntryFrmBase::Number(QLineEdit* edit, const QString& field, double& out)
{
    bool ok = false;
    out = edit->text().trimmed().toDouble(&ok);
    if (!ok) {
        Msg().Warning(this, QStringLiteral("%1不是有效的数字!").arg(field));
        edit->setFocus();
    }
    return ok;
}

void TBuyEntryFrmBase::Save()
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
    if (ComboBox1->currentIndex() < 0 || GetComboId(ComboBox1) < 0) {
        Msg().Warning(this, QStringLiteral("供应商不能为空!"));
        return;
    }
    const std::optional<PdtDefineInfo>& node = QryFrm->Node();
    if (!node || node->SortFlg) {
        Msg().Warning(this, QStringLiteral("不能对商品类别进行操作!"));
        return;
    }
    double q = 0, p = 0, e = 0, a = 0;
    if (!Number(Edit4, m_texts.countLabel.chopped(1), q) || !Number(Edit3, m_texts.priceLabel.chopped(1), p) ||
        !Number(Edit11, QStringLiteral("额外费用"), e) || !Number(Edit7, m_texts.paidLabel.chopped(1), a))
        return;
    const int supplierId = int(GetComboId(ComboBox1));
    const int operatorId = ComboBox2->currentIndex() >= 0 ? int(GetComboId(ComboBox2)) : LoggedInUserId();
    try {
        Book(node->PdtCode, QryFrm->GetStyleString(), QryFrm->GetStyleStringName(), q, p, e, a, supplierId,
             operatorId);
    } catch (const StockError& err) {
        Msg().Warning(this, err.Message());
        return;
    } catch (const DbError& err) {
        Msg().Error(this, kWriteDenied + QLatin1Char('\n') + err.Message());
        return;
    }
    m_saved = true;
    ShowStock();
    m_saved = true;
    Msg().Information(this, m_texts.successText);
}

void TBuyEntryFrmBase::EditSuppliers()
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

BuyEntryTexts BuyTexts()
{
    BuyEntryTexts t;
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

BuyEntryTexts BuyReturnTexts()
{
    BuyEntryTexts t;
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
    return t;
}

} // namespace

TPdtBuyFrm::TPdtBuyFrm(QWidget* parent) : TBuyEntryFrmBase(BuyTexts(), parent) {}

void TPdtBuyFrm::Book(const QString& code, const QString& style, const QString& styleName, double q, double p,
                      double e, double a, int supplierId, int operatorId)
{
    Dao().PdtBuyIn(code, style, q, p, e, a, styleName, supplierId, operatorId, DateTimePicker1->date(),
                   Memo1->toPlainText());
}

TPdtBuyReturnFrm::TPdtBuyReturnFrm(QWidget* parent) : TBuyEntryFrmBase(BuyReturnTexts(), parent) {}

void TPdtBuyReturnFrm::Book(const QString& code, const QString& style, const QString&, double q, double p, double e,
                            double a, int supplierId, int operatorId)
{
    Dao().PdtBuyReturn(code, style, q, p, e, a, supplierId, operatorId, DateTimePicker1->date(),
                       Memo1->toPlainText());
}
