// The marketplace order windows driven as a user would: the download settings, the batch
// change of item names and salespeople, the order list (filters, ticks, import, painting)
// and the detail window with its page (a stand-in page view) and its printout.
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/PageViewSlot.h"
#include "platform/web/WebAddress.h"
#include "sales/OrderDao.h"
#include "sales/MarketFileSupport.h"
#include "sales/OrderTestSupport.h"
#include "sales/PdtOrderDao.h"
#include "sales/ui/DownloadSettingFrm.h"
#include "sales/ui/MarketForms.h"
#include "sales/ui/OrderDetailFrm.h"
#include "sales/ui/OrderListDownloadFrm.h"
#include "sales/ui/PdtNameEditFrm.h"
#include "core/ui/kit/ProgressDlg.h"
#include "core/ui/kit/PagedSqlModel.h"
#include "support/GridSeen.h"
#include "support/LayoutCheck.h"
#include "support/PageNodes.h"
#include "support/PdfReadBack.h"
#include "support/ShownFields.h"
#include "support/ShownWindow.h"
#include "support/WhileProgress.h"
#include "support/WindowTest.h"
#include "support/SeenInput.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// The order builders of the order tests, reachable from a window test.
struct Build : OrderTest {
    using OrderTest::AddProduct;
    using OrderTest::GetStock;
    using OrderTest::SetStock;
};

// A page view without a browser: records what it was asked and hands out a set page.
class StandInPage : public IPageView {
public:
    explicit StandInPage(QWidget* parent)
        : m_widget(new QLabel(QStringLiteral("page"), parent))
    {
    }
    QWidget* Widget() override { return m_widget; }
    bool Navigate(const QString& address) override
    {
        if (WebAddress::FromText(address).isEmpty()) {
            if (Refused)
                Refused(WebAddress::RefusedText(address));
            return false;
        }
        Visited << address;
        return true;
    }
    void Back() override { Visited << QStringLiteral("<back>"); }
    void Forward() override { Visited << QStringLiteral("<forward>"); }
    void Reload() override { Visited << QStringLiteral("<reload>"); }
    void TakeSnapshot(std::function<void(const PageSnapshot&)> done) override { done(Page); }
    void SetDownloadFolder(const QString& folder) override { Folder = folder; }
    // The page "finishes loading".
    void Load(const PageSnapshot& page)
    {
        Page = page;
        if (LoadFinished)
            LoadFinished(true);
    }

    QStringList Visited;
    PageSnapshot Page;
    QString Folder;

private:
    QLabel* m_widget;
};

PageNode Row(const QString& label, const QString& value) { return {"TR", {}, {}, {{"TD", {}, label}, {"TD", {}, value}}}; }

// The detail page address AddRows gives an order.
QString OrderPage(const QString& orderId) { return QStringLiteral("https://trade.example.com/detail?id=") + orderId; }

// A detail page in miniature at `address`; without the address row it does not count as read.
PageSnapshot DetailPage(bool withAddress, const QString& address)
{
    PageNode buyer{"DIV", "buyer", {},
                   {{"DIV", {}, {}, {{"A", "mail", "联系买家"}}},
                    {"DIV", {}, {}, {{"SPAN", {}, "姓名："}, {"SPAN", {}, "王小二 先生"}}},
                    {"SPAN", "city", "杭州市"},
                    {"SPAN", "tel", "13800138000"}}};
    QList<PageNode> rows{Row("物流公司名称：", "顺丰速运"), Row("买家留言：", "请尽快发货")};
    if (withAddress)
        rows.prepend(Row("收货地址：", "王小二，13800138000，浙江省，杭州市 西湖区 文三路100号，310000"));
    PageNode body{"BODY", {}, {}, {buyer, {"TABLE", "simple-list logistics-info", {}, {{"TBODY", {}, {}, rows}}}}};
    return SnapshotOf({"HTML", {}, {}, {body}}, address);
}

struct MarketRow {
    QString orderId;
    bool header;
    QString pdtName;
    double price;
    double amount;
    QString state = QStringLiteral("买家已付款");
    double total = 0;
    QString date = QStringLiteral("2026-03-05 10:00:00");
    int shopId = 1;
    int saleId = -1;
    QString nick = QStringLiteral("小鱼儿 的店"); // a nickname with a blank
};

class MarketWindowsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        LoginInfo login;
        login.UserId = 1;
        login.UserName = QStringLiteral("管理员");
        GetCommonInfo()->SetLoginInfo(login);
        PageViews::SetFactory([this](QWidget* parent) -> std::unique_ptr<IPageView> {
            auto page = std::make_unique<StandInPage>(parent);
            m_pages << page.get();
            return page;
        });
    }
    void TearDown() override
    {
        PageViews::SetFactory({});
        FileDialogs::SetChooser({});
        WindowTest::TearDown();
    }

    int AddSalesperson(const QString& name)
    {
        Exec(QStringLiteral("INSERT INTO SysUser (UserName, AuthGroupId, UserIdInGroup) VALUES (?, 2, 1)"), {name});
        return Value(QStringLiteral("SELECT MAX(Id) FROM SysUser")).toInt();
    }
    // Rows are inserted in the order given; each order's header row comes last, so it
    // has the highest RecordId of its order (as the download writes them).
    void AddRows(const QList<MarketRow>& rows)
    {
        for (const MarketRow& r : rows)
            Exec(QStringLiteral("INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, "
                                "TotalPrice, PostType, PostFee, RemarkState, ShopId, PdtName, StyleStr, Price, Amount, "
                                "SaleId, DetailUrl, ImportFlg, ImportStr) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, '快递', 8, '', ?, ?, '', ?, ?, ?, ?, 0, '')"),
                 {r.header ? r.orderId : QString(""), r.orderId, r.date, r.nick, QStringLiteral("张三"),
                  r.header ? r.state : QString(""), r.total, r.shopId, r.pdtName, r.price, r.amount, r.saleId,
                  OrderPage(r.orderId)});
    }
    // Three marketplace orders: T1 (two lines, paid), T2 (one line, waiting for payment,
    // an item the shop does not sell), T3 (one line, closed, other shop, a later day).
    void AddThreeOrders()
    {
        Build::AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
        Build::AddProduct(QStringLiteral("B"), QStringLiteral("长裤"));
        Build::SetStock(QStringLiteral("A"), QString(), 1, 10, 20);
        Build::SetStock(QStringLiteral("B"), QString(), 1, 10, 30);
        Exec(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) VALUES (2, '二店全称', '二店', 1)"));
        AddRows({{"T1", false, "长裤", 50, 1},
                 {"T1", true, "衬衫", 40, 2, QStringLiteral("买家已付款"), 130},
                 {"T2", true, "不存在的宝贝", 10, 1, QStringLiteral("等待买家付款"), 10},
                 {"T3", true, "衬衫", 40, 1, QStringLiteral("交易关闭"), 40, QStringLiteral("2026-03-09 09:00:00"), 2}});
    }
    // The list window shown over March 2026.
    void ShowList(TOrderListDownloadFrm& frm)
    {
        frm.FormShow();
        frm.DateTimePicker1->setDate(QDate(2026, 3, 1));
        frm.DateTimePicker2->setDate(QDate(2026, 3, 31));
        ASSERT_TRUE(frm.RefreshGrid());
    }
    static QStringList ListedOrders(const TOrderListDownloadFrm& frm)
    {
        QStringList ids;
        for (int r = 0; r < frm.RowCount(); ++r)
            if (!ids.contains(frm.RowAt(r).OrderId))
                ids << frm.RowAt(r).OrderId;
        return ids;
    }
    static int RowOfRecord(const TOrderListDownloadFrm& frm, int recordId)
    {
        for (int r = 0; r < frm.RowCount(); ++r)
            if (frm.RowAt(r).RecordId == recordId)
                return r;
        return -1;
    }
    static int RowOf(const TOrderListDownloadFrm& frm, const QString& orderId, bool header)
    {
        for (int r = 0; r < frm.RowCount(); ++r)
            if (frm.RowAt(r).OrderId == orderId && frm.IsHeaderRow(r) == header)
                return r;
        return -1;
    }
    QString ImportStr(const QString& orderId)
    {
        return Value(QStringLiteral("SELECT ImportStr FROM PdtOrder WHERE OrderId = ? AND OrderShowId <> ''"), {orderId})
            .toString();
    }

    QList<StandInPage*> m_pages;
};

// ---- Download settings -------------------------------------------------------------------

TEST_F(MarketWindowsTest, DownloadSettingsStoreBothAddressesTogether)
{
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = 'https://shop.example.com/' WHERE SettingType = 'PdtDownloadUrl'"));
    TDownloadSettingFrm frm;
    frm.FormShow();
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("https://shop.example.com/"));
    EXPECT_EQ(frm.Edit2->text(), QString());

    // An address the page views would refuse is caught before anything is written.
    frm.Edit1->setText(QStringLiteral("javascript:alert(1)"));
    frm.Edit2->setText(QStringLiteral("https://trade.example.com/trade/itemlist/list_sold_items.htm"));
    frm.Button1Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("宝贝分类信息下载网址有误,请输入以http://或https://开头的网址!"));
    EXPECT_NE(frm.result(), QDialog::Accepted);
    EXPECT_EQ(Value(QStringLiteral("SELECT SettingValue FROM SysSetting WHERE SettingType = 'OrderDownloadUrl'")).toString(),
              QString());

    msgs.Clear();
    frm.Edit1->setText(QStringLiteral(" https://shop.example.com/category.htm "));
    frm.Button1Click();
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_EQ(Value(QStringLiteral("SELECT SettingValue FROM SysSetting WHERE SettingType = 'PdtDownloadUrl'")).toString(),
              QStringLiteral("https://shop.example.com/category.htm"));
    EXPECT_EQ(Value(QStringLiteral("SELECT SettingValue FROM SysSetting WHERE SettingType = 'OrderDownloadUrl'")).toString(),
              QStringLiteral("https://trade.example.com/trade/itemlist/list_sold_items.htm"));

    // A missing settings row is reported and nothing is stored, not even the other one.
    Exec(QStringLiteral("DELETE FROM SysSetting WHERE SettingType = 'OrderDownloadUrl'"));
    frm.FormShow();
    EXPECT_EQ(frm.Edit2->text(), QString());
    frm.Edit1->setText(QStringLiteral("https://shop.example.com/new.htm"));
    frm.Edit2->setText(QStringLiteral("https://trade.example.com/x"));
    msgs.Clear();
    frm.Button1Click();
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_EQ(msgs.Entries()[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("保存下载网址失败: "))) << msgs.Last().toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT SettingValue FROM SysSetting WHERE SettingType = 'PdtDownloadUrl'")).toString(),
              QStringLiteral("https://shop.example.com/category.htm"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SysSetting WHERE SettingType = 'OrderDownloadUrl'")), 0);
}

// ---- Batch change ------------------------------------------------------------------------

TEST_F(MarketWindowsTest, BatchDialogPresetsOnlyForOneRowAndWritesEveryRowTogether)
{
    AddThreeOrders();
    const int wang = AddSalesperson(QStringLiteral("小王"));
    PdtOrderDao dao;
    TPdtNameEditFrm frm;
    const int t1Line = Value(QStringLiteral("SELECT MIN(RecordId) FROM PdtOrder WHERE OrderId = 'T1'")).toInt();
    const int t1Head = Value(QStringLiteral("SELECT MAX(RecordId) FROM PdtOrder WHERE OrderId = 'T1'")).toInt();

    // One row: its name and salesperson are preset.
    frm.PrepareForOrders(dao, QStringLiteral("长裤"), wang, {t1Line}, {QStringLiteral("T1")});
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("长裤"));
    EXPECT_EQ(GetComboId(frm.ComboBox1), wang);
    // Several rows: nothing preset, the logged-in user chosen.
    frm.PrepareForOrders(dao, QStringLiteral("长裤"), wang, {t1Line, t1Head}, {QStringLiteral("T1"), QStringLiteral("T1")});
    EXPECT_EQ(frm.Edit1->text(), QString());
    EXPECT_EQ(GetComboId(frm.ComboBox1), 1);
    EXPECT_TRUE(frm.Edit1->isEnabled());
    EXPECT_FALSE(frm.ComboBox1->isEnabled());

    // An empty name is refused and the dialog stays.
    frm.Edit1->setText(QStringLiteral("   "));
    frm.Button1Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("订单宝贝名称不能为空!"));
    EXPECT_FALSE(frm.Changed());
    EXPECT_NE(frm.result(), QDialog::Accepted);

    // A failed write changes no row and keeps the dialog open.
    FailWrites(QStringLiteral("PdtOrder"));
    frm.Edit1->setText(QStringLiteral("新'名%称"));
    msgs.Clear();
    frm.Button1Click();
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("修改订单宝贝名称失败: "))) << msgs.Last().toStdString();
    EXPECT_FALSE(frm.Changed());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE PdtName = ?"), {QStringLiteral("新'名%称")}), 0);
    for (const char* op : {"INSERT", "UPDATE", "DELETE"})
        Exec(QStringLiteral("DROP TRIGGER fail_PdtOrder_%1").arg(QString::fromLatin1(op)));

    // Quotes and % are plain data; both rows get the name.
    frm.Button1Click();
    EXPECT_TRUE(frm.Changed());
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE PdtName = ?"), {QStringLiteral("新'名%称")}), 2);
    EXPECT_EQ(frm.ComboBox1->count(), 0) << "closing empties the salesperson list";

    // The salesperson goes to every row of the orders.
    frm.PrepareForOrders(dao, QString(), -1, {t1Line, t1Head}, {QStringLiteral("T1"), QStringLiteral("T1")});
    frm.RadioButton2->setChecked(true);
    frm.RadioButton2Click();
    EXPECT_FALSE(frm.Edit1->isEnabled());
    ASSERT_TRUE(SelectComboId(frm.ComboBox1, wang));
    frm.Button1Click();
    EXPECT_TRUE(frm.Changed());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE OrderId = 'T1' AND SaleId = ?"), {wang}), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE OrderId <> 'T1' AND SaleId = ?"), {wang}), 0);
}

// ---- Order list --------------------------------------------------------------------------

TEST_F(MarketWindowsTest, ListFiltersWholeOrdersHeaderRowFirst)
{
    AddThreeOrders();
    const int wang = AddSalesperson(QStringLiteral("小王"));
    Exec(QStringLiteral("UPDATE PdtOrder SET SaleId = ? WHERE OrderId = 'T2'"), {wang});
    TOrderListDownloadFrm frm;
    ShowList(frm);
    EXPECT_EQ(ListedOrders(frm), (QStringList{"T1", "T2", "T3"}));
    ASSERT_EQ(frm.RowCount(), 4);
    EXPECT_TRUE(frm.IsHeaderRow(0));
    EXPECT_FALSE(frm.IsHeaderRow(1));
    EXPECT_EQ(frm.HeaderRowOf(1), 0);
    EXPECT_EQ(frm.CellText(0, TOrderListDownloadFrm::ColBuyer), QStringLiteral("小鱼儿 的店 张三"));
    EXPECT_EQ(frm.CellText(0, TOrderListDownloadFrm::ColMarker), QStringLiteral("T1"));
    EXPECT_EQ(frm.CellText(1, TOrderListDownloadFrm::ColMarker), QString());
    EXPECT_EQ(frm.CellText(RowOf(frm, "T2", true), TOrderListDownloadFrm::ColSale), QStringLiteral("小王"));
    EXPECT_EQ(frm.ComboBox4->count(), 9);
    EXPECT_EQ(frm.ComboBox3->itemText(0), QStringLiteral("所有店铺"));
    EXPECT_EQ(frm.ComboBox1->itemText(0), QStringLiteral("不限"));

    struct Case {
        const char* what;
        std::function<void()> set;
        QStringList orders;
    };
    const QList<Case> cases{
        {"state 交易关闭", [&] { frm.ComboBox4->setCurrentIndex(5); }, {"T3"}},
        {"不显示关闭订单", [&] { frm.ComboBox4->setCurrentIndex(6); }, {"T1", "T2"}},
        {"不显示未付款订单", [&] { frm.ComboBox4->setCurrentIndex(7); }, {"T1", "T3"}},
        {"不显示关闭及未付款", [&] { frm.ComboBox4->setCurrentIndex(8); }, {"T1"}},
        {"shop 二店", [&] { SelectComboId(frm.ComboBox3, 2); }, {"T3"}},
        {"salesperson 小王", [&] { SelectComboId(frm.ComboBox1, wang); }, {"T2"}},
        {"days 8 to 31 March", [&] { frm.DateTimePicker1->setDate(QDate(2026, 3, 8)); }, {"T3"}},
        {"one day, 5 March", [&] { frm.DateTimePicker2->setDate(QDate(2026, 3, 5)); }, {"T1", "T2"}},
    };
    for (const Case& c : cases) {
        frm.ComboBox4->setCurrentIndex(0);
        frm.ComboBox3->setCurrentIndex(0);
        frm.ComboBox1->setCurrentIndex(0);
        frm.DateTimePicker1->setDate(QDate(2026, 3, 1));
        frm.DateTimePicker2->setDate(QDate(2026, 3, 31));
        c.set();
        frm.Button4Click();
        EXPECT_EQ(ListedOrders(frm), c.orders) << c.what;
    }

    // A start after the end is refused; the grid keeps its rows.
    frm.DateTimePicker1->setDate(QDate(2026, 4, 1));
    msgs.Clear();
    EXPECT_FALSE(frm.RefreshGrid());
    EXPECT_EQ(msgs.Last(), QStringLiteral("开始日期不能晚于结束日期!"));
    EXPECT_EQ(ListedOrders(frm), (QStringList{"T1", "T2"}));
}

TEST_F(MarketWindowsTest, ShownAgainTheBoxesKeepTheirSizeAndChoiceAndListANewShop)
{
    AddThreeOrders();
    AddSalesperson(QStringLiteral("客服小王"));
    TOrderListDownloadFrm frm;
    // Shown and painted, the boxes keep the size the window laid them out with while the user
    // looks (a box that adjusted itself to its items resized itself a moment after they were
    // filled, outside the layout, and stayed a pixel off its place until the window was laid
    // out again).
    struct Resizes : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::Resize;
            return false;
        }
    };
    const auto keepStill = [&](const char* when) {
        SCOPED_TRACE(when);
        Resizes resizes;
        for (QComboBox* box : {frm.ComboBox1, frm.ComboBox2, frm.ComboBox3})
            box->installEventFilter(&resizes);
        QTest::qWait(100);
        EXPECT_EQ(resizes.count, 0);
    };
    ShowWindow(&frm);
    keepStill("opened");
    ASSERT_TRUE(SelectComboId(frm.ComboBox3, 2));
    ASSERT_TRUE(SelectComboId(frm.ComboBox2, 2));
    frm.hide();
    ShowWindow(&frm); // the boxes take the width of the names in the window's own font
    const int boxWidth = frm.ComboBox3->width();

    // Shown again with the same lists: no box is cleared and filled again, so none changes
    // its size and the window is laid out and painted once.
    Resizes resizes;
    for (QComboBox* box : {frm.ComboBox1, frm.ComboBox2, frm.ComboBox3})
        box->installEventFilter(&resizes);
    frm.hide();
    ShowWindow(&frm);
    QApplication::processEvents();
    EXPECT_EQ(resizes.count, 0);
    EXPECT_EQ(GetComboId(frm.ComboBox3), 2);
    EXPECT_EQ(GetComboId(frm.ComboBox2), 2);
    EXPECT_EQ(frm.ComboBox3->width(), boxWidth);

    // A shop added meanwhile is listed at the next showing; the choices stay.
    frm.hide();
    Exec(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) VALUES (3, '三店的很长很长的全称', '三店', 1)"));
    ShowWindow(&frm);
    keepStill("a shop added");
    EXPECT_EQ(frm.ComboBox3->count(), 4);
    EXPECT_EQ(frm.ComboBox2->count(), 3);
    EXPECT_TRUE(SelectComboId(frm.ComboBox2, 3));
    EXPECT_EQ(GetComboId(frm.ComboBox3), 2);
    EXPECT_EQ(frm.ComboBox3->itemText(0), QStringLiteral("所有店铺"));
    // Each box shows its longest name whole: as wide as a box that fits itself to them.
    for (QComboBox* box : {frm.ComboBox1, frm.ComboBox2, frm.ComboBox3}) {
        QComboBox fitted;
        fitted.setSizeAdjustPolicy(QComboBox::AdjustToContents);
        fitted.setFont(box->font());
        for (int i = 0; i < box->count(); ++i)
            fitted.addItem(box->itemText(i));
        EXPECT_GE(box->minimumWidth(), fitted.sizeHint().width()) << box->objectName().toStdString();
    }
    frm.hide();
}

TEST_F(MarketWindowsTest, TheWindowIsPaintedWhileItCountsItsOrders)
{
    AddThreeOrders();
    TOrderListDownloadFrm frm;
    frm.DateTimePicker1->setDate(QDate(2026, 3, 1));
    frm.DateTimePicker2->setDate(QDate(2026, 3, 31));
    const QString all = QStringLiteral("共3个订单，其中3个未同步到销售订单");
    const QString shop2 = QStringLiteral("共1个订单，其中1个未同步到销售订单");

    // Opened: the first page is shown at once, the count when it has been read.
    frm.show();
    EXPECT_EQ(frm.RowCount(), 4);
    EXPECT_TRUE(frm.Counting());
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("正在统计订单数…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frm.Counting(); }, 10000));
    EXPECT_EQ(frm.StatusPanel0->text(), all);
    EXPECT_EQ(frm.ListedCount().Orders, 3);

    // Asked for while the window still counts, the count is waited for.
    frm.hide();
    frm.show();
    EXPECT_EQ(frm.ListedCount().Pending, 3);
    EXPECT_FALSE(frm.Counting());
    EXPECT_EQ(frm.StatusPanel0->text(), all);

    // "查询" while the opening's count is read: the count of the new list stays shown.
    frm.hide();
    frm.show();
    ASSERT_TRUE(SelectComboId(frm.ComboBox3, 2));
    frm.Button4Click();
    EXPECT_EQ(frm.StatusPanel0->text(), shop2);
    QTest::qWait(50);
    EXPECT_EQ(frm.StatusPanel0->text(), shop2);
    EXPECT_EQ(frm.ListedCount().Orders, 1);
    frm.hide();
}

TEST_F(MarketWindowsTest, HeaderRowsArePaintedAndTheCurrentOrderIsMarked)
{
    AddThreeOrders();
    TOrderListDownloadFrm frm;
    ShowList(frm);
    frm.resize(1200, 500);
    frm.show();
    frm.SetCurrentRow(1); // a line of T1: its header row 0 is not the current row
    QCoreApplication::processEvents();
    const QImage shot = frm.StringGrid1->viewport()->grab().toImage();
    auto colour = [&](int row, int col) {
        const QRect r = frm.StringGrid1->visualRect(frm.StringGrid1->model()->index(row, col));
        return QColor(shot.pixel(r.right() - 3, r.center().y()));
    };
    EXPECT_EQ(colour(0, TOrderListDownloadFrm::ColStyle), QColor(164, 193, 255));
    EXPECT_EQ(colour(2, TOrderListDownloadFrm::ColStyle), QColor(164, 193, 255)); // header row of T2
    EXPECT_EQ(colour(0, TOrderListDownloadFrm::ColCheck), QColor(0, 0, 255)) << "the current order's header row";
    EXPECT_NE(colour(2, TOrderListDownloadFrm::ColCheck), QColor(0, 0, 255));
    EXPECT_NE(colour(1, TOrderListDownloadFrm::ColStyle), QColor(164, 193, 255));

    frm.SetCurrentRow(2);
    QCoreApplication::processEvents();
    const QImage again = frm.StringGrid1->viewport()->grab().toImage();
    const QRect head = frm.StringGrid1->visualRect(frm.StringGrid1->model()->index(2, TOrderListDownloadFrm::ColStyle));
    EXPECT_EQ(QColor(again.pixel(head.right() - 3, head.center().y())), QColor(89, 143, 230)) << "current header row";

    // The reason an order was not imported is written in red; an order never tried and an
    // imported one are not.
    Exec(QStringLiteral("UPDATE PdtOrder SET ImportStr = '商品名称不存在库中' WHERE OrderId = 'T2'"));
    PdtOrderDao().SetImportResult(QStringLiteral("T3"), true, QStringLiteral("已导入"));
    frm.Button4Click();
    QCoreApplication::processEvents();
    const QImage outcomes = frm.StringGrid1->viewport()->grab().toImage();
    auto red = [&](int row) {
        const QRect r = frm.StringGrid1->visualRect(frm.StringGrid1->model()->index(row, TOrderListDownloadFrm::ColImport));
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const QColor c(outcomes.pixel(x, y));
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    };
    EXPECT_EQ(frm.CellText(RowOf(frm, "T2", true), TOrderListDownloadFrm::ColImport), QStringLiteral("商品名称不存在库中"));
    EXPECT_TRUE(red(RowOf(frm, "T2", true)));
    EXPECT_FALSE(red(RowOf(frm, "T1", true)));
    EXPECT_FALSE(red(RowOf(frm, "T3", true)));
    frm.hide();
}

TEST_F(MarketWindowsTest, NewUserTicksImportsRenamesAndSetsASalesperson)
{
    AddThreeOrders();
    const int wang = AddSalesperson(QStringLiteral("小王"));
    TOrderListDownloadFrm frm;
    ShowList(frm);

    // Tick all, untick all.
    frm.RadioButton6->setChecked(true);
    frm.RadioButton6Click();
    EXPECT_EQ(frm.TickCount(), 4);
    frm.RadioButton7->setChecked(true);
    frm.RadioButton7Click();
    EXPECT_EQ(frm.TickCount(), 0);

    // Batch change with nothing ticked.
    frm.Button7Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("请先在编辑行前打勾!"));

    // Import the ticked order T3 only (closed: a sales order in 92, nothing taken out).
    frm.SetTicked(RowOf(frm, "T3", true), true);
    msgs.Clear();
    frm.Button6Click();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("导入完成!")});
    EXPECT_EQ(ImportStr("T3"), QStringLiteral("已导入"));
    EXPECT_EQ(ImportStr("T1"), QString());
    EXPECT_TRUE(frm.IsTicked(RowOf(frm, "T3", true))) << "ticks stay after the refresh";
    EXPECT_EQ(frm.CellText(RowOf(frm, "T3", true), TOrderListDownloadFrm::ColImport),
              QStringLiteral("已导入"));

    // Only pending rows; rename T2's unknown item, then "同步勾选订单" with nothing
    // ticked imports every pending order.
    frm.ComboBox5->setCurrentIndex(1);
    frm.Button4Click();
    EXPECT_EQ(ListedOrders(frm), (QStringList{"T1", "T2"}));
    frm.SetTicked(RowOf(frm, "T2", true), true);
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* dlg = static_cast<TPdtNameEditFrm*>(d);
        EXPECT_EQ(dlg->Edit1->text(), QStringLiteral("不存在的宝贝")) << "one row: its name is preset";
        dlg->Edit1->setText(QStringLiteral("长裤"));
        dlg->Button1Click();
        return dlg->result();
    });
    frm.Button7Click();
    EXPECT_EQ(Value(QStringLiteral("SELECT PdtName FROM PdtOrder WHERE OrderId = 'T2'")).toString(), QStringLiteral("长裤"));
    EXPECT_EQ(frm.CellText(RowOf(frm, "T2", true), TOrderListDownloadFrm::ColPdtName),
              QStringLiteral("长裤"));

    // Salesperson for both rows of T1 (ticked), through the dialog.
    frm.RadioButton7Click();
    frm.SetTicked(RowOf(frm, "T1", true), true);
    frm.SetTicked(RowOf(frm, "T1", false), true);
    dialogs.Then([&](QDialog* d) {
        auto* dlg = static_cast<TPdtNameEditFrm*>(d);
        EXPECT_EQ(dlg->Edit1->text(), QString());
        dlg->RadioButton2->setChecked(true);
        dlg->RadioButton2Click();
        SelectComboId(dlg->ComboBox1, wang);
        dlg->Button1Click();
        return dlg->result();
    });
    frm.Button7Click();
    EXPECT_EQ(frm.CellText(RowOf(frm, "T1", false), TOrderListDownloadFrm::ColSale),
              QStringLiteral("小王"));

    frm.RadioButton7Click();
    msgs.Clear();
    frm.Button6Click();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("导入完成!")});
    EXPECT_EQ(ImportStr("T1"), QStringLiteral("已导入"));
    EXPECT_EQ(ImportStr("T2"), QStringLiteral("已导入"));
    EXPECT_EQ(frm.RowCount(), 0) << "nothing pending is left";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE InitOrderId IN ('T1','T2','T3')")), 3);
}

// Many orders: the list reads its first page only, more as the grid scrolls, and holds
// no statement open; the count covers every order. "勾选全部" ticks the rows not read yet
// too, and the actions on ticked rows cover them: the batch change and the import reach
// every listed order, never an order the list does not show.
TEST_F(MarketWindowsTest, ManyOrdersArePagedAndTheActionsCoverTheRowsNotReadYet)
{
    Build::AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    Build::AddProduct(QStringLiteral("B"), QStringLiteral("长裤"));
    const int wang = AddSalesperson(QStringLiteral("小王"));
    constexpr int kOrders = 150; // 300 rows: more than the first page
    Exec(QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?), "
             "r(i, head) AS (SELECT i, 0 FROM n UNION ALL SELECT i, 1 FROM n) "
             "INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, PostType, "
             "PostFee, ShopId, PdtName, StyleStr, Price, Amount, ImportFlg, ImportStr) "
             "SELECT CASE WHEN head THEN 'M' || i ELSE '' END, 'M' || i, "
             "printf('2026-03-%02d %02d:%02d:00', 1 + i % 28, i % 24, i % 60), '买家', '张三', "
             "CASE WHEN head THEN '等待买家付款' ELSE '' END, 30, '快递', 0, 1, "
             "CASE WHEN head THEN '衬衫' ELSE '长裤' END, '', 10, 1, 0, '' FROM r ORDER BY i, head"),
         {kOrders});
    // A pending order the list does not show (another month).
    AddRows({{"OUT", true, "衬衫", 10, 1, QStringLiteral("等待买家付款"), 10, QStringLiteral("2026-04-02 10:00:00")}});

    TOrderListDownloadFrm frm;
    ShowList(frm);
    EXPECT_EQ(frm.RowCount(), 2 * kOrders) << "the grid spans every row";
    EXPECT_LT(qobject_cast<PagedSqlModel*>(frm.Model())->KeptRows(), 2 * kOrders) << "only the first page is read";
    EXPECT_EQ(frm.ListedCount().Orders, kOrders);
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("共150个订单，其中150个未同步到销售订单"));
    sqlite3* db = DBMgr::HandleOf(GetDBMgr()->GetConnection());
    const auto noStatementOpen = [&] {
        for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
            EXPECT_FALSE(sqlite3_stmt_busy(st)) << sqlite3_sql(st);
    };
    noStatementOpen();

    // Every row ticked, also those not read yet, but the first order unticked again; the
    // batch change reaches all the others.
    frm.RadioButton6->setChecked(true);
    frm.RadioButton6Click();
    EXPECT_EQ(frm.TickCount(), 2 * kOrders);
    const QString first = frm.RowAt(0).OrderId;
    frm.SetTicked(0, false);
    frm.SetTicked(1, false);
    EXPECT_FALSE(frm.IsTicked(0));
    EXPECT_TRUE(frm.IsTicked(2));
    EXPECT_EQ(frm.TickCount(), 2 * kOrders - 2);
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* dlg = static_cast<TPdtNameEditFrm*>(d);
        dlg->RadioButton2->setChecked(true);
        dlg->RadioButton2Click();
        SelectComboId(dlg->ComboBox1, wang);
        dlg->Button1Click();
        return dlg->result();
    });
    frm.Button7Click();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE SaleId = ?"), {wang}), 2 * kOrders - 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE OrderId = ? AND SaleId = ?"), {first, wang}), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE OrderId = 'OUT' AND SaleId = ?"), {wang}), 0);
    noStatementOpen();

    // The ticked orders go into sales orders, every one of them and only them.
    msgs.Clear();
    frm.Button6Click();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("导入完成!")});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE InitOrderId LIKE 'M%'")), kOrders - 1);
    EXPECT_EQ(ImportStr(first), QString());
    EXPECT_EQ(ImportStr("OUT"), QString());
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("共150个订单，其中1个未同步到销售订单"));
    // The order left waiting comes first; the others follow, imported.
    EXPECT_EQ(frm.RowAt(0).OrderId, first);
    EXPECT_EQ(frm.CellText(0, TOrderListDownloadFrm::ColImport), QStringLiteral("未同步"));
    EXPECT_EQ(frm.CellText(2, TOrderListDownloadFrm::ColImport), QStringLiteral("已导入"));
    EXPECT_EQ(frm.CellText(2, TOrderListDownloadFrm::ColSale), QStringLiteral("小王"));
    EXPECT_FALSE(frm.IsTicked(0)) << "ticks stay on their rows after the import";
    EXPECT_TRUE(frm.IsTicked(2));

    // Scrolled to the end, every row is there, in order, each order whole.
    QSqlQueryModel* m = frm.Model();
    while (m->canFetchMore())
        m->fetchMore();
    ASSERT_EQ(frm.RowCount(), 2 * kOrders);
    QString before;
    for (int r = 0; r < frm.RowCount(); r += 2) {
        const PdtOrder head = frm.RowAt(r), line = frm.RowAt(r + 1);
        EXPECT_TRUE(frm.IsHeaderRow(r)) << r;
        EXPECT_EQ(line.OrderId, head.OrderId) << r;
        EXPECT_EQ(frm.HeaderRowOf(r + 1), r);
        const QString at = head.OrderDate.toString(Qt::ISODate);
        EXPECT_LE(before, at) << "by time";
        before = at;
    }
    noStatementOpen();

    // Unticking all leaves nothing ticked, read or not.
    frm.RadioButton7Click();
    EXPECT_EQ(frm.TickCount(), 0);
}

// Many orders of one to three rows: once counted, the grid spans every row of the list.
// Ctrl+End, End, Page Down held and the scroll bar dragged show the rows of that place in
// the list's order, each under its order's header; a tick given at the end stays on its
// row wherever the grid goes, and the list shown again has its rows and length.
TEST_F(MarketWindowsTest, ManyOrdersAreReachedAnywhereAndKeepTheirTicks)
{
    Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500), "
        "r(i, k) AS (SELECT i, 0 FROM n UNION ALL SELECT i, k + 1 FROM r WHERE k < i % 3) "
        "INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, PostType, "
        "PostFee, ShopId, PdtName, StyleStr, Price, Amount, ImportFlg, ImportStr) "
        "SELECT CASE WHEN k = 0 THEN 'M' || i ELSE '' END, 'M' || i, "
        "printf('2026-03-%02d %02d:%02d:00', 1 + i % 28, i % 24, i % 60), '买家', '张三', "
        "CASE WHEN k = 0 THEN '等待买家付款' ELSE '' END, 30, '快递', 0, 1, '品' || k, '', 10, 1, "
        "CASE WHEN i % 5 = 0 THEN 1 ELSE 0 END, '' FROM r ORDER BY i, k"));
    TOrderListDownloadFrm frm;
    ShowWindow(&frm);
    frm.DateTimePicker1->setDate(QDate(2026, 3, 1));
    frm.DateTimePicker2->setDate(QDate(2026, 3, 31));
    ASSERT_TRUE(ClickSeen(frm.Button4));
    const QString record = QStringLiteral("RecordId");
    const QList<QVariant> listed = ListedInOrder(frm, record);
    ASSERT_EQ(listed.size(), 3000);
    EXPECT_EQ(frm.ListedCount().Orders, 1500);
    EXPECT_EQ(frm.RowCount(), 3000);
    QTableView* grid = frm.StringGrid1;
    const auto eachUnderItsHeader = [&] {
        const ShownRows shown = RowsShown(grid);
        for (int r = shown.first; r <= shown.last; ++r) {
            const int head = frm.HeaderRowOf(r);
            ASSERT_GE(head, 0) << r;
            EXPECT_EQ(frm.RowAt(head).OrderId, frm.RowAt(r).OrderId) << r;
            EXPECT_LE(r - head, 2) << r;
        }
    };

    PressInGrid(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(frm.CurrentRow(), 2999);
    EXPECT_EQ(RowsShown(grid).last, 2999);
    EXPECT_TRUE(ShownAsListed(grid, record, listed));
    eachUnderItsHeader();
    PressInGrid(grid, Qt::Key_Space);
    EXPECT_TRUE(frm.IsTicked(2999));
    const int tickedRecord = frm.RowAt(2999).RecordId;

    PressInGrid(grid, Qt::Key_Home);
    EXPECT_EQ(frm.CurrentRow(), 0);
    EXPECT_FALSE(frm.IsTicked(0));
    PressInGrid(grid, Qt::Key_PageDown, Qt::NoModifier, 30);
    EXPECT_GT(frm.CurrentRow(), 300);
    EXPECT_TRUE(ShownAsListed(grid, record, listed));
    eachUnderItsHeader();
    QScrollBar* bar = grid->verticalScrollBar();
    const int middle = DragSlider(bar, bar->maximum() / 2);
    EXPECT_NEAR(middle, bar->maximum() / 2, 40);
    EXPECT_EQ(RowsShown(grid).first, middle);
    EXPECT_TRUE(ShownAsListed(grid, record, listed));
    eachUnderItsHeader();
    auto* paged = qobject_cast<PagedSqlModel*>(frm.Model());
    ASSERT_NE(paged, nullptr);
    EXPECT_LE(paged->KeptRows(), PagedSqlModel::kKeptPages * PagedSqlModel::kPage);

    PressInGrid(grid, Qt::Key_End);
    EXPECT_TRUE(frm.IsTicked(2999)) << "the tick stays on its row";
    EXPECT_EQ(frm.RowAt(2999).RecordId, tickedRecord);
    EXPECT_EQ(frm.TickCount(), 1);

    // A new query after the jump: its own rows and length, from its first row.
    frm.DateTimePicker2->setDate(QDate(2026, 3, 14));
    ASSERT_TRUE(ClickSeen(frm.Button4));
    const QList<QVariant> half = ListedInOrder(frm, record);
    ASSERT_GT(half.size(), 1000);
    ASSERT_LT(half.size(), 2000);
    EXPECT_EQ(frm.RowCount(), half.size());
    EXPECT_EQ(RowsShown(grid).first, 0);
    ExpectShownAsListedToTheEnd(grid, record, half);
    eachUnderItsHeader();

    // Shown again on the whole month: counted beside its first page, then spanning every row.
    frm.hide();
    frm.DateTimePicker2->setDate(QDate(2026, 3, 31));
    ShowWindow(&frm);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frm.Counting(); }));
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("共1500个订单，其中1200个未同步到销售订单"));
    EXPECT_EQ(frm.RowCount(), 3000);
    ExpectShownAsListedToTheEnd(grid, record, listed);
    EXPECT_TRUE(frm.IsTicked(2999));
    frm.hide();
}

// A row is ticked where the user sees its box, and with Space on the grid; the tick stays
// on its row when the list is read again.
TEST_F(MarketWindowsTest, TheBoxAndSpaceTickTheRow)
{
    AddThreeOrders();
    TOrderListDownloadFrm frm;
    ShowList(frm);
    ShowWindow(&frm);
    QTableView* grid = frm.StringGrid1;
    const QModelIndex box = grid->model()->index(1, TOrderListDownloadFrm::ColCheck);
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.rect = grid->visualRect(box);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    option.widget = grid;
    const QRect check = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, check.center());
    EXPECT_TRUE(frm.IsTicked(1));
    EXPECT_EQ(frm.TickCount(), 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, check.center());
    EXPECT_FALSE(frm.IsTicked(1));

    frm.SetCurrentRow(2);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(frm.IsTicked(2));
    const int recordId = frm.RowAt(2).RecordId;
    frm.Button4Click();
    ASSERT_GE(RowOfRecord(frm, recordId), 0);
    EXPECT_TRUE(frm.IsTicked(RowOfRecord(frm, recordId)));
    EXPECT_EQ(frm.TickCount(), 1);

    // "勾选全部" ticks the rows listed; a wider query keeps them ticked and lists the rows
    // it adds unticked.
    AddRows({{"T4", true, "衬衫", 40, 1, QStringLiteral("买家已付款"), 40, QStringLiteral("2026-04-02 09:00:00")}});
    frm.RadioButton6Click();
    EXPECT_EQ(frm.TickCount(), 4);
    frm.DateTimePicker2->setDate(QDate(2026, 4, 30));
    frm.Button4Click();
    ASSERT_EQ(frm.RowCount(), 5);
    for (int r = 0; r < frm.RowCount(); ++r)
        EXPECT_EQ(frm.IsTicked(r), frm.RowAt(r).OrderId != QStringLiteral("T4")) << r;
    frm.hide();
}

// The grid's columns fit what they show, as in the other lists: a 19-digit order number,
// a long style, a long item name and the reason an order was not imported are not cut.
TEST_F(MarketWindowsTest, LongValuesAreShownWhole)
{
    const QString number = QStringLiteral("3141592653589793238");
    Exec(QStringLiteral("INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, "
                        "PostType, PostFee, ShopId, PdtName, StyleStr, Price, Amount, ImportFlg, ImportStr) VALUES "
                        "(?, ?, '2026-03-05 10:00:00', '一位昵称很长的买家旗舰店', '欧阳张三丰', '买家已付款，等待卖家发货', "
                        "1234.56, '快递', 12.5, 1, ?, ?, 1234.56, 1, 0, ?)"),
         {number, number, QStringLiteral("2026新款纯棉短袖T恤男士宽松圆领打底衫夏季潮流"),
          QStringLiteral("颜色分类:红色/白色拼接;尺码:175/92A"),
          QStringLiteral("规格“颜色分类:红色/白色拼接”在库中不存在")});
    TOrderListDownloadFrm frm;
    ShowList(frm);
    ShowWindow(&frm);
    QCoreApplication::processEvents();
    QStringList grid;
    for (const QString& problem : LayoutProblems(&frm))
        if (problem.contains(QStringLiteral("column")) || problem.contains(QStringLiteral("header")))
            grid << problem;
    EXPECT_TRUE(grid.isEmpty()) << grid.join(QLatin1Char('\n')).toStdString();
    frm.hide();
}

TEST_F(MarketWindowsTest, ImportFailureIsReportedNotCompleted)
{
    AddThreeOrders();
    TOrderListDownloadFrm frm;
    ShowList(frm);
    FailWrites(QStringLiteral("SellOrderItem"));
    frm.Button5Click();
    ASSERT_FALSE(msgs.Entries().isEmpty());
    EXPECT_NE(msgs.Last(), QStringLiteral("导入完成!"));
    EXPECT_EQ(msgs.Entries().last().kind, QStringLiteral("warning"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE InitOrderId = 'T1'")), 0);
    EXPECT_EQ(ImportStr("T1"), QString());
}

TEST_F(MarketWindowsTest, DownloadAsksThenOnlyOpensTheOrderPage)
{
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = 'https://trade.example.com/trade/itemlist/list_sold_items.htm' "
                        "WHERE SettingType = 'OrderDownloadUrl'"));
    TOrderListDownloadFrm frm;
    EXPECT_TRUE(m_pages.isEmpty()) << "no page view at creation";
    frm.FormShow();
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("https://trade.example.com/trade/itemlist/list_sold_items.htm"));
    EXPECT_TRUE(m_pages.isEmpty()) << "no page view before the download tab";

    msgs.Script({MessageService::No});
    frm.Button2Click();
    EXPECT_EQ(msgs.Last(), QStringLiteral("确认下载隶属于默认店铺的网上订单吗？"));
    EXPECT_EQ(frm.DownloadPage(), 0);
    EXPECT_TRUE(m_pages.isEmpty() || m_pages.last()->Visited.isEmpty());

    frm.Button2Click(); // yes
    ASSERT_EQ(m_pages.size(), 1);
    EXPECT_EQ(m_pages[0]->Visited, QStringList{frm.Edit1->text()});
    EXPECT_EQ(frm.DownloadPage(), 1);
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("正在下载订单第1页..."));

    // A local file is refused with a message.
    frm.Edit1->setText(QStringLiteral("file:///etc/passwd"));
    msgs.Clear();
    frm.Button1Click();
    EXPECT_EQ(m_pages[0]->Visited.size(), 1);
    EXPECT_EQ(msgs.Texts(), QStringList{WebAddress::RefusedText(QStringLiteral("file:///etc/passwd"))});
}

TEST_F(MarketWindowsTest, FilesThePageDownloadedAreOfferedForTheImport)
{
    TOrderListDownloadFrm frm;
    frm.FormShow();
    frm.PageControl1->setCurrentIndex(1);
    ASSERT_EQ(m_pages.size(), 1);
    StandInPage* page = m_pages[0];
    EXPECT_EQ(page->Folder, ProgramDir() + QStringLiteral("/订单下载"));
    ASSERT_TRUE(QDir().mkpath(page->Folder));
    const QString orders = MarketFileSupport::Write(page->Folder + QStringLiteral("/ExportOrderList.csv"),
                                                    MarketFileSupport::TwoOrders());
    const QString items = MarketFileSupport::Write(page->Folder + QStringLiteral("/ExportOrderDetailList.csv"),
                                                   MarketFileSupport::TwoOrdersItems());

    page->Downloaded(orders, true);
    EXPECT_TRUE(frm.StatusPanel0->text().startsWith(QStringLiteral("已下载“ExportOrderList.csv”"))) << frm.StatusPanel0->text().toStdString();
    page->Downloaded(page->Folder + QStringLiteral("/broken.csv"), false);
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("“broken.csv”没有下载完成，请重新下载。"));
    page->Downloaded(items, true);

    // Declined, the file dialogs ask (and a cancelled dialog imports nothing).
    FileDialogs::SetChooser([](FileDialogs::Kind, const QString&, const QString&) { return QString(); });
    msgs.Script({MessageService::No});
    frm.Button8Click();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("是否导入刚下载的“ExportOrderList.csv”和“ExportOrderDetailList.csv”？")});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder")), 0);
    // Taken: both files go in.
    msgs.Clear();
    msgs.Script({MessageService::Yes});
    frm.Button8Click();
    ASSERT_EQ(msgs.Texts().size(), 2);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("订单文件导入完成：新增订单2个（3行）"))) << msgs.Last().toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder")), 3);
    EXPECT_EQ(frm.PageControl1->currentIndex(), 0);
    EXPECT_EQ(frm.RowCount(), 3);
}

// ---- Detail and print --------------------------------------------------------------------

TEST_F(MarketWindowsTest, LoginMakesTheWindowsWithoutAPageView)
{
    RegisterMarketForms();
    FormRegistry::CreateAllForms();
    for (const char* name : {"TOrderListDownloadFrm", "TPdtNameEditFrm", "TDownloadSettingFrm", "TOrderDetailFrm"})
        EXPECT_NE(FormRegistry::Find(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(m_pages.isEmpty());
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
}

TEST_F(MarketWindowsTest, DetailShowsTheOrderReadsItsPageAndPrintsOnlyThen)
{
    AddThreeOrders();
    Exec(QStringLiteral("UPDATE Shop SET Name = '旗舰店' WHERE Id = 1"));
    // The shipped report project beside the program.
    ASSERT_TRUE(QDir().mkpath(ProgramDir() + QStringLiteral("/rave")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VENDREL_SOURCE_DIR "/resources/rave/TaobaoOrder.rav"),
                            ProgramDir() + QStringLiteral("/rave/TaobaoOrder.rav")));
    TOrderListDownloadFrm frm;
    ShowList(frm);

    // No order row: nothing opens.
    {
        TOrderListDownloadFrm empty;
        empty.FormShow();
        empty.Button3Click();
        EXPECT_EQ(msgs.Last(), QStringLiteral("请先选择一个订单!"));
    }

    // T1's line row is current; T1 and T2 are ticked: the grid and the printout hold T1's
    // lines only (a tick left on another order does not put its lines under T1's buyer).
    frm.SetCurrentRow(RowOf(frm, "T1", false));
    frm.SetTicked(RowOf(frm, "T1", true), true);
    frm.SetTicked(RowOf(frm, "T2", true), true);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* detail = static_cast<TOrderDetailFrm*>(d);
        EXPECT_EQ(detail->windowTitle(), QStringLiteral("订单详情"));
        // The order from its header row: the nickname with its blank stays whole.
        EXPECT_EQ(detail->Order().OrderId, QStringLiteral("T1"));
        EXPECT_EQ(detail->Order().BuyerText1, QStringLiteral("小鱼儿 的店"));
        EXPECT_EQ(detail->Order().BuyerText2, QStringLiteral("张三"));
        EXPECT_DOUBLE_EQ(detail->Order().TotalPrice, 130);
        EXPECT_EQ(detail->Edit1->text(), QStringLiteral("https://trade.example.com/detail?id=T1"));
        EXPECT_EQ(detail->Lines()->rowCount(), 2);
        EXPECT_EQ(detail->Lines()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("宝贝名称"));
        EXPECT_EQ(m_pages.size(), 1);
        StandInPage* page = m_pages.value(0);
        if (!page)
            return int(QDialog::Rejected);
        EXPECT_EQ(page->Visited, QStringList{QStringLiteral("https://trade.example.com/detail?id=T1")});

        // Before the page was read, and with a page that lacks the address row: refused.
        detail->Button5Click();
        EXPECT_EQ(msgs.Last(), QStringLiteral("请在详情页显示完后再开始打印!"));
        page->Load(DetailPage(false, OrderPage("T1")));
        EXPECT_FALSE(detail->PageRead());
        msgs.Clear();
        detail->Button5Click();
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("请在详情页显示完后再开始打印!")});

        // The address buttons.
        detail->Edit1->setText(QStringLiteral("https://trade.example.com/other"));
        detail->Button1Click();
        detail->Button2Click();
        detail->Button3Click();
        detail->Button4Click();
        EXPECT_EQ(page->Visited.mid(1), (QStringList{"https://trade.example.com/other", "https://trade.example.com/other",
                                                     "<forward>", "<back>"}));

        // The page browsed to is not the order's: it is shown, not read.
        page->Load(DetailPage(true, QStringLiteral("https://trade.example.com/other")));
        EXPECT_FALSE(detail->PageRead());
        page->Load(DetailPage(true, OrderPage("T1")));
        EXPECT_TRUE(detail->PageRead());
        EXPECT_EQ(detail->Order().Tel, QStringLiteral("13800138000"));
        // A later page changes nothing once the page was read.
        page->Load(DetailPage(false, OrderPage("T1")));
        EXPECT_TRUE(detail->PageRead());

        msgs.Clear();
        detail->Button5Click();
        EXPECT_EQ(msgs.Texts(), QStringList{SavedPdfMessage(pdf)}) << "only where the PDF went";
        return int(QDialog::Accepted);
    });
    QString proposed;
    dialogs.Then(SavePreviewTo(pdf, &proposed));
    frm.Button3Click();
    ASSERT_EQ(dialogs.Shown().size(), 2);
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("TaobaoOrder-T1.pdf"));

    const QString printed = PdfTextWithoutSpace(pdf);
    for (const char* want : {"旗舰店", "T1", "小鱼儿的店/王小二", "13800138000", "杭州市-西湖区-文三路100号", "衬衫", "长裤",
                             "壹佰叁拾元整", "请尽快发货"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(want))) << want << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("不存在的宝贝"))) << "T2's line";
}

// The detail window of orders with many lines reads them all when it opens: no statement
// stays open (and holds the data file's read lock against the other workstations) while
// the window is open.
TEST_F(MarketWindowsTest, DetailOfManyLinesHoldsNoStatementOpen)
{
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                        "INSERT INTO PdtOrder (OrderId, OrderDate, PdtName, Price, Amount, TotalPrice) "
                        "SELECT 'T9', '2026-03-09 09:00:00', '宝贝' || i, 1, 1, 300 FROM n"));
    PageViews::SetFactory({});
    WebOrderInfo order;
    order.OrderId = QStringLiteral("T9");
    TOrderDetailFrm detail;
    detail.PrepareOrder(order, {});
    EXPECT_EQ(detail.Lines()->rowCount(), 300);
    EXPECT_FALSE(detail.Lines()->canFetchMore());
    sqlite3* db = DBMgr::HandleOf(GetDBMgr()->GetConnection());
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        EXPECT_FALSE(sqlite3_stmt_busy(st)) << sqlite3_sql(st);
    EXPECT_EQ(detail.Lines()->index(299, 1).data().toString().trimmed(), QStringLiteral("宝贝1"));
}

TEST_F(MarketWindowsTest, WithoutABrowserTheDetailWindowSaysSoAndRefusesToPrint)
{
    AddThreeOrders();
    PageViews::SetFactory({});
    PdtOrderDao dao;
    const auto order = dao.GetWebOrder(QStringLiteral("T1"));
    ASSERT_TRUE(order.has_value());
    TOrderDetailFrm detail;
    detail.PrepareOrder(*order, {});
    EXPECT_EQ(detail.Lines()->rowCount(), 2);
    EXPECT_EQ(detail.PageView(), nullptr);
    detail.Button1Click();
    detail.Button5Click();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("请在详情页显示完后再开始打印!")});
    bool labelled = false;
    for (QLabel* l : detail.findChildren<QLabel*>())
        labelled = labelled || l->text() == PageViews::UnavailableText();
    EXPECT_TRUE(labelled);
}

// An order imported from files while no order download address was set (下载设置) has no
// detail page address. 订单详情/打印 on it opens no page and warns about no address the user
// never typed; the page's place says why, and 打印订单 says what the printout needs. Once
// the address is set, the order's page opens from it, as the import makes it.
TEST_F(MarketWindowsTest, AnOrderWithoutADetailPageAddressOpensNoPageAndItsPrintoutSaysWhatItNeeds)
{
    AddThreeOrders();
    Exec(QStringLiteral("UPDATE PdtOrder SET DetailUrl = '' WHERE OrderId = 'T1'"));
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = '' WHERE SettingType = 'OrderDownloadUrl'"));
    TOrderListDownloadFrm frm;
    ASSERT_NO_FATAL_FAILURE(ShowList(frm));
    frm.SetCurrentRow(RowOf(frm, "T1", true));
    const auto noAddressShown = [](TOrderDetailFrm* detail) {
        for (QLabel* l : detail->findChildren<QLabel*>())
            if (l->text() == TOrderDetailFrm::NoAddressText() && l->isVisible())
                return true;
        return false;
    };
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* detail = static_cast<TOrderDetailFrm*>(d);
        ShowWindow(detail);
        EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(detail->Edit1->text().isEmpty());
        for (StandInPage* page : m_pages)
            EXPECT_TRUE(page->Visited.isEmpty()) << "no page opened";
        EXPECT_TRUE(noAddressShown(detail));
        EXPECT_EQ(detail->Lines()->rowCount(), 2) << "the lines are shown all the same";
        EXPECT_TRUE(PressShown(detail->Button5));
        EXPECT_EQ(msgs.Texts(), QStringList{TOrderDetailFrm::NoAddressPrintText()});
        detail->hide();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(PressShown(frm.Button3));
    ASSERT_EQ(dialogs.Shown().size(), 1);
    const QString printNeeds = TOrderDetailFrm::NoAddressPrintText();
    EXPECT_TRUE(printNeeds.contains(QStringLiteral("下载设置")) && printNeeds.contains(QStringLiteral("订单下载网址")))
        << "names the setting";

    // The address set in 下载设置: the page opens, and the printout waits for it.
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = 'https://trade.example.com/trade/itemlist/list_sold_items.htm' "
                        "WHERE SettingType = 'OrderDownloadUrl'"));
    const QString detailPage = QStringLiteral("https://trade.example.com/trade/detail/trade_item_detail.htm?bizOrderId=T1");
    msgs.Clear();
    dialogs.Then([&](QDialog* d) {
        auto* detail = static_cast<TOrderDetailFrm*>(d);
        ShowWindow(detail);
        EXPECT_EQ(detail->Edit1->text(), detailPage);
        if (m_pages.isEmpty()) {
            ADD_FAILURE() << "no page view";
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(m_pages.last()->Visited, QStringList{detailPage});
        EXPECT_TRUE(m_pages.last()->Widget()->isVisible());
        EXPECT_FALSE(noAddressShown(detail));
        EXPECT_TRUE(PressShown(detail->Button5));
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("请在详情页显示完后再开始打印!")});
        detail->hide();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(PressShown(frm.Button3));
    ASSERT_EQ(dialogs.Shown().size(), 2);
}

// The window opened on an order with a page that has not finished loading, then on an
// order without an address: the first order's page, finishing late, is not read into the
// second, and 打印订单 still says what the printout needs.
TEST_F(MarketWindowsTest, APageFinishingLateIsNotReadIntoAnOrderWithoutAnAddress)
{
    AddThreeOrders();
    Exec(QStringLiteral("UPDATE PdtOrder SET DetailUrl = '' WHERE OrderId = 'T1'"));
    Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = '' WHERE SettingType = 'OrderDownloadUrl'"));
    PdtOrderDao dao;
    const auto withPage = dao.GetWebOrder(QStringLiteral("T2"));
    const auto without = dao.GetWebOrder(QStringLiteral("T1"));
    ASSERT_TRUE(withPage && without);
    ASSERT_FALSE(withPage->DetailUrl.isEmpty());
    TOrderDetailFrm detail;
    detail.PrepareOrder(*withPage, {});
    ASSERT_EQ(m_pages.size(), 1);
    detail.PrepareOrder(*without, {});
    ShowWindow(&detail);
    m_pages.last()->Load(DetailPage(true, withPage->DetailUrl)); // the page of T2, finishing now
    EXPECT_FALSE(detail.PageRead());
    EXPECT_TRUE(detail.Order().City.isEmpty()) << detail.Order().City.toStdString();
    EXPECT_TRUE(PressShown(detail.Button5));
    EXPECT_EQ(msgs.Texts(), QStringList{TOrderDetailFrm::NoAddressPrintText()});
    detail.hide();
}


// ---- Shown again -------------------------------------------------------------------------

// The batch change, the download settings and the detail window are made once and opened
// again and again: each opening shows what it is opened on, as a window made afresh shows
// it, whatever was chosen, typed or read in the opening before, and writes only that.
TEST_F(MarketWindowsTest, EachDialogShowsWhatItIsOpenedOnAndNothingOfTheOpeningBefore)
{
    AddThreeOrders();
    const int wang = AddSalesperson(QStringLiteral("小王"));
    const int t1Line = Value(QStringLiteral("SELECT MIN(RecordId) FROM PdtOrder WHERE OrderId = 'T1'")).toInt();
    const int t2 = Value(QStringLiteral("SELECT RecordId FROM PdtOrder WHERE OrderId = 'T2'")).toInt();
    PdtOrderDao dao;

    // The batch change: the salesperson of T1 changed, then T2 opened for its item name.
    {
        TPdtNameEditFrm reused;
        reused.PrepareForOrders(dao, QStringLiteral("长裤"), -1, {t1Line}, {QStringLiteral("T1")});
        reused.show();
        reused.RadioButton2->setChecked(true);
        reused.RadioButton2Click();
        ASSERT_TRUE(SelectComboId(reused.ComboBox1, wang));
        reused.Button1Click();
        ASSERT_TRUE(reused.Changed());
        reused.PrepareForOrders(dao, QStringLiteral("不存在的宝贝"), -1, {t2}, {QStringLiteral("T2")});
        reused.show();
        TPdtNameEditFrm fresh;
        fresh.PrepareForOrders(dao, QStringLiteral("不存在的宝贝"), -1, {t2}, {QStringLiteral("T2")});
        fresh.show();
        EXPECT_TRUE(ShowSameFields(&reused, &fresh));
        EXPECT_TRUE(reused.RadioButton1->isChecked()) << "the item name, as in a fresh dialog";
        fresh.reject();
        reused.Edit1->setText(QStringLiteral("新宝贝"));
        reused.Button1Click();
        EXPECT_EQ(Value(QStringLiteral("SELECT PdtName FROM PdtOrder WHERE RecordId = ?"), {t2}).toString(),
                  QStringLiteral("新宝贝"));
        EXPECT_EQ(Value(QStringLiteral("SELECT SaleId FROM PdtOrder WHERE RecordId = ?"), {t2}).toInt(), -1)
            << "no salesperson written";
    }

    // The settings: what was typed and not stored is gone; what another workstation stored
    // meanwhile is shown.
    {
        TDownloadSettingFrm reused;
        reused.show();
        reused.Edit1->setText(QStringLiteral("https://typed.example.com/"));
        reused.reject();
        Exec(QStringLiteral("UPDATE SysSetting SET SettingValue = 'https://other.example.com/' "
                            "WHERE SettingType = 'OrderDownloadUrl'"));
        reused.show();
        TDownloadSettingFrm fresh;
        fresh.show();
        EXPECT_TRUE(ShowSameFields(&reused, &fresh));
        EXPECT_EQ(reused.Edit2->text(), QStringLiteral("https://other.example.com/"));
        fresh.reject();
        reused.Button1Click();
        EXPECT_EQ(Value(QStringLiteral("SELECT SettingValue FROM SysSetting WHERE SettingType = 'PdtDownloadUrl'")).toString(),
                  QString());
    }

    // The detail window: T1's page read, then T2 opened: T2's address, lines and an unread page.
    {
        TOrderDetailFrm reused;
        reused.PrepareOrder(*dao.GetWebOrder(QStringLiteral("T1")), {});
        reused.show();
        ASSERT_EQ(m_pages.size(), 1);
        m_pages[0]->Load(DetailPage(true, OrderPage("T1")));
        ASSERT_TRUE(reused.PageRead());
        reused.hide();
        reused.PrepareOrder(*dao.GetWebOrder(QStringLiteral("T2")), {});
        reused.show();
        TOrderDetailFrm fresh;
        fresh.PrepareOrder(*dao.GetWebOrder(QStringLiteral("T2")), {});
        fresh.show();
        EXPECT_TRUE(ShowSameFields(&reused, &fresh));
        EXPECT_FALSE(reused.PageRead());
        EXPECT_EQ(reused.Order().OrderId, QStringLiteral("T2"));
        EXPECT_EQ(reused.Order().Tel, fresh.Order().Tel) << "nothing read from T1's page";
        msgs.Clear();
        reused.Button5Click();
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("请在详情页显示完后再开始打印!")});
        fresh.hide();
        reused.hide();
    }
}

// ---- Long work over every ticked row --------------------------------------------------------

// More rows than one page of the ticked rows: `orders` March orders "L1".."Ln" of two rows
// (长裤 then the header row, 衬衫), shipped, so that each import takes one of each from
// stock.
class MarketLongWorkTest : public MarketWindowsTest {
protected:
    static constexpr int kOrders = PdtOrderDao::kRowsPart / 2 + 100;
    void SetUp() override
    {
        MarketWindowsTest::SetUp();
        ProgressDlg::SetShowAfterMs(0); // the progress window at once, however quick the work
        Build::AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
        Build::AddProduct(QStringLiteral("B"), QStringLiteral("长裤"));
        Build::SetStock(QStringLiteral("A"), QString(), 1, 100000, 2);
        Build::SetStock(QStringLiteral("B"), QString(), 1, 100000, 3);
        Exec(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?), "
                 "r(i, head) AS (SELECT i, 0 FROM n UNION ALL SELECT i, 1 FROM n) "
                 "INSERT INTO PdtOrder (OrderShowId, OrderId, OrderDate, NickName, UserName, State, TotalPrice, "
                 "PostType, PostFee, ShopId, PdtName, StyleStr, Price, Amount, ImportFlg, ImportStr) "
                 "SELECT CASE WHEN head THEN 'L' || i ELSE '' END, 'L' || i, "
                 "printf('2026-03-%02d %02d:%02d:00', 1 + i % 28, i % 24, i % 60), '买家', '张三', "
                 "CASE WHEN head THEN '卖家已发货' ELSE '' END, 20, '快递', 0, 1, "
                 "CASE WHEN head THEN '衬衫' ELSE '长裤' END, '', 10, 1, 0, '' FROM r ORDER BY i, head"),
             {kOrders});
    }
    void TearDown() override
    {
        ProgressDlg::SetShowAfterMs(-1);
        MarketWindowsTest::TearDown();
    }
    // The list over March, on the screen, every row ticked.
    void ShowAllTicked(TOrderListDownloadFrm& frm)
    {
        ShowList(frm);
        frm.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
        ClickSeen(frm.RadioButton6);
        ASSERT_TRUE(frm.RadioButton6->isChecked());
        ASSERT_EQ(frm.ListedCount().Orders, kOrders);
    }
    static double Stock(const char* code) { return Build::GetStock(QString::fromLatin1(code), QString(), 1).count; }
};

// "同步勾选订单" over every row: reading the ticked rows and the import each show their
// progress; cancelled while reading, nothing is imported; cancelled part way through the
// import, every order is either in the sales orders with its stock moved and its outcome,
// or as it was, and the message says how many of each.
TEST_F(MarketLongWorkTest, TheImportOfEveryTickedOrderShowsItsProgressAndACancelKeepsEachOrderWhole)
{
    TOrderListDownloadFrm frm;
    ShowAllTicked(frm);

    QStringList seen;
    {
        WhileProgress cancel([&](ProgressDlg* p) {
            if (seen.isEmpty()) {
                seen << p->windowTitle() << p->Label1->text();
                const QStringList problems = LayoutProblems(p);
                EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
                ClickSeen(p->Button1);
            }
        });
        msgs.Clear();
        frm.Button6Click();
    }
    ASSERT_EQ(seen.size(), 2) << "the progress window was shown";
    EXPECT_EQ(seen[0], QStringLiteral("同步勾选订单"));
    EXPECT_TRUE(seen[1].startsWith(QStringLiteral("正在读取勾选的订单"))) << seen[1].toStdString();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("已取消同步勾选订单，没有同步任何订单。")});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE ImportFlg <> 0")), 0);
    EXPECT_EQ(ProgressDlg::Current(), nullptr);

    QString counted;
    {
        WhileProgress cancel([&](ProgressDlg* p) {
            if (!counted.isEmpty() || !p->Label1->text().startsWith(QStringLiteral("正在同步订单")) ||
                p->ProgressBar1->value() <= 0)
                return;
            counted = p->Label2->text();
            const QStringList problems = LayoutProblems(p);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
            ClickSeen(p->Button1);
        });
        msgs.Clear();
        frm.Button6Click();
    }
    EXPECT_TRUE(counted.endsWith(QStringLiteral(" / %1 个订单").arg(kOrders))) << counted.toStdString();
    ASSERT_EQ(msgs.Texts().size(), 1);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^同步已取消：取消前已处理(\\d+)个订单（其中(\\d+)个已导入销售订单），其余(\\d+)个订单没有处理，"
                                          "保持原样，可以再次同步。$"))
            .match(msgs.Last());
    ASSERT_TRUE(m.hasMatch()) << msgs.Last().toStdString();
    const int done = m.captured(1).toInt(), imported = m.captured(2).toInt(), left = m.captured(3).toInt();
    EXPECT_GT(done, 0);
    EXPECT_GT(left, 0);
    EXPECT_EQ(imported, done);
    EXPECT_EQ(done + left, kOrders);
    EXPECT_EQ(msgs.Entries().first().kind, QStringLiteral("info"));
    // Each order whole or untouched.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), done);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE ImportFlg = 1")), 2 * done);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE ImportFlg = 0 AND ImportStr = ''")), 2 * left);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder p WHERE ImportFlg = 1 AND NOT EXISTS "
                                   "(SELECT 1 FROM SellOrders s WHERE s.InitOrderId = p.OrderId)")),
              0);
    EXPECT_DOUBLE_EQ(Stock("A"), 100000 - done);
    EXPECT_DOUBLE_EQ(Stock("B"), 100000 - done);
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("共%1个订单，其中%2个未同步到销售订单").arg(kOrders).arg(left));
}

// "同步所有订单" cancelled part way: its outcome is told as the progress window closes,
// before the list is read again (over years of orders that reading takes seconds); the
// list is read again after it.
TEST_F(MarketLongWorkTest, TheSyncOfAllOrdersTellsItsOutcomeBeforeTheListIsReadAgain)
{
    // Notes what the window shows at the moment a message comes.
    struct SeenAtMessage : MessageRecorder {
        std::function<void()> seen;
        void Information(QWidget* w, const QString& text, const QString& title) override
        {
            seen();
            MessageRecorder::Information(w, text, title);
        }
        void Warning(QWidget* w, const QString& text, const QString& title) override
        {
            seen();
            MessageRecorder::Warning(w, text, title);
        }
    } told;
    TOrderListDownloadFrm frm;
    ShowList(frm);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    const QString before = frm.StatusPanel0->text();
    ASSERT_EQ(before, QStringLiteral("共%1个订单，其中%1个未同步到销售订单").arg(kOrders));
    QString shownAtMessage;
    bool progressShown = true;
    told.seen = [&] {
        shownAtMessage = frm.StatusPanel0->text();
        progressShown = ProgressDlg::Current() && ProgressDlg::Current()->isVisible();
    };
    {
        WhileProgress cancel([&](ProgressDlg* p) {
            if (p->ProgressBar1->value() > 0 && !p->Cancelled())
                ClickSeen(p->Button1);
        });
        frm.Button5Click();
    }
    ASSERT_EQ(told.Texts().size(), 1);
    EXPECT_TRUE(told.Last().startsWith(QStringLiteral("同步已取消："))) << told.Last().toStdString();
    EXPECT_FALSE(progressShown) << "the progress window was still shown";
    EXPECT_EQ(shownAtMessage.toStdString(), before.toStdString()) << "the list was read again before the outcome was told";
    const int imported = Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders"));
    ASSERT_GT(imported, 0);
    EXPECT_EQ(frm.StatusPanel0->text().toStdString(),
              QStringLiteral("共%1个订单，其中%2个未同步到销售订单").arg(kOrders).arg(kOrders - imported).toStdString());
}

// "批量订单修改" over every row: cancelled while the ticked rows are read, no dialog opens
// and nothing changes; cancelled while the names are written, the part written stays, the
// dialog says how many rows it changed and stays open, and the list shows the new names.
TEST_F(MarketLongWorkTest, TheBatchChangeOfEveryTickedRowCanBeCancelledWhileReadingAndWriting)
{
    TOrderListDownloadFrm frm;
    ShowAllTicked(frm);
    ModalScript dialogs;
    {
        WhileProgress cancel([&](ProgressDlg* p) { ClickSeen(p->Button1); });
        msgs.Clear();
        frm.Button7Click();
        EXPECT_GT(cancel.ticks, 0);
    }
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("已取消批量订单修改，没有修改任何订单。")});
    EXPECT_TRUE(dialogs.Shown().isEmpty());

    const int rows = 2 * kOrders, part = PdtOrderDao::kBatchPart;
    bool stayed = false, changed = false;
    dialogs.Then([&](QDialog* d) {
        auto* dlg = static_cast<TPdtNameEditFrm*>(d);
        dlg->Edit1->setText(QStringLiteral("新名"));
        WhileProgress cancel([&](ProgressDlg* p) {
            if (p->ProgressBar1->value() > 0 && !p->Cancelled())
                ClickSeen(p->Button1);
        });
        msgs.Clear();
        dlg->Button1Click();
        stayed = dlg->result() != QDialog::Accepted;
        changed = dlg->Changed();
        return dlg->result();
    });
    frm.Button7Click();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("已取消修改：已修改%1行，其余%2行没有修改。").arg(part).arg(rows - part)});
    EXPECT_TRUE(stayed) << "the dialog stays open";
    EXPECT_TRUE(changed);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE PdtName = '新名'")), part);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE PdtName IN ('衬衫', '长裤')")), rows - part);
    // The list shows the names as they are now.
    EXPECT_EQ(frm.CellText(0, TOrderListDownloadFrm::ColPdtName), frm.RowAt(0).PdtName);
    EXPECT_EQ(frm.RowAt(0).PdtName,
              Value(QStringLiteral("SELECT PdtName FROM PdtOrder WHERE RecordId = ?"), {frm.RowAt(0).RecordId}).toString());
}

// A new query after "勾选全部" first notes the rows ticked, showing its progress; cancelled,
// the list stays as it was with every row ticked. A list in which no ticked row is left
// never imports every pending order.
TEST_F(MarketLongWorkTest, ANewQueryAfterTickingAllCanBeCancelledAndAnEmptyListImportsNothing)
{
    TOrderListDownloadFrm frm;
    ShowAllTicked(frm);
    const int shownRows = frm.RowCount();
    frm.DateTimePicker1->setDate(QDate(2026, 3, 20));
    {
        WhileProgress cancel([&](ProgressDlg* p) { ClickSeen(p->Button1); });
        msgs.Clear();
        ClickSeen(frm.Button4);
        EXPECT_GT(cancel.ticks, 0);
    }
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
    EXPECT_EQ(frm.ListedCount().Orders, kOrders) << "the list stays as it was";
    EXPECT_EQ(frm.RowCount(), shownRows);
    EXPECT_EQ(frm.TickCount(), 2 * kOrders);

    ClickSeen(frm.Button4);
    const int later = Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE OrderShowId <> '' AND OrderDate >= '2026-03-20'"));
    EXPECT_EQ(frm.ListedCount().Orders, later);
    EXPECT_EQ(frm.TickedRows().size(), 2 * later) << "the rows ticked before stay ticked";
    EXPECT_TRUE(frm.IsTicked(0));

    // A period without orders, every row ticked: nothing to take in.
    frm.DateTimePicker1->setDate(QDate(2025, 1, 1));
    frm.DateTimePicker2->setDate(QDate(2025, 1, 31));
    ClickSeen(frm.Button4);
    ASSERT_EQ(frm.RowCount(), 0);
    ClickSeen(frm.RadioButton7);
    ClickSeen(frm.RadioButton6);
    msgs.Clear();
    frm.Button6Click();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("列表中没有勾选的订单，没有同步任何订单。")});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 0);
}

} // namespace

// The order list shown, hidden, and shown again after its order was replaced by another
// that reads the same (same buyer, item, day, line count) but for its money, as another
// workstation's import leaves it: the grid shows the new order's price and total, the
// rows are that order's, and the tick given to the old order does not pass to the new.
TEST_F(MarketWindowsTest, ShownAgainTheListShowsTheMoneyOfTheOrdersStoredNow)
{
    Build::AddProduct(QStringLiteral("A"), QStringLiteral("衬衫"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 10:00:00"));
    MarketRow first{"T5", true, "衬衫", 40, 2, QStringLiteral("买家已付款"), 80, today};
    AddRows({first});
    TOrderListDownloadFrm frm;
    ShowWindow(&frm);
    frm.DateTimePicker1->setDate(QDate::currentDate().addDays(-1));
    frm.DateTimePicker2->setDate(QDate::currentDate());
    ASSERT_TRUE(ClickSeen(frm.Button4));
    ASSERT_EQ(frm.RowCount(), 1);
    const QStringList money{frm.CellText(0, TOrderListDownloadFrm::ColPrice), frm.CellText(0, TOrderListDownloadFrm::ColTotal)};
    EXPECT_EQ(money, (QStringList{"40", "80"}));
    frm.SetTicked(0, true);
    const QString buyer = frm.CellText(0, TOrderListDownloadFrm::ColBuyer);
    frm.hide();

    Exec(QStringLiteral("DELETE FROM PdtOrder"));
    MarketRow second = first;
    second.orderId = QStringLiteral("T6");
    second.price = 45.5;
    second.total = 91;
    AddRows({second});
    ShowWindow(&frm);
    ASSERT_EQ(frm.RowCount(), 1);
    EXPECT_EQ(frm.CellText(0, TOrderListDownloadFrm::ColBuyer), buyer);
    EXPECT_EQ(frm.CellText(0, TOrderListDownloadFrm::ColPdtName), QStringLiteral("衬衫"));
    EXPECT_EQ(frm.CellText(0, TOrderListDownloadFrm::ColPrice), QStringLiteral("45.5"));
    EXPECT_EQ(frm.CellText(0, TOrderListDownloadFrm::ColTotal), QStringLiteral("91"));
    EXPECT_EQ(frm.RowAt(0).OrderId, QStringLiteral("T6"));
    EXPECT_DOUBLE_EQ(frm.RowAt(0).TotalPrice, 91);
    EXPECT_FALSE(frm.IsTicked(0));
    EXPECT_TRUE(frm.TickedRows().isEmpty()) << "the old order's tick names no row of the list";
    frm.hide();
}
