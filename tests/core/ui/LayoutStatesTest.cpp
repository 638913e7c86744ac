// Windows in the states a user brings them into, checked as seen: the editors
// in each of their modes, list windows with rows, a product with two style
// groups chosen, dialogs opened from inside a window (the node editor, the
// style picker), every module page of the main window. Pictures of each state
// are saved when VENDREL_SCREENSHOT_DIR is set.
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/ModuleSlots.h"
#include "core/SysDao.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/MainFrm.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/QryFrm.h"
#include "finance/ui/StatChartFrm.h"
#include "partners/ui/EmployeeSellDetailQryFrm.h"
#include "partners/ui/EmployeeSellQryFrm.h"
#include "partners/ui/WorkTimeQryFrm.h"
#include "products/PdtStyleDao.h"
#include "products/ui/PdtCountFrm.h"
#include "products/ui/PdtCtrlFrm.h"
#include "products/ui/PdtEditFrm.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/StockEntryFrm.h"
#include "products/ui/StockMoveQryFrm.h"
#include "products/ui/StyleEditFrm.h"
#include "sales/PdtOrderDao.h"
#include "sales/ui/PendingOrdersFrm.h"
#include "sales/ui/PosSaleFrm.h"
#include "support/LayoutCheck.h"
#include "sales/ui/PosKeys.h"
#include "support/MessageRecorder.h"
#include "support/ProgramTest.h"
#include "support/SeenInput.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// Test fixture parameterised by a state name; each run has its own problems list and checked
// count, which Check fills and the test body reads at the end.
class LayoutStatesTest : public StartedProgramTest, public testing::WithParamInterface<std::string> {
public:
    void SetUp() override
    {
        // The base setup runs first, because Exec below needs the program's database connection.
        StartedProgramTest::SetUp();
        FillLayoutWeek();
        // Product B000 with two style groups; its stock rows use the colours (the busy
        // shop binds its products to the colours already).
        Exec(QStringLiteral("INSERT OR IGNORE INTO StyleDefine (Id, StyleName) VALUES (1, "
                            "'颜色'), (2, '尺码')"));
        // INSERT OR IGNORE leaves a row whose key already exists in place instead of failing
        // Exec's assertion, so these seeds can meet rows that are already there.
        Exec(QStringLiteral("INSERT OR IGNORE INTO AllStyle (StyleId, ItemName) VALUES (1, "
                            "'红色'), (1, '蓝色'), (2, 'M'), "
                            "(2, 'XL')"));
        Exec(QStringLiteral("INSERT OR IGNORE INTO PdtStyle (PdtCode, StyleId) VALUES "
                            "('B000', 1), ('B000', 2)"));
        // Adds three work records for user 2: the inner select yields n = 0, 1 and 2, so the dates
        // are today and the two days before, each followed by ' 00:00:00'. These are the rows
        // StaffQueries lists.
        Exec(QStringLiteral("INSERT INTO EmployeeWork (UserId, WorkDate, WorkTime, OffWorkTime, WorkState) "
                            "SELECT 2, date('now', '-' || n || ' days') || ' 00:00:00', '09:00:00', '18:00:00', 30 FROM "
                            "(SELECT 0 AS n UNION ALL SELECT 1 UNION ALL SELECT 2)"));
        // Logging in comes after the seeding; a failed login stops the test here, before any
        // scenario runs.
        ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    }

    void Exec(const QString& sql);

    // Looks up a registered window by name. A missing window is recorded as a non-fatal failure
    // naming it and comes back null, and callers skip it.
    template <class T> T* Window(const char* name)
    {
        T* w = FormRegistry::Get<T>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Shows `w` (unless it is shown) and notes what the user could not see or
    // use.
    void Check(QWidget* w, const QString& state)
    {
        // A null window has already been reported by Window, so nothing more is recorded.
        if (!w)
            return;
        // The visibility on entry is restored at the end, so a window the scenario showed itself
        // stays shown.
        const bool wasShown = w->isVisible();
        if (!wasShown)
            w->show();
        // Three passes of the event loop let pending layout and resize events settle before the
        // window is measured.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        // Each state with problems adds one entry, e.g. "StockList state 800x600:" followed by
        // each problem on its own indented line.
        const QStringList p = LayoutProblems(w);
        if (!p.isEmpty())
            problems << QStringLiteral("%1 %2x%3:\n    %4")
                            .arg(state)
                            .arg(w->width())
                            .arg(w->height())
                            .arg(p.join(QStringLiteral("\n    ")));
        // Counted whether or not problems were found, so the test body can tell that at least one
        // state was really checked.
        ++checked;
        if (const QString dir = qEnvironmentVariable("VENDREL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            QString file = state;
            // Each run of characters outside A–Z, a–z, 0–9, '_' and '-' becomes a single dash. For
            // example, "TPdtCtrlFrm product with styles" is saved as
            // state-TPdtCtrlFrm-product-with-styles.png.
            file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("-"));
            w->grab().save(dir + QStringLiteral("/state-") + file + QStringLiteral(".png"));
        }
        if (!wasShown)
            w->hide();
    }

    // A dialog the window opens modally: checked as it is shown, then cancelled.
    void CheckNextDialog(ModalScript& s, const QString& state)
    {
        // Queues a handler on the script for the next modal dialog, so it must be called before
        // the action that opens the dialog. The dialog is checked while shown, then answered as
        // Rejected so nothing it holds is applied.
        s.Then([this, state](QDialog* d) {
            Check(d, state);
            return int(QDialog::Rejected);
        });
    }

    void SelectInTree(TPdtTreeFrm* tree, const QString& code)
    {
        // A failed ASSERT here returns only from this helper; the calling scenario carries on with
        // the previous selection, while the failure still marks the test.
        ASSERT_NE(tree->SelectByPdtCode(code), nullptr) << code.toStdString();
        // Lets the window react to the new selection before anything is measured.
        QApplication::processEvents();
    }

    // Problem reports from every Check in this run, joined into the final failure message.
    QStringList problems;
    int checked = 0;
};

void LayoutStatesTest::Exec(const QString& sql)
{
    // Uses the program's own connection, so the windows see the inserted rows.
    QSqlQuery q(GetDBMgr()->GetConnection());
    // On failure the message carries both the database error and the statement.
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
}

// The states, by window.
void TreeEditor(LayoutStatesTest& t)
{
    // Buttons is indexed from zero, written here as the one-based button number minus one.
    auto* w = t.Window<TPdtCtrlFrm>("TPdtCtrlFrm");
    w->show();
    t.SelectInTree(w->PdtTreeFrm, QStringLiteral("B000"));
    t.Check(w, QStringLiteral("TPdtCtrlFrm product with styles"));

    // The node editor in each mode, opened by the tree editor's own buttons.
    ModalScript s;
    // Handlers and clicks alternate: each CheckNextDialog arms the handler for the dialog that the
    // following click opens, and the state label says which mode that dialog is expected in.
    t.CheckNextDialog(s, QStringLiteral("TPdtEditFrm modify product with styles"));
    ClickSeen(w->Buttons[8 - 1]);
    // Selecting category C1 before the next four clicks makes them act on a category instead of on
    // product B000.
    t.SelectInTree(w->PdtTreeFrm, QStringLiteral("C1"));
    t.CheckNextDialog(s, QStringLiteral("TPdtEditFrm add product"));
    ClickSeen(w->Buttons[5 - 1]);
    t.CheckNextDialog(s, QStringLiteral("TPdtEditFrm add category"));
    ClickSeen(w->Buttons[6 - 1]);
    t.CheckNextDialog(s, QStringLiteral("TPdtEditFrm modify category"));
    ClickSeen(w->Buttons[8 - 1]);
    t.CheckNextDialog(s, QStringLiteral("TPdtEditFrm batch binding"));
    ClickSeen(w->Buttons[9 - 1]);
    t.CheckNextDialog(s, QStringLiteral("TPdtCreatePdtNameFrm"));
    ClickSeen(w->Buttons[10 - 1]);
    // One dialog per queued handler, six in all; fewer means a click opened nothing.
    EXPECT_EQ(s.Shown().size(), 6);
    w->TreeChanged = false;
    w->hide();
}

void StyleEditor(LayoutStatesTest& t)
{
    auto* w = t.Window<TStyleEditFrm>("TStyleEditFrm");
    w->show();
    t.Check(w, QStringLiteral("TStyleEditFrm groups and values"));
    w->hide();
}

void StylePicker(LayoutStatesTest& t)
{
    auto* picker = t.Window<TPdtStyleSelFrm>("TPdtStyleSelFrm");
    // B000 gets the two style groups seeded in SetUp. If the style query gives no value, the
    // product is given an empty style list instead.
    std::optional<PdtDefineInfo> product = SysDao().GetPdtDefineByCode(QStringLiteral("B000"));
    ASSERT_TRUE(product.has_value());
    product->SetStyles(PdtStyleDao().GetStyles(product->PdtCode).value_or(QList<StyleInfo>()));
    ModalScript s;
    t.CheckNextDialog(s, QStringLiteral("TPdtStyleSelFrm two groups"));
    // PickStyle opens the picker modally; the armed handler checks it and cancels it.
    picker->PickStyle(*product);
    EXPECT_EQ(s.Shown().size(), 1);
}

void StockEntries(LayoutStatesTest& t)
{
    // The four stock windows share the StockEntryFrm type; a name that is not registered is
    // reported by Window and skipped.
    for (const char* name : {"TPdtLossFrm", "TPdtImportFrm", "TPdtExportFrm", "TPdtTransferFrm"}) {
        auto* w = t.Window<StockEntryFrm>(name);
        if (!w)
            continue;
        w->show();
        t.SelectInTree(w->PdtTreeFrm, QStringLiteral("B000"));
        t.Check(w, QString::fromLatin1(name) + QStringLiteral(" product with styles"));
        w->hide();
    }
}

void StockList(LayoutStatesTest& t)
{
    auto* w = t.Window<TPdtCountFrm>("TPdtCountFrm");
    w->show();
    // The list is checked twice: first for a category, then for a single product with styles, with
    // a fresh query each time.
    t.SelectInTree(w->PdtTreeFrm, QStringLiteral("C1"));
    w->RunQuery();
    t.Check(w, QStringLiteral("TPdtCountFrm category with rows"));
    t.SelectInTree(w->PdtTreeFrm, QStringLiteral("B000"));
    w->RunQuery();
    t.Check(w, QStringLiteral("TPdtCountFrm product with styles"));
    w->hide();
}

// A warehouse with a long name added while the program runs: the windows with a warehouse
// box, opened again, show it whole within their query frame.
void AWarehouseAddedMeanwhile(LayoutStatesTest& t)
{
    // Each window is opened and hidden once before the insert, so the second opening happens after
    // its boxes were first filled without the new warehouse.
    const char* names[] = {"TPdtCountFrm", "TPdtBuyDetailFrm", "TPdtSellDetailFrm"};
    for (const char* name : names)
        if (QWidget* w = t.Window<QWidget>(name)) {
            w->show();
            w->hide();
        }
    t.Exec(QStringLiteral("INSERT INTO Warehouse (Name) VALUES ('华东地区第三号中转配送中心备用仓库（临时存放退换货商品专用）')"));
    // The row goes straight into the table, and this call marks the shared warehouse list as
    // changed for the windows that read it.
    GetCommonInfo()->MarkInfoListDirty(InfoListIndex::Warehouse);
    for (const char* name : names)
        if (QWidget* w = t.Window<QWidget>(name)) {
            w->show();
            QApplication::processEvents();
            // The user picks the new warehouse: its name shows whole in the box.
            QComboBox* box = w->findChild<TQryFrm*>()->ComboBox2;
            box->setCurrentIndex(box->count() - 1);
            t.Check(w, QString::fromLatin1(name) + QStringLiteral(" opened again after a warehouse was added"));
            w->hide();
        }
}

void MovementQueries(LayoutStatesTest& t)
{
    for (const char* name : {"TPdtLossQryFrm", "TPdtImportQryFrm", "TPdtExportQryFrm", "TPdtTransferQryFrm"}) {
        auto* w = t.Window<StockMoveQryFrm>(name);
        if (!w)
            continue;
        w->show();
        w->RunQuery();
        t.Check(w, QString::fromLatin1(name) + QStringLiteral(" queried"));
        w->hide();
    }
}

void StaffQueries(LayoutStatesTest& t)
{
    if (auto* w = t.Window<TWorkTimeQryFrm>("TWorkTimeQryFrm")) {
        w->show();
        // findText returns -1 when the user is not listed; std::max turns that into the first
        // entry, so the query still runs.
        w->ComboBox3->setCurrentIndex(std::max(0, w->ComboBox3->findText(QStringLiteral("用户2"))));
        w->Button1Click();
        t.Check(w, QStringLiteral("TWorkTimeQryFrm queried"));
        w->hide();
    }
    if (auto* w = t.Window<TEmployeeSellQryFrm>("TEmployeeSellQryFrm")) {
        w->show();
        w->ComboBox3->setCurrentIndex(std::max(0, w->ComboBox3->findText(QStringLiteral("用户2"))));
        w->Button1Click();
        t.Check(w, QStringLiteral("TEmployeeSellQryFrm queried"));
        w->hide();
    }
    if (auto* w = t.Window<TEmployeeSellDetailQryFrm>("TEmployeeSellDetailQryFrm")) {
        // As the summary opens it on a month of a salesperson.
        const QDate today = QDate::currentDate();
        // Prepared before show, with user 2 and the current year and month, as the summary window
        // would open it.
        w->PrepareDetail(2, today.year(), today.month());
        w->show();
        t.Check(w, QStringLiteral("TEmployeeSellDetailQryFrm per day"));
        // Switches to the per-order view and queries again, so the same window is checked in both
        // views.
        w->RadioButton1->setChecked(true);
        w->Button1Click();
        t.Check(w, QStringLiteral("TEmployeeSellDetailQryFrm per order"));
        w->hide();
    }
}

// The marketplace order window on its default period with downloaded orders: 19-digit
// order numbers, long styles and names, an order waiting, one imported, one refused with
// its reason.
void MarketOrders(LayoutStatesTest& t)
{
    // Four order rows dated yesterday. The first has an empty show id and shares its order id with
    // the second. Of the others, one has the imported flag set and one carries a refusal text in
    // ImportStr.
    t.Exec(QStringLiteral(
               "INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, PostType, "
               "PostFee, ShopId, PdtName, StyleStr, Price, Amount, SaleId, ImportFlg, ImportStr) VALUES "
               "('', '3141592653589793238', date('now', '-1 day') || ' 09:00:00', '', '', '', 0, '', 0, 1, '商品1', '颜色分类:蓝色;尺码:XL', "
               "19.9, 1, -1, 0, ''), "
               "('3141592653589793238', '3141592653589793238', date('now', '-1 day') || ' 09:00:00', '一位昵称很长的买家旗舰店', '欧阳张三丰', "
               "'买家已付款，等待卖家发货', 1234.56, '快递', 12.5, 1, '2026新款纯棉短袖T恤男士宽松圆领打底衫夏季潮流', "
               "'颜色分类:红色/白色拼接;尺码:175/92A', 1214.66, 1, 2, 0, ''), "
               "('2718281828459045235', '2718281828459045235', date('now', '-1 day') || ' 10:00:00', '买家甲', '李四', '交易成功', 40, 'EMS', 0, 2, "
               "'商品2', '', 40, 1, -1, 1, '已导入'), "
               "('1618033988749894848', '1618033988749894848', date('now', '-1 day') || ' 11:00:00', '买家乙', '王五', '卖家已发货', 30, '快递', 8, 1, "
               "'不存在的宝贝', '颜色分类:红色', 22, 1, -1, 0, '规格“颜色分类:红色/白色拼接”在库中不存在')"));
    // A shop whose short name is longer than the box was made for.
    t.Exec(QStringLiteral("INSERT INTO Shop (Name, ShortName) VALUES ('春风服饰旗舰店', '春风服饰旗舰店')"));
    // Marks the shop list as changed so the order window, opened after this, fills its shop boxes
    // with the new shop.
    GetCommonInfo()->MarkInfoListDirty(InfoListIndex::Shop);
    auto* w = t.Window<QWidget>("TOrderListDownloadFrm");
    if (!w)
        return;
    w->show();
    QApplication::processEvents();
    t.Check(w, QStringLiteral("TOrderListDownloadFrm with orders"));
    // The user picks that shop to list its orders, and as the shop of the files to import:
    // its name shows whole in both boxes.
    auto pick = [](QComboBox* box) {
        // findText gives -1 if the shop is missing, and setCurrentIndex(-1) leaves the box with no
        // selection, which the following Check then measures.
        box->setCurrentIndex(box->findText(QStringLiteral("春风服饰旗舰店")));
        QApplication::processEvents();
    };
    pick(w->findChild<QComboBox*>(QStringLiteral("ComboBox3")));
    t.Check(w, QStringLiteral("TOrderListDownloadFrm listing a shop"));
    auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    // Tab 1 holds the import box ComboBox2. Tab 0 is selected again before hiding, so the window
    // is left on its first page.
    tabs->setCurrentIndex(1);
    pick(w->findChild<QComboBox*>(QStringLiteral("ComboBox2")));
    t.Check(w, QStringLiteral("TOrderListDownloadFrm importing for a shop"));
    tabs->setCurrentIndex(0);
    w->hide();
}

// The charts on a year without sales: each draws its title whole, the month charts an
// empty scale naming its unit.
void ChartsOfAYearWithoutSales(LayoutStatesTest& t)
{
    for (const char* name : {"TPdtSellByDateFrm", "TProfitByDateFrm", "TPdtSellByPdtCodeFrm", "TPdtSellByClientTypeFrm"}) {
        auto* w = t.Window<StatChartFrm>(name);
        if (!w)
            continue;
        w->show();
        // Selects next year, which has no sales. Both calls report by their return value whether
        // they succeeded, and a failure names the chart.
        EXPECT_TRUE(SelectComboId(w->ComboBox1, QDate::currentDate().year() + 1)) << name;
        EXPECT_TRUE(ClickSeen(w->Button1)) << name;
        t.Check(w, QString::fromLatin1(name) + QStringLiteral(" a year without sales"));
        w->hide();
    }
}

// The till with lines of long product names, and its held-sales list with a sale held.
void TillWithLinesAndAHeldSale(LayoutStatesTest& t)
{
    // Adds two products under parent 'P', one with a long name and a four-digit price, for the
    // till lines.
    t.Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, QryCode, "
                          "DefaultPrice) VALUES ('2026新款纯棉短袖T恤男士宽松圆领打底衫', '2026新款纯棉短袖T恤男士宽松圆领打底衫', "
                          "'P', '90001', 0, '件', 'P-90001', 1214.66), ('毛巾', '毛巾', 'P', '90002', 0, '条', 'P-90002', 10)"));
    // Stays in scope for the whole scenario, across HoldSale, which shows the message noted beside
    // it.
    MessageRecorder msgs; // "挂单成功!"
    auto* till = t.Window<TPosSaleFrm>("TPosSaleFrm");
    if (!till)
        return;
    ASSERT_TRUE(till->PrepareTill());
    till->show();
    Activate(till, till->Edit1);
    // Types the quantity into Edit2, then the code into Edit1, then presses Return in Edit1. The
    // three entries give three lines even though the first and third use the same code.
    auto enter = [&](const QString& code, const QString& quantity) {
        Type(till->Edit2, quantity);
        Type(till->Edit1, code);
        QTest::keyClick(till->Edit1, Qt::Key_Return);
        QApplication::processEvents();
    };
    enter(QStringLiteral("90001"), QStringLiteral("12"));
    enter(QStringLiteral("90002"), QStringLiteral("3"));
    enter(QStringLiteral("90001"), QStringLiteral("1"));
    EXPECT_EQ(till->LineCount, 3);
    t.Check(till, QStringLiteral("TPosSaleFrm with lines"));
    till->HoldSale();
    // A line is entered after holding, so the till is not empty when the held-sales list opens.
    enter(QStringLiteral("90002"), QStringLiteral("1"));
    ModalScript s;
    t.CheckNextDialog(s, QStringLiteral("TPendingOrdersFrm a sale held"));
    // RestoreSale opens the held-sales list modally; the armed handler checks it and rejects it.
    till->RestoreSale();
    EXPECT_EQ(s.Shown().size(), 1);
    t.Check(till, QStringLiteral("TPosSaleFrm back from the held sales"));
    // The till is closed as a rejected dialog.
    till->reject();
}

// A message the size of the import's, with a line per reason and the orders of each: in its
// box or its scrolling dialog, whole inside the screen.
void LongGroupedMessage(LayoutStatesTest& t)
{
    const QStringList reasons = {
        QStringLiteral("商品名称不存在库中：2026新款纯棉短袖T恤男士宽松圆领打底衫夏季潮流"),
        QStringLiteral("商品规格和库中不匹配：颜色分类:红色/白色拼接;尺码:175/92A"),
        QStringLiteral("库存不足"),
        QStringLiteral("订单属于店铺“春风服饰旗舰店”，导入时选择的店铺是“默认店铺”"),
    };
    PdtOrderImportResult result;
    // Builds 40 outcomes with ids ending 00 to 39. The first four are imported and the rest
    // refused. Reasons repeat every four, and from i = 24 on a row suffix is added; for example, i
    // = 25 gets the second reason followed by its row number 25.
    for (int i = 0; i < 40; ++i) {
        PdtOrderImportOutcome o;
        o.InitOrderId = QStringLiteral("33158421605612345%1").arg(i, 2, 10, QLatin1Char('0'));
        o.status = i < 4 ? PdtOrderImportOutcome::Imported : PdtOrderImportOutcome::Refused;
        o.Text = reasons.at(i % reasons.size()) + (i >= 24 ? QStringLiteral("（第%1行）").arg(i) : QString());
        result.Orders << o;
    }
    QWidget* main = t.Window<QWidget>("TMainFrm");
    main->show();
    // Too tall for a box: a line per order, in the scrolling dialog.
    QStringList perOrder;
    for (const PdtOrderImportOutcome& o : std::as_const(result.Orders))
        perOrder << QStringLiteral("订单%1：%2").arg(o.InitOrderId, o.Text);
    const QRect area = main->screen()->availableGeometry();
    // Two texts go through the same message box: the result's own grouped Message(), and a plain
    // line per order. Each must pass the layout check and fit inside the screen's available area.
    for (const auto& [text, state] : {std::pair{result.Message(), QStringLiteral("message a reason per line with its orders")},
                                      std::pair{perOrder.join(QLatin1Char('\n')), QStringLiteral("message a reason per order")}}) {
        const std::unique_ptr<QDialog> box = MakeMessageBox(main, MessageKind::Warning, QStringLiteral("警告"), text);
        box->show();
        t.Check(box.get(), state);
        // frameGeometry includes the window frame, so the title bar must also fit on screen.
        EXPECT_TRUE(area.contains(box->frameGeometry())) << box->width() << "x" << box->height();
        box->hide();
    }
    main->hide();
}

void ModulePages(LayoutStatesTest& t)
{
    auto* main = t.Window<TMainFrm>("TMainFrm");
    main->show();
    // Module indexes run from 0 to kModuleCount − 1, and each page is checked in the main window
    // it fills.
    for (int m = 0; m < ModuleSlots::kModuleCount; ++m) {
        main->Container()->ShowModule(m);
        t.Check(main, QStringLiteral("TMainFrm module %1").arg(m));
    }
    main->hide();
}

const std::map<std::string, void (*)(LayoutStatesTest&)>& StateTable()
{
    // Keys are the test names. Because std::map keeps them sorted, StateNames lists the scenarios
    // in alphabetical order.
    static const std::map<std::string, void (*)(LayoutStatesTest&)> table = {
        {"TreeEditorAndNodeEditor", &TreeEditor}, {"StyleEditor", &StyleEditor}, {"StylePicker", &StylePicker},
        {"StockEntries", &StockEntries},          {"StockList", &StockList},     {"MovementQueries", &MovementQueries},
        {"StaffQueries", &StaffQueries},          {"ModulePages", &ModulePages},
        {"AWarehouseAddedMeanwhile", &AWarehouseAddedMeanwhile}, {"MarketOrders", &MarketOrders},
        {"ChartsOfAYearWithoutSales", &ChartsOfAYearWithoutSales},
        {"TillWithLinesAndAHeldSale", &TillWithLinesAndAHeldSale}, {"LongGroupedMessage", &LongGroupedMessage},
    };
    return table;
}

TEST_P(LayoutStatesTest, WindowStateIsLaidOutAsSeen)
{
    // The parameter always comes from this same table, so the lookup with at finds its scenario.
    StateTable().at(GetParam())(*this);
    // Fails a scenario in which every window was missing and nothing was checked.
    EXPECT_GT(checked, 0);
    // All problem reports of the scenario are printed in one failure message.
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
}

std::vector<std::string> StateNames()
{
    std::vector<std::string> names;
    for (const auto& [name, fn] : StateTable())
        names.push_back(name);
    return names;
}

// Each test is named by its parameter; the table's keys consist only of letters, which gtest
// accepts in test names.
INSTANTIATE_TEST_SUITE_P(Windows, LayoutStatesTest, testing::ValuesIn(StateNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
