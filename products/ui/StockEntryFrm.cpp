/*
 * Builds and runs one stock movement entry window whose texts, class name and editable fields all
 * depend on the Kind passed to the constructor. The product tree selects a product, the query
 * frame supplies its style string, and together with the source warehouse combo they key a
 * PdtStockDao lookup that fills the current count and cost. The user types a count (and, for
 * Import only, a unit cost), and the total is recomputed on each edit. SaveEntry checks the inputs
 * in a fixed order before Book makes one PdtStockDao call. m_saved is cleared by edits and by
 * product or style changes and is set after a successful save, so the same entry is not booked
 * twice.
 */
#include "products/ui/StockEntryFrm.h"

#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/Utils.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/QryFrm.h"
#include "partners/WarehouseDao.h"
#include "products/PdtStockDao.h"
#include "products/ui/PdtTreeFrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Per-kind texts held as UTF-8 literals; each is turned into a QString by U before display. hint
// may be the empty string, and then the constructor adds no hint label.
struct EntryTexts {
    const char* caption;
    const char* heading; // of the movement's own fields
    const char* warehouse;
    const char* count;
    const char* cost;
    const char* total;
    const char* date;
    const char* empty;
    const char* success;
    const char* hint;
};

// Returns a reference to a function-local static, so the texts outlive every caller and may be
// held as a reference. Transfer, and any kind not listed, fall to the default branch and get the
// transfer table.
const EntryTexts& TextsOf(StockEntryFrm::Kind kind)
{
    static const EntryTexts loss{"库存损耗", "库存损耗信息", "报损仓库：", "损耗数量：", "损耗单件成本：", "损耗总成本:", "损耗日期:",
                                 "损耗数量和成本不能为空!", "保存成功!",
                                 "提示1：库存损耗为因为自然条件或其他不可抗拒原因造成商品的损失。\n"
                                 "提示2：损耗操作之后总资产减少量为损耗总成本。库存量减少损量耗数量。"};
    static const EntryTexts import{"库存转入", "库存转入信息", "转入仓库：", "转入数量：", "单件成本：", "转入总成本:", "转入日期:",
                                   "转入数量和成本不能为空!", "转入成功!",
                                   "提示：库存转入为非销售性质商品增加。一般用于系统初次使用时初始化库存。"
                                   "库存转入将直接导致总资产的增加。"};
    static const EntryTexts exp{"库存转出", "库存转出信息", "转出仓库：", "转出数量：", "单件成本：", "转出总成本:", "转出日期:",
                                "转出数量和成本不能为空!", "转出成功!",
                                "提示：库存转出为非销售性质商品转出。一般用于与合作方或我方名下不同系统之间的库存转移。"
                                "库存转出将直接导致总资产的减少。"};
    // The transfer table has an empty hint, so the constructor's test of the hint's first
    // character skips the hint label for this kind.
    static const EntryTexts transfer{"库存调拨", "库存调拨信息", "转出仓库：", "调拨数量：", "单件成本：", "调拨总成本:", "调拨日期:",
                                     "调拨数量和成本不能为空!", "调拨成功!", ""};
    switch (kind) {
    case StockEntryFrm::Kind::Loss: return loss;
    case StockEntryFrm::Kind::Import: return import;
    case StockEntryFrm::Kind::Export: return exp;
    default: return transfer;
    }
}

QString U(const char* s) { return QString::fromUtf8(s); }

// The object name given to FrmBase. Its default branch matches the one in TextsOf, so an unlisted
// kind gets transfer's name and texts together.
QString ClassOf(StockEntryFrm::Kind kind)
{
    switch (kind) {
    case StockEntryFrm::Kind::Loss: return QStringLiteral("PdtLossFrm");
    case StockEntryFrm::Kind::Import: return QStringLiteral("PdtImportFrm");
    case StockEntryFrm::Kind::Export: return QStringLiteral("PdtExportFrm");
    default: return QStringLiteral("PdtTransferFrm");
    }
}

bool ReadNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

// Passed to Guard as the text shown when Book fails with an exception that SaveEntry's lambda does
// not catch.
const QString kWriteFailed =
    QStringLiteral("您没有对数据库进行写的权限,所以不能保存修改信息!如果希望获得该权限,请联系管理员!");

} // namespace

// The texts are fetched once in the initializer list for the caption given to FrmBase, then again
// as t for the labels built below.
StockEntryFrm::StockEntryFrm(Kind kind, QWidget* parent)
    : FrmBase(ClassOf(kind), U(TextsOf(kind).caption), parent), m_kind(kind)
{
    const EntryTexts& t = TextsOf(kind);
    AddHeader(QStringLiteral("Panel4"));
    AddToolPicture(QStringLiteral("Image3"), QStringLiteral("save"), QStringLiteral("保存"), [this] { SaveEntry(); });
    AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { close(); });

    QLabel* hint = nullptr;
    // With no hint text, hint stays null and ArrangeEntry receives null in its place.
    if (*t.hint) {
        hint = new QLabel(U(t.hint), this);
        hint->setObjectName(QStringLiteral("HintPanel"));
        hint->setWordWrap(true);
    }

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("EntryPanel"));
    content->setFixedWidth(560);
    auto* grid = new QGridLayout(content);
    int row = 0;
    // These helpers capture grid and content by reference and are used only while the constructor
    // runs.
    auto label = [&](const QString& text, int r, int c) {
        auto* l = new QLabel(text, content);
        grid->addWidget(l, r, c);
        return l;
    };
    auto edit = [&](const QString& name, bool readOnly) {
        auto* e = new QLineEdit(content);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        return e;
    };
    auto combo = [&](const QString& name) {
        auto* c = new QComboBox(content);
        c->setObjectName(name);
        c->setEditable(false);
        return c;
    };
    grid->addWidget(new QLabel(QStringLiteral("库存信息"), content), row++, 0, 1, 4);
    label(U(t.warehouse), row, 0);
    ComboBox2 = combo(QStringLiteral("ComboBox2"));
    grid->addWidget(ComboBox2, row, 1);
    // Only Transfer creates ComboBox3. For the other kinds it stays null, and FormShow and
    // SaveEntry test for that before using it.
    if (kind == Kind::Transfer) {
        label(QStringLiteral("转入仓库："), row, 2);
        ComboBox3 = combo(QStringLiteral("ComboBox3"));
        grid->addWidget(ComboBox3, row, 3);
    }
    ++row;
    label(QStringLiteral("单前库存："), row, 0);
    Edit1 = edit(QStringLiteral("Edit1"), true);
    grid->addWidget(Edit1, row, 1);
    QLabel* l8 = label(QStringLiteral("当前成本："), row, 2);
    Edit2 = edit(QStringLiteral("Edit2"), true);
    grid->addWidget(Edit2, row++, 3);
    auto* heading = new QLabel(U(t.heading), content);
    heading->setObjectName(QStringLiteral("EntryHeading"));
    grid->addWidget(heading, row++, 0, 1, 4);
    m_countLabel = label(U(t.count), row, 0);
    Edit3 = edit(QStringLiteral("Edit3"), false);
    // The decimal key filter limits what can be typed, but SaveEntry still parses the text with
    // ReadNumber before booking.
    InstallKeyFilter(Edit3, KeyFilterKind::Decimal);
    grid->addWidget(Edit3, row, 1);
    m_costLabel = label(U(t.cost), row, 2);
    // The unit cost is typed only for Import. For the other kinds it is read-only, and
    // ShowStockInfo fills it with the current cost.
    Edit4 = edit(QStringLiteral("Edit4"), kind != Kind::Import);
    if (kind == Kind::Import)
        InstallKeyFilter(Edit4, KeyFilterKind::Decimal);
    grid->addWidget(Edit4, row++, 3);
    QLabel* l19 = label(U(t.total), row, 0);
    Edit11 = edit(QStringLiteral("Edit11"), true);
    grid->addWidget(Edit11, row, 1);
    label(U(t.date), row, 2);
    DateTimePicker1 = new QDateEdit(content);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    grid->addWidget(DateTimePicker1, row++, 3);
    label(QStringLiteral("备注："), row, 0);
    Memo1 = new QPlainTextEdit(content);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true); // Tab moves on, as in every field of the window
    Memo1->setFixedHeight(60);
    grid->addWidget(Memo1, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("操作员"), content), row++, 0, 1, 4);
    label(QStringLiteral("操作员:"), row, 0);
    ComboBox1 = combo(QStringLiteral("ComboBox1"));
    grid->addWidget(ComboBox1, row++, 1);
    auto* buttons = new QHBoxLayout;
    grid->addLayout(buttons, row++, 0, 1, 4);
    Button1 = AddButton(buttons, QStringLiteral("Button1"), QStringLiteral("确定"), [this] { SaveEntry(); });
    // These six widgets are the cost labels and fields, which FormShow shows or hides together
    // according to kCostRight.
    CostWidgets = {l8, Edit2, m_costLabel, Edit4, l19, Edit11};

    PdtTreeFrm = new TPdtTreeFrm(this);
    PdtTreeFrm->setFixedWidth(250);
    PdtTreeFrm->Init(true);
    QryFrm = new TQryFrm(this);
    ArrangeEntry(PdtTreeFrm, QryFrm, hint, content, [this](QObject*) { StyleChange(); });
    connect(PdtTreeFrm, &TPdtTreeFrm::NodeSelected, this, Guarded(this, [this] { PdtTreeChange(); }));
    connect(ComboBox2, &QComboBox::activated, this, Guarded(this, [this] { ComboBox2Select(); }));
    // A count edit updates the total and clears m_saved, so a changed count can be saved again.
    connect(Edit3, &QLineEdit::textChanged, this, [this] {
        UpdateTotal();
        m_saved = false;
    });
    // Only Import has an editable cost. For the other kinds Edit4 is set in code, and
    // ShowStockInfo calls UpdateTotal itself.
    if (kind == Kind::Import)
        connect(Edit4, &QLineEdit::textChanged, this, [this] { UpdateTotal(); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { m_saved = false; });
}

void StockEntryFrm::FormShow()
{
    // A user without the cost right sees none of the cost widgets. The values are still loaded
    // into them.
    const bool cost = GetCommonInfo()->HasRight(kCostRight);
    for (QWidget* w : CostWidgets)
        w->setVisible(cost);
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit11})
        e->clear();
    Memo1->clear();
    DateTimePicker1->setDate(QDate::currentDate());
    CommonInfo* ci = GetCommonInfo();
    // Preselects the logged-in user's id as operator, or -1 when there is no login info.
    FillSysUserCombo(ComboBox1, ci->GetInfoList<SysUserInfo>(), false, ci->LoginInfo ? ci->LoginInfo->UserId : -1);
    ComboBox2->clear();
    AddWarehousesToComboBox(ComboBox2, ci->GetInfoList<WarehouseInfo>());
    // Selects the first warehouse before trying the shop default, so with no default, or an id not
    // in the list, the first entry stays selected.
    ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
    if (const std::optional<WarehouseInfo> w = WarehouseDao().GetShopDefaultWarehouse())
        SelectComboId(ComboBox2, w->Id);
    if (ComboBox3) {
        ComboBox3->clear();
        AddWarehousesToComboBox(ComboBox3, ci->GetInfoList<WarehouseInfo>());
        // The destination starts on the same row as the source. A save is then refused until the
        // user picks a different warehouse.
        ComboBox3->setCurrentIndex(ComboBox2->currentIndex());
    }
    PdtTreeFrm->Refresh();
    // Loss and transfers start on the root. The allocation starts on the product and
    // style chosen at its last showing, its stock fields empty until a product, a style
    // value or the source warehouse is picked (a save asks for them until then). The
    // query frame is set here, not left to the tree's selection signal (none comes when
    // the root is already selected).
    if (m_kind != Kind::Transfer) {
        QryFrm->FillCombos();
        // Each link of the chain is checked for null before reading the root's product code.
        if (PdtTreeFrm->Tree && PdtTreeFrm->Tree->RootNode && PdtTreeFrm->Tree->RootNode->Data)
            PdtTreeFrm->SelectByPdtCode(PdtTreeFrm->Tree->RootNode->Data->PdtCode);
        QryFrm->SetProduct(PdtTreeFrm->GetSelectedPdt(), false);
        ShowStockInfo();
    }
    m_saved = false;
    // The user starts by finding a product: the keyboard is in the tree's search box.
    PdtTreeFrm->Edit1->setFocus();
}

// A new product makes the typed count and memo (and an Import cost) meaningless. They are cleared
// after the stock fields are reloaded for the new product.
void StockEntryFrm::PdtTreeChange()
{
    QryFrm->SetProduct(PdtTreeFrm->GetSelectedPdt(), false);
    ShowStockInfo();
    Edit3->clear();
    Memo1->clear();
    if (m_kind == Kind::Import)
        Edit4->clear();
    m_saved = false;
}

// Unlike PdtTreeChange, this leaves a typed Import cost in place. It reloads the stock and clears
// only the count and memo.
void StockEntryFrm::StyleChange()
{
    ShowStockInfo();
    Edit3->clear();
    Memo1->clear();
    m_saved = false;
}

void StockEntryFrm::ComboBox2Select() { ShowStockInfo(); }

// Does nothing when no product is selected, so the previous numbers stay. Otherwise it asks the
// DAO for the count and cost of the product code and style string in the source warehouse. Both
// start at 0.
void StockEntryFrm::ShowStockInfo()
{
    const PdtDefineInfo* node = PdtTreeFrm->GetSelectedPdt();
    if (!node)
        return;
    double count = 0, cost = 0;
    PdtStockDao().GetPdtCountAndCost(node->PdtCode, QryFrm->GetStyleString(), int(GetComboId(ComboBox2)), count, cost);
    Edit1->setText(FormatNumber(count));
    Edit2->setText(FormatNumber(cost));
    if (m_kind != Kind::Import)
        Edit4->setText(FormatNumber(cost));
    // The total follows the unit cost just shown (another warehouse or style has its own).
    UpdateTotal();
}

// The total is the count times the unit cost, for example 3 × 2.5 = 7.5. It is rewritten after
// every count edit and after each stock reload.
void StockEntryFrm::UpdateTotal()
{
    Edit11->setText(FormatNumber(TextToNumber(Edit3->text()) * TextToNumber(Edit4->text())));
}

// Returns false in every case, so callers can write return Refuse(...). focus, when given,
// receives the keyboard after the message.
bool StockEntryFrm::Refuse(const QString& text, QWidget* focus)
{
    Msg().Information(this, text);
    if (focus)
        focus->setFocus();
    return false;
}

bool StockEntryFrm::SaveEntry()
{
    const EntryTexts& t = TextsOf(m_kind);
    // The first check is the already-saved flag, so a repeated click reports that and books
    // nothing.
    if (m_saved)
        return Refuse(QStringLiteral("信息已保存!"));
    // Blank fields are caught before parsing, so they get the kind's own empty message rather than
    // the not-a-number one.
    if (Edit3->text().trimmed().isEmpty() || Edit4->text().trimmed().isEmpty())
        return Refuse(U(t.empty), Edit3);
    // Compares combo rows, not ids. Both combos are filled from the same warehouse list, so equal
    // rows mean the same warehouse.
    if (m_kind == Kind::Transfer && ComboBox2->currentIndex() == ComboBox3->currentIndex())
        return Refuse(QStringLiteral("调拨仓库不能相同!"));
    const PdtDefineInfo* node = PdtTreeFrm->GetSelectedPdt();
    // A null selection and a node with SortFlg set are both refused with the category message.
    if (!node || node->SortFlg)
        return Refuse(QStringLiteral("不能对类别进行操作!"));
    if (const QString problem = QryFrm->StyleChoiceProblem(); !problem.isEmpty())
        return Refuse(problem);
    // A negative id counts as no warehouse chosen. The destination is tested only when ComboBox3
    // exists.
    if (GetComboId(ComboBox2) < 0 || (ComboBox3 && GetComboId(ComboBox3) < 0))
        return Refuse(QStringLiteral("请选择仓库!"));
    // The label text without its last character, the colon, names the field in the messages. A
    // five-character label gives a four-character name.
    const QString countName = m_countLabel->text().chopped(1);
    double count = 0, cost = 0;
    if (!ReadNumber(Edit3->text(), count))
        return Refuse(countName + QStringLiteral("不是有效的数字!"), Edit3);
    if (!ReadNumber(Edit4->text(), cost))
        return Refuse(m_costLabel->text().chopped(1) + QStringLiteral("不是有效的数字!"), Edit4);
    // The engine reads the sign of a transfer as its direction: a typed sign is refused.
    if (count < 0)
        return Refuse(countName + QStringLiteral("不能为负数!"), Edit3);

    // A refusal of the engine shows its own message; a lock held by another workstation
    // or a disk that cannot take the write says so; anything else the write-permission
    // text with the reason. The engine's transaction leaves nothing half-written.
    QString refused, unavailable;
    // The three caught exception types become strings here, so only other failures reach Guard,
    // which then shows kWriteFailed. ok reflects those other failures only.
    const bool ok = Guard(
        [&] {
            try {
                Book(count, cost);
            } catch (const StockError& e) {
                refused = e.Message();
            } catch (const DbBusyError& e) {
                unavailable = e.UserText();
            } catch (const DbStorageError& e) {
                unavailable = e.UserText();
            }
        },
        kWriteFailed);
    // Checked in this order: an engine refusal, then a busy or storage failure, then any other
    // failure. In each case m_saved stays false and the inputs are kept.
    if (!refused.isEmpty())
        return Refuse(refused);
    if (!unavailable.isEmpty()) {
        Msg().Error(this, QStringLiteral("保存失败: ") + unavailable);
        return false;
    }
    if (!ok)
        return false;
    m_saved = true;
    Msg().Information(this, U(t.success));
    return true;
}

// Reads every input again from the widgets at call time. SaveEntry has already ensured that the
// node is non-null and is not a category.
void StockEntryFrm::Book(double count, double cost)
{
    const PdtDefineInfo* node = PdtTreeFrm->GetSelectedPdt();
    const QString code = node->PdtCode;
    const QString style = QryFrm->GetStyleString();
    const int warehouse = int(GetComboId(ComboBox2));
    const int op = int(GetComboId(ComboBox1));
    const QDate date = DateTimePicker1->date();
    const QString rem = Memo1->toPlainText();
    PdtStockDao dao;
    switch (m_kind) {
    // A loss passes no cost. The typed cost field is not used for this kind.
    case Kind::Loss: dao.PdtLoss(code, style, warehouse, count, date, op, rem); break;
    case Kind::Import:
        dao.PdtChange(code, style, QryFrm->GetStyleStringName(), warehouse, count, cost, date, op, rem);
        break;
    // Export uses the same call as Import with the count negated, so a count of 5 is booked as -5.
    case Kind::Export:
        dao.PdtChange(code, style, QryFrm->GetStyleStringName(), warehouse, -count, cost, date, op, rem);
        break;
    case Kind::Transfer:
        // A transfer passes both warehouse ids and no cost.
        dao.PdtTransfer(code, style, warehouse, int(GetComboId(ComboBox3)), count, date, op, rem);
        break;
    }
}
