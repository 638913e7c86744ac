// "销售订单下载管理" in the started program, as a new user goes: the slot opens the order
// window; the order files downloaded from the marketplace go into the list and from there
// into sales orders, moving stock and the month's value by exactly their lines; the same
// files again add nothing, a later download moves the order on; bad files and rows are
// refused with their reasons and book nothing. The window opens the download settings;
// the sales menu's 客户帐务往来 opens the clients' account history.
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/MainFrm.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/WaitDlg.h"
#include "finance/ui/FinanceHistoryFrm.h"
#include "products/PdtStyleDao.h"
#include "sales/MarketFileSupport.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"
#include "sales/ui/DownloadSettingFrm.h"
#include "sales/ui/OrderListDownloadFrm.h"
#include "support/ProgramTest.h"
#include "support/SeenInput.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using namespace MarketFileSupport;

struct Build : OrderTest {
    using OrderTest::AddProduct;
    using OrderTest::AddWarehouse;
    using OrderTest::GetStock;
    using OrderTest::MonthCost;
    using OrderTest::SetStock;
    using OrderTest::SyncMonthCost;
    using OrderTest::TotalStockValue;
};

class MarketOrderSlotTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        FileDialogs::SetChooser({});
        StartedProgramTest::TearDown();
    }

    // The order window opened from its slot and used by `use` while it is shown, then left.
    void InOrderWindow(const std::function<void(TOrderListDownloadFrm*)>& use)
    {
        ModalScript dialogs;
        dialogs.Then([&](QDialog* d) {
            auto* frm = qobject_cast<TOrderListDownloadFrm*>(d);
            EXPECT_NE(frm, nullptr);
            if (!frm)
                return int(QDialog::Rejected);
            frm->show();
            use(frm);
            frm->hide();
            return int(QDialog::Rejected);
        });
        Main()->Container()->OpenModulForm(1, 3);
        ASSERT_EQ(dialogs.Shown().size(), 1);
    }

    // The shop's goods: "衬衫, 纯棉" in red XL (10 at 20) and 长裤 (10 at 30), in the
    // default warehouse; the month's value is the stock's.
    void StockTheShop()
    {
        PdtStyleDao styles;
        StyleInfo colour, size;
        colour.StyleName = QStringLiteral("颜色分类");
        size.StyleName = QStringLiteral("尺码");
        const int c = int(styles.AddStyle(colour)), s = int(styles.AddStyle(size));
        const int red = int(styles.AddStyleItem(c, QStringLiteral("红色"))), xl = int(styles.AddStyleItem(s, QStringLiteral("XL")));
        GetCommonInfo()->StyleListDirty = true;
        Build::AddProduct(QStringLiteral("A"), QStringLiteral("衬衫, 纯棉"));
        Build::AddProduct(QStringLiteral("B"), QStringLiteral("长裤"));
        for (int group : {c, s})
            BaseDao().ExecSql(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('A', ?)"), {group});
        m_redXl = QStringLiteral("%1:%2,%3:%4").arg(c).arg(red).arg(s).arg(xl);
        Build::SetStock(QStringLiteral("A"), m_redXl, 1, 10, 20);
        Build::SetStock(QStringLiteral("B"), QString(), 1, 10, 30);
        Build::SyncMonthCost();
    }
    double Stock(const QString& code) const
    {
        return Build::GetStock(code, code == QStringLiteral("A") ? m_redXl : QString(), 1).count;
    }
    static int Count(const QString& sql)
    {
        return BaseDao().Scalar(sql, {}, 0).toInt();
    }

    // Presses the visible control: a picture button at its picture, anything else in
    // its middle. On the order window the picture stands in the tab shown.
    static void Press(FrmBase* frm, QPushButton* button)
    {
        TMyButton1* picture = frm->PictureOf(button);
        QWidget* target = picture && picture->ClickArea() && picture->ClickArea()->isVisible() ? picture->ClickArea()
                                                                                                   : static_cast<QWidget*>(button);
        ASSERT_TRUE(target->isVisible()) << button->objectName().toStdString();
        if (auto* orders = qobject_cast<TOrderListDownloadFrm*>(frm))
            ASSERT_TRUE(orders->PageControl1->currentWidget()->isAncestorOf(target))
                << button->objectName().toStdString() << " is not in its tab";
        QTest::mouseMove(target);
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // Chooses the files in the two file dialogs the import asks in.
    static void Choose(const QStringList& files)
    {
        auto left = std::make_shared<QStringList>(files);
        FileDialogs::SetChooser([left](FileDialogs::Kind, const QString&, const QString&) {
            return left->isEmpty() ? QString() : left->takeFirst();
        });
    }
    // Imports the files through the download tab's button.
    void ImportFiles(TOrderListDownloadFrm* frm, const QString& orders, const QString& items)
    {
        QTabBar* tabs = frm->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(frm->PageControl1->currentIndex(), 1);
        Choose({orders, items});
        msgs.Clear();
        Press(frm, frm->Button8);
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_redXl;
};

TEST_F(MarketOrderSlotTest, Slot14TakesDownloadedOrdersIntoSalesOrdersOnce)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    StockTheShop();
    const double value = Build::MonthCost();
    ASSERT_DOUBLE_EQ(value, 10 * 20 + 10 * 30);
    const QString orders = Write(Path(QStringLiteral("ExportOrderList.csv")), TwoOrders());
    const QString items = Write(Path(QStringLiteral("ExportOrderDetailList.csv")), TwoOrdersItems());
    QString laterText = TwoOrders();
    laterText.replace(QStringLiteral("\"买家已付款，等待卖家发货\""), QStringLiteral("交易成功"));
    const QString later = Write(Path(QStringLiteral("later.csv")), laterText);

    TMainFrm* main = Main();
    main->show();
    // The sales module from the left bar, then its fourth icon.
    main->LeftBarMouseMove(100, 44 + 43 * 1);
    main->HighlightPress();
    main->HighlightRelease();
    TFrmContainer* container = main->Container();
    ASSERT_EQ(container->Caption(3)->text(), QStringLiteral("销售订单下载管理"));
    ASSERT_TRUE(container->Icon(3)->isVisible());

    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* frm = qobject_cast<TOrderListDownloadFrm*>(d);
        EXPECT_NE(frm, nullptr);
        if (!frm)
            return int(QDialog::Rejected);
        frm->show();
        EXPECT_EQ(frm->windowTitle(), QStringLiteral("订单管理"));
        EXPECT_EQ(frm->RowCount(), 0);

        // The files go into the list; the list shows them, the new orders first.
        ImportFiles(frm, orders, items);
        EXPECT_EQ(msgs.Texts(),
                  QStringList{QStringLiteral("订单文件导入完成：新增订单2个（3行），更新订单状态0个，没有变化的订单0个。\n"
                                             "新增和更新的订单要记入销售订单，请按“同步所有订单”或“同步勾选订单”。")});
        EXPECT_EQ(frm->PageControl1->currentIndex(), 0);
        EXPECT_EQ(frm->RowCount(), 3);
        EXPECT_EQ(frm->CellText(0, TOrderListDownloadFrm::ColPdtName), QStringLiteral("衬衫, 纯棉"));
        EXPECT_EQ(frm->CellText(0, TOrderListDownloadFrm::ColStyle), QStringLiteral("颜色分类:红色/尺码:XL"));
        EXPECT_EQ(frm->CellText(2, TOrderListDownloadFrm::ColBuyer), QStringLiteral("老\"王\" 李四"));
        EXPECT_EQ(frm->StatusPanel0->text(), QStringLiteral("共2个订单，其中2个未同步到销售订单"));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 0);

        // Into sales orders: 1001 paid (nothing leaves), 1002 shipped (3 长裤 leave).
        msgs.Clear();
        Press(frm, frm->Button5);
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("导入完成!")});
        EXPECT_EQ(frm->StatusPanel0->text(), QStringLiteral("共2个订单，其中0个未同步到销售订单"));
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("A")), 10);
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("B")), 7);
        EXPECT_DOUBLE_EQ(Build::MonthCost(), value - 3 * 30);
        EXPECT_DOUBLE_EQ(Build::MonthCost(), Build::TotalStockValue());

        // The same files again add nothing, and nothing is left to import.
        ImportFiles(frm, orders, items);
        EXPECT_EQ(msgs.Last(), QStringLiteral("订单文件导入完成：新增订单0个（0行），更新订单状态0个，没有变化的订单2个。\n"
                                              "没有新增或更新的订单。"));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder")), 3);
        Press(frm, frm->Button5);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 2);
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("B")), 7);

        // A later download: 1001 is now 交易成功; its goods leave when it is imported.
        ImportFiles(frm, later, items);
        EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("订单文件导入完成：新增订单0个（0行），更新订单状态1个，没有变化的订单1个。")))
            << msgs.Last().toStdString();
        EXPECT_EQ(frm->CellText(0, TOrderListDownloadFrm::ColOrderId), QStringLiteral("1001"))
            << "the order waiting for its import comes first";
        frm->SetTicked(0, true);
        msgs.Clear();
        Press(frm, frm->Button6);
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("导入完成!")});
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 2);
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("A")), 8);
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("B")), 6);
        EXPECT_DOUBLE_EQ(Build::MonthCost(), value - 3 * 30 - (2 * 20 + 30));
        EXPECT_DOUBLE_EQ(Build::MonthCost(), Build::TotalStockValue());
        frm->hide();
        return int(QDialog::Rejected);
    });
    // The hover shows the marker over the icon; the press and release on it open the slot.
    QTest::mouseMove(container->Icon(3));
    QWidget* marker = container->MarkerLabel();
    ASSERT_TRUE(marker->isVisible());
    QTest::mouseClick(marker, Qt::LeftButton);
    ASSERT_EQ(dialogs.Shown().size(), 1);

    const auto o1 = OrderDao().GetSellOrderByInitOrderId(QStringLiteral("1001"));
    const auto o2 = OrderDao().GetSellOrderByInitOrderId(QStringLiteral("1002"));
    ASSERT_TRUE(o1 && o2);
    const auto first = OrderDao().GetSellOrder(o1->Id);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->SellState, 91);
    EXPECT_EQ(first->NickName, QStringLiteral("小鱼儿"));
    EXPECT_DOUBLE_EQ(first->OrderPrice, 130);
    EXPECT_DOUBLE_EQ(first->AllIncome, 138);
    ASSERT_EQ(first->Items.size(), 2);
    EXPECT_EQ(first->Items[0].PdtStyleStringName, QStringLiteral("红色/XL"));  // as the stock list writes it
    EXPECT_EQ(OrderDao().GetSellOrder(o2->Id)->SellState, 90);
    main->hide();
}

TEST_F(MarketOrderSlotTest, BadFilesAndRowsAreRefusedWithTheirReasonsAndBookNothing)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    StockTheShop();
    const QString items = Write(Path(QStringLiteral("items.csv")), TwoOrdersItems());
    auto one = [&](const QString& name, const QString& row) { return Write(Path(name), OrdersHeader() + row); };
    const QString good2 = QStringLiteral("1002,老王,,,0,150,交易成功,,李四,地址,EMS,,2026-03-06 09:30:00,,,\r\n");
    QString noNumber = TwoOrders();
    noNumber.replace(QStringLiteral("买家实际支付金额"), QStringLiteral("实付"));
    struct Case {
        const char* what;
        QString orders;
        QString message; // what the window says
        int rowsAdded;   // PdtOrder rows (the good order 1002 where it is in the file)
    };
    const QString none = QStringLiteral("。没有导入任何订单。");
    const QList<Case> cases{
        {"a column missing", Write(Path(QStringLiteral("n.csv")), noNumber),
         QStringLiteral("订单文件“n.csv”缺少“买家实际支付金额”列，不能导入") + none, 0},
        {"not an order list", Write(Path(QStringLiteral("x.csv")), QStringLiteral("名称,数量\n衬衫,1\n")),
         QStringLiteral("文件“x.csv”不是订单列表文件：第一行应是“订单编号”“买家会员名”等列名（订单文件）"
                        "或“订单编号”“标题”“价格”“购买数量”等列名（宝贝明细文件）") + none, 0},
        {"an unknown state", one(QStringLiteral("s.csv"), QStringLiteral("1001,小鱼儿,,,0,138,退款中,,张三,地址,快递,,2026-03-05 10:00:00,,,\r\n") + good2),
         QStringLiteral("订单文件第2行：订单状态“退款中”无法识别"), 1},
        {"a bad time", one(QStringLiteral("t.csv"), QStringLiteral("1001,小鱼儿,,,0,138,交易成功,,张三,地址,快递,,昨天,,,\r\n") + good2),
         QStringLiteral("订单文件第2行：订单创建时间“昨天”无法识别"), 1},
        {"a total that is no number", one(QStringLiteral("p.csv"), QStringLiteral("1001,小鱼儿,,,0,一百,交易成功,,张三,地址,快递,,2026-03-05 10:00:00,,,\r\n") + good2),
         QStringLiteral("订单文件第2行：订单金额“一百”不是有效的数字"), 1},
    };
    InOrderWindow([&](TOrderListDownloadFrm* frm) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            BaseDao().ExecSql(QStringLiteral("DELETE FROM PdtOrder"));
            ImportFiles(frm, c.orders, items);
            EXPECT_EQ(msgs.Entries().size(), 1);
            EXPECT_EQ(msgs.Entries().value(0).kind, QStringLiteral("warning"));
            EXPECT_TRUE(msgs.Last().contains(c.message)) << msgs.Last().toStdString();
            EXPECT_FALSE(msgs.Last().contains(QStringLiteral("导入完成"))) << msgs.Last().toStdString();
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE ImportFlg <> 2")), c.rowsAdded);
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE OrderId = '1001' AND ImportFlg <> 2")), 0);
            // A refused order stays in the list, marked, with its reason; a file refused
            // whole leaves nothing.
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE OrderId = '1001' AND ImportFlg = 2")),
                      c.rowsAdded > 0 ? 2 : 0);
            if (c.rowsAdded > 0)
                EXPECT_EQ(BaseDao()
                              .Scalar(QStringLiteral("SELECT ImportStr FROM PdtOrder WHERE OrderId = '1001' AND OrderShowId <> ''"))
                              .toString(),
                          QStringLiteral("不能导入：") + c.message);
            // The rest goes on: the good order imports; the refused one books nothing.
            QTabBar* tabs = frm->PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
            msgs.Clear();
            Press(frm, frm->Button5);
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE InitOrderId = '1001'")), 0);
        }
    });
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("A")), 10);
    EXPECT_DOUBLE_EQ(Build::MonthCost(), Build::TotalStockValue());
}

// A seller of two shops imports the files as the marketplace exports them (GBK, ="…"
// numbers, long state texts, values holding "/", a refunded line in a successful order,
// both shops named, a number a spreadsheet changed) through the window: every order is
// booked right or refused with its reason, the refused ones stay in the list, and the
// same files again add nothing. The other shop's order goes in once that shop is chosen.
TEST_F(MarketOrderSlotTest, ASellersFilesOfTwoShopsAreBookedRightOrRefusedAndFoundAgain)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    // The goods: T恤 in 颜色分类 红色/白色拼接, 尺码 175/92A; 长裤. Shop 二号店 with its
    // own warehouse.
    PdtStyleDao styles;
    StyleInfo colour, size;
    colour.StyleName = QStringLiteral("颜色分类");
    size.StyleName = QStringLiteral("尺码");
    const int c = int(styles.AddStyle(colour)), z = int(styles.AddStyle(size));
    const int patched = int(styles.AddStyleItem(c, QStringLiteral("红色/白色拼接")));
    const int tall = int(styles.AddStyleItem(z, QStringLiteral("175/92A")));
    GetCommonInfo()->StyleListDirty = true;
    Build::AddProduct(QStringLiteral("T"), QStringLiteral("T恤"));
    Build::AddProduct(QStringLiteral("P"), QStringLiteral("长裤"));
    for (int group : {c, z})
        BaseDao().ExecSql(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('T', ?)"), {group});
    const QString tee = QStringLiteral("%1:%2,%3:%4").arg(c).arg(patched).arg(z).arg(tall);
    const int w2 = Build::AddWarehouse(QStringLiteral("二号店仓库"));
    BaseDao().ExecSql(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) VALUES (2, '二号店', '二号', ?)"),
                      {w2});
    GetCommonInfo()->MarkInfoListDirty(InfoListIndex::Shop);
    for (int w : {1, w2}) {
        Build::SetStock(QStringLiteral("T"), tee, w, 10, 30);
        Build::SetStock(QStringLiteral("P"), QString(), w, 10, 20);
    }
    Build::SyncMonthCost();
    const double value = Build::MonthCost();
    auto stock = [&](const char* code, int warehouse) {
        const QString p = QString::fromLatin1(code);
        return Build::GetStock(p, p == QStringLiteral("T") ? tee : QString(), warehouse).count;
    };
    const QString orders = Write(Path(QStringLiteral("ExportOrderList202603.csv")), SellerOrders());
    const QString items = Write(Path(QStringLiteral("ExportOrderDetailList202603.csv")), SellerItems());
    const QString emptyOrders = Write(Path(QStringLiteral("o0.csv")), OrdersHeader());
    const QString emptyItems = Write(Path(QStringLiteral("i0.csv")), ItemsHeader());
    auto sales = [](const char* id) {
        const auto found = OrderDao().GetSellOrderByInitOrderId(QString::fromLatin1(id));
        return found ? OrderDao().GetSellOrder(found->Id) : std::nullopt;
    };

    InOrderWindow([&](TOrderListDownloadFrm* frm) {
        // What the list shows in "同步状态" for an order.
        auto shown = [&](const char* id) {
            for (int r = 0; r < frm->RowCount(); ++r)
                if (frm->IsHeaderRow(r) && frm->RowAt(r).OrderId == QString::fromLatin1(id))
                    return frm->CellText(r, TOrderListDownloadFrm::ColImport);
            return QStringLiteral("(不在列表中)");
        };

        // Files with captions only say so.
        ImportFiles(frm, emptyOrders, emptyItems);
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("订单文件“o0.csv”和“i0.csv”中没有订单（只有列名），没有导入任何订单。"
                                                           "请在网店“已卖出的宝贝”中选好要导出的订单，重新导出订单文件和宝贝明细文件。")});

        // The pair for 默认店铺 (the shop the box shows).
        EXPECT_EQ(frm->ComboBox2->currentText(), QStringLiteral("默认店铺"));
        ImportFiles(frm, orders, items);
        EXPECT_EQ(msgs.Entries().size(), 1);
        EXPECT_EQ(msgs.Entries().value(0).kind, QStringLiteral("warning"));
        const QString said = msgs.Last();
        for (const QString& part : {QStringLiteral("订单文件中有3处不能导入"), QStringLiteral("新增订单3个（4行）"),
                                    QStringLiteral("不能导入的订单3个也列在订单列表中"),
                                    QStringLiteral("订单属于店铺“二号店”，导入时选择的店铺是“默认店铺”"),
                                    QStringLiteral("订单文件中的店铺“不存在的店”在本系统中不存在"),
                                    QStringLiteral("订单编号“8.8E+18”已被电子表格软件改成了科学计数法")})
            EXPECT_TRUE(said.contains(part)) << part.toStdString() << "\n" << said.toStdString();
        // The refused ones are in the list, with their reasons.
        EXPECT_TRUE(shown("2003").startsWith(QStringLiteral("不能导入：订单属于店铺“二号店”"))) << shown("2003").toStdString();
        EXPECT_TRUE(shown("2004").startsWith(QStringLiteral("不能导入：订单文件中的店铺“不存在的店”"))) << shown("2004").toStdString();
        EXPECT_TRUE(shown("8.8E+18").startsWith(QStringLiteral("不能导入：订单文件第6行：订单编号“8.8E+18”")))
            << shown("8.8E+18").toStdString();

        // Into sales orders.
        QTabBar* tabs = frm->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        msgs.Clear();
        Press(frm, frm->Button5);
        // 2005 stays: the message says so, with its reason.
        EXPECT_EQ(msgs.Entries().size(), 1);
        EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("导入完成!\n本次同步3个订单：2个已导入销售订单，1个没有导入")))
            << msgs.Last().toStdString();
        EXPECT_TRUE(msgs.Last().endsWith(QStringLiteral("\n· 订单2005：商品规格和库中不匹配：规格“颜色:红色/白色拼接”在库中不存在"
                                                        "（商品“T恤”的规格组是：颜色分类、尺码）")))
            << msgs.Last().toStdString();
        EXPECT_EQ(shown("2001"), QStringLiteral("已导入"));
        EXPECT_EQ(shown("2002"), QStringLiteral("已导入（网店已交易关闭的宝贝“长裤”未记入）"));
        EXPECT_EQ(shown("2005").toStdString(),
                  QStringLiteral("商品规格和库中不匹配：规格“颜色:红色/白色拼接”在库中不存在（商品“T恤”的规格组是：颜色分类、尺码）")
                      .toStdString());
        EXPECT_TRUE(shown("2003").startsWith(QStringLiteral("不能导入：")));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 2);

        // The same files again add nothing, and the import books nothing more.
        const int rows = Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder"));
        ImportFiles(frm, orders, items);
        EXPECT_TRUE(msgs.Last().contains(QStringLiteral("新增订单0个（0行），更新订单状态0个，没有变化的订单3个。")))
            << msgs.Last().toStdString();
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder")), rows);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        Press(frm, frm->Button5);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders")), 2);

        // 二号店 chosen in the box: its order goes in, and out of its own warehouse.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        EXPECT_TRUE(ClickSeen(frm->ComboBox2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(frm->ComboBox2->currentText(), QStringLiteral("二号")); // shops by their short names
        ImportFiles(frm, orders, items);
        EXPECT_TRUE(msgs.Last().contains(QStringLiteral("新增订单1个（1行）"))) << msgs.Last().toStdString();
        // 2001, 2002 and 2005 belong to 默认店铺: refused this time, they stay in the list
        // as they were read before, so they are not among those listed as refused.
        for (const QString& part : {QStringLiteral("订单文件中有5处不能导入"), QStringLiteral("不能导入的订单2个也列在订单列表中"),
                                    QStringLiteral("其中3个订单以前已导入订单库，这次没有改动，在订单列表中保持原来的状态。")})
            EXPECT_TRUE(msgs.Last().contains(part)) << part.toStdString() << "\n" << msgs.Last().toStdString();
        EXPECT_EQ(shown("2001"), QStringLiteral("已导入"));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder")), rows);
        EXPECT_EQ(shown("2003"), QStringLiteral("未同步"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        Press(frm, frm->Button5);
        EXPECT_EQ(shown("2003"), QStringLiteral("已导入"));
    });

    // Booked exactly: 2001 shipped (2 T恤 out, 118 owed), 2002 done (1 T恤 out, the
    // refunded 长裤 neither out nor paid: 59 received), 2003 done in 二号店 (1 长裤 out
    // of its warehouse, 50 received); 2005 waits, the refused ones booked nothing.
    const auto s1 = sales("2001"), s2 = sales("2002"), s3 = sales("2003");
    ASSERT_TRUE(s1 && s2 && s3);
    EXPECT_FALSE(sales("2004") || sales("2005") || sales("8.8E+18"));
    EXPECT_EQ(s1->SellState, 90);
    EXPECT_DOUBLE_EQ(s1->ShouldIncome, 118);
    EXPECT_DOUBLE_EQ(s1->ActuallyIncome, 0);
    EXPECT_EQ(s2->SellState, 91);
    ASSERT_EQ(s2->Items.size(), 1);
    EXPECT_EQ(s2->Items[0].PdtStyleString, tee);
    EXPECT_EQ(s2->Items[0].PdtStyleStringName, QStringLiteral("红色/白色拼接/175/92A"));
    EXPECT_DOUBLE_EQ(s2->OrderPrice, 59);
    EXPECT_DOUBLE_EQ(s2->AllIncome, 59);
    EXPECT_DOUBLE_EQ(s2->ActuallyIncome, 59);
    EXPECT_EQ(s3->SellState, 91);
    EXPECT_EQ(s3->ShopId, 2);
    EXPECT_EQ(s3->WarehouseId, w2);
    EXPECT_DOUBLE_EQ(s3->ActuallyIncome, 50);
    EXPECT_DOUBLE_EQ(stock("T", 1), 7);
    EXPECT_DOUBLE_EQ(stock("P", 1), 10);
    EXPECT_DOUBLE_EQ(stock("T", w2), 10);
    EXPECT_DOUBLE_EQ(stock("P", w2), 9);
    EXPECT_DOUBLE_EQ(Build::MonthCost(), value - 3 * 30 - 20);
    EXPECT_DOUBLE_EQ(Build::MonthCost(), Build::TotalStockValue());
}

// A seller of two shops imports the export of the other shop with the default one still
// chosen, among orders refused for reasons of their own: the message says each reason
// once with the orders it refused, and the box that shows it fits the screen.
TEST_F(MarketOrderSlotTest, OrdersRefusedForOneReasonAreOneLineOfAMessageThatFitsTheScreen)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    BaseDao().ExecSql(QStringLiteral("INSERT INTO Shop (Id, Name, ShortName, DefaultWarehouse) "
                                     "VALUES (2, '春风服饰旗舰店', '春风服饰', 1)"));
    GetCommonInfo()->MarkInfoListDirty(InfoListIndex::Shop);
    QString orders = QStringLiteral("订单编号,买家会员名,买家支付宝账号,买家应付货款,买家应付邮费,买家实际支付金额,订单状态,"
                                    "买家留言,收货人姓名,收货地址 ,运送方式,联系手机,订单创建时间,订单付款时间 ,宝贝标题 ,"
                                    "订单备注,店铺名称,退款金额\r\n");
    QString items = ItemsHeader();
    auto add = [&](const QString& number, const QString& time, const QString& shop) {
        orders += QStringLiteral("%1,tb_buyer,buyer@example.com,59.00,0.00,59.00,交易成功,,王小明,\"浙江省 杭州市，310000\","
                                 "快递,'13800000000,%2,%2,T恤,,%3,0.00\r\n")
                      .arg(number, time, shop);
        items += QStringLiteral("%1,T恤,59.00,1,,颜色分类：黑色；尺码：180/96A,,,交易成功,T001\r\n").arg(number);
    };
    QStringList other;
    for (int i = 0; i < 40; ++i) {
        other << QStringLiteral("33158421605612%1").arg(34500 + i);
        add(QStringLiteral("=\"%1\"").arg(other.last()), QStringLiteral("2026-03-0%1 10:00:00").arg(1 + i % 9),
            QStringLiteral("春风服饰旗舰店"));
    }
    add(QStringLiteral("8.8E+18"), QStringLiteral("2026-03-10 10:00:00"), QStringLiteral("默认店铺"));
    add(QStringLiteral("3.3E+18"), QStringLiteral("2026-03-10 11:00:00"), QStringLiteral("默认店铺"));
    add(QStringLiteral("=\"3315842160561299999\""), QStringLiteral("9999-12-31 23:59:59"), QStringLiteral("默认店铺"));
    add(QStringLiteral("=\"3315842160561200001\""), QStringLiteral("2026-03-10 12:00:00"), QStringLiteral("默认店铺"));
    const QString ordersFile = Write(Path(QStringLiteral("ExportOrderList.csv")), orders);
    const QString itemsFile = Write(Path(QStringLiteral("ExportOrderDetailList.csv")), items);

    InOrderWindow([&](TOrderListDownloadFrm* frm) {
        EXPECT_EQ(frm->ComboBox2->currentText(), QStringLiteral("默认店铺"));
        ImportFiles(frm, ordersFile, itemsFile);
        EXPECT_EQ(msgs.Entries().size(), 1);
        EXPECT_EQ(msgs.Entries().value(0).kind, QStringLiteral("warning"));
        const QString said = msgs.Last();
        const QString shopReason = QStringLiteral("订单属于店铺“春风服饰旗舰店”，导入时选择的店铺是“默认店铺”。"
                                                  "请在“此订单页隶属店铺”中选择“春风服饰”，再导入这两个文件");
        EXPECT_EQ(said.count(QStringLiteral("订单属于店铺")), 1) << said.toStdString();
        for (const QString& line :
             {QStringLiteral("订单文件中有43处不能导入，这些订单没有导入（原因见下）；其余的订单：新增订单1个（1行）"),
              QStringLiteral("不能导入的订单43个也列在订单列表中"),
              QStringLiteral("· %1（40个订单：%2等）").arg(shopReason, other.mid(0, 5).join(QStringLiteral("、"))),
              QStringLiteral("· 订单编号已被电子表格软件改成了科学计数法，原来的订单编号已经丢失。"
                             "请重新从网店导出订单文件，不要用电子表格软件打开后再保存（2个订单：8.8E+18、3.3E+18）"),
              QStringLiteral("· 订单文件第44行：订单创建时间“9999-12-31 23:59:59”是将来的时间")})
            EXPECT_TRUE(said.contains(line)) << line.toStdString() << "\n" << said.toStdString();
        EXPECT_LE(said.count(QLatin1Char('\n')), 8) << said.toStdString();
        // Every refused order is in the list with its own reason.
        EXPECT_EQ(BaseDao()
                      .Scalar(QStringLiteral("SELECT COUNT(*) FROM PdtOrder WHERE ImportFlg = 2 AND ImportStr = ?"),
                              {QStringLiteral("不能导入：") + shopReason})
                      .toInt(),
                  40);

        // The box the program shows it in fits the screen, and Enter closes it.
        const std::unique_ptr<QDialog> box = MakeMessageBox(frm, MessageKind::Warning, QStringLiteral("警告"), said);
        box->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        const QRect area = frm->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(box->frameGeometry()))
            << box->frameGeometry().height() << " px tall on a screen of " << area.height();
        box->hide();
    });
}

// "同步所有订单" with nine orders of which four stay: the message says how many were taken
// in and how many not, where each order's reason is, and the reasons with their orders.
TEST_F(MarketOrderSlotTest, TheSyncSaysHowManyOrdersWentInAndWhyTheOthersStayed)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    StockTheShop(); // "衬衫, 纯棉" in red XL, 长裤: 10 of each
    QString orders = OrdersHeader(), items = ItemsHeader();
    auto add = [&](int number, const char* title, int amount, const char* style) {
        const QString id = QStringLiteral("33158421605612%1").arg(number);
        orders += QStringLiteral("=\"%1\",tb_buyer,,50.00,0.00,50.00,卖家已发货，等待买家确认,,王小明,地址,快递,,"
                                 "2026-03-10 10:%2:00,2026-03-10 10:%2:00,宝贝,\r\n")
                      .arg(id)
                      .arg(number % 60, 2, 10, QLatin1Char('0'));
        items += QStringLiteral("=\"%1\",\"%2\",50.00,%3,,%4,,,卖家已发货，等待买家确认,\r\n")
                     .arg(id, QString::fromUtf8(title))
                     .arg(amount)
                     .arg(QString::fromUtf8(style));
        return id;
    };
    for (int n = 0; n < 5; ++n)
        add(30001 + n, "长裤", 1, "");
    const QString scarf1 = add(30006, "围巾", 1, ""), scarf2 = add(30007, "围巾", 1, "");
    const QString blue = add(30008, "衬衫, 纯棉", 1, "颜色分类：蓝色；尺码：XL");
    const QString many = add(30009, "长裤", 20, "");
    const QString ordersFile = Write(Path(QStringLiteral("ExportOrderList.csv")), orders);
    const QString itemsFile = Write(Path(QStringLiteral("ExportOrderDetailList.csv")), items);

    InOrderWindow([&](TOrderListDownloadFrm* frm) {
        ImportFiles(frm, ordersFile, itemsFile);
        EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("订单文件导入完成：新增订单9个（9行）"))) << msgs.Last().toStdString();
        QTabBar* tabs = frm->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        msgs.Clear();
        Press(frm, frm->Button5);
        EXPECT_EQ(msgs.Entries().size(), 1);
        EXPECT_EQ(msgs.Entries().value(0).kind, QStringLiteral("info"));
        const QStringList lines = msgs.Last().split(QLatin1Char('\n'));
        const QStringList expected{
            QStringLiteral("导入完成!"),
            QStringLiteral("本次同步9个订单：5个已导入销售订单，4个没有导入，仍在订单列表中等待同步。"),
            QStringLiteral("订单列表的“同步状态”列写明每个订单没有导入的原因（过滤条件选“只显示库存未同步订单”只列出这些订单），"
                           "改正后再同步即可。没有导入的原因："),
            QStringLiteral("· 商品名称不存在库中：宝贝“围巾”（2个订单：%1、%2）").arg(scarf1, scarf2),
            QStringLiteral("· 订单%1：商品规格和库中不匹配：规格“颜色分类:蓝色”在库中不存在（规格组“颜色分类”中没有“蓝色”）").arg(blue),
            QStringLiteral("· 订单%1：库存不足").arg(many),
        };
        EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(frm->StatusPanel0->text(), QStringLiteral("共9个订单，其中4个未同步到销售订单"));
    });
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE SellState = 90")), 5);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("B")), 5);
}

// A pair that takes a while shows how far the reading got, and "取消" stops it with
// nothing stored.
TEST_F(MarketOrderSlotTest, ALongReadingShowsItsProgressAndItsCancelStoresNothing)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    const QString orders = Path(QStringLiteral("ExportOrderList.csv")), items = Path(QStringLiteral("ExportOrderDetailList.csv"));
    WriteManyOrders(orders, items, 60000);
    // Once the wait window shows, its "取消" is pressed where the user sees it.
    bool pressed = false;
    QString shownText;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        WaitDlg* w = WaitDlg::Current();
        if (pressed || !w || !w->isVisible())
            return;
        pressed = true;
        shownText = w->Text();
        ClickSeen(w->Button1);
    });
    InOrderWindow([&](TOrderListDownloadFrm* frm) {
        watch.start();
        ImportFiles(frm, orders, items);
        watch.stop();
        EXPECT_TRUE(pressed) << "the reading showed no wait window";
        EXPECT_TRUE(shownText.startsWith(QStringLiteral("正在读取订单文件“ExportOrderList.csv”和“ExportOrderDetailList.csv”，已完成")))
            << shownText.toStdString();
        EXPECT_TRUE(shownText.contains(QStringLiteral("按“取消”停止，不导入任何订单。"))) << shownText.toStdString();
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("已取消导入订单文件，没有导入任何订单。")});
        EXPECT_FALSE(WaitDlg::Current() && WaitDlg::Current()->isVisible());
    });
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtOrder")), 0);
}

TEST_F(MarketOrderSlotTest, TheSalesMenusHistoryOpensTheClientsHistoryAndTheSettingsOpenFromTheOrderWindow)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    TMainFrm* main = Main();
    QMenu* sales = main->MainMenu()->actions().at(1)->menu();
    ASSERT_NE(sales, nullptr);
    QStringList captions;
    for (QAction* a : sales->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"商品日常销售", "商品POS机销售", "商品订单管理", "客户帐务往来"}));

    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* history = qobject_cast<TFinanceHistoryFrm*>(d);
        EXPECT_NE(history, nullptr);
        if (history)
            EXPECT_EQ(history->Kind(), TFinanceHistoryFrm::Clients);
        EXPECT_EQ(main->PanelText(6), QStringLiteral("当前功能模块: 客户帐务往来"));
        return int(QDialog::Rejected);
    });
    // The order window, and from its download tab the download settings.
    dialogs.Then([&](QDialog* d) {
        auto* frm = qobject_cast<TOrderListDownloadFrm*>(d);
        EXPECT_NE(frm, nullptr);
        if (!frm)
            return int(QDialog::Rejected);
        frm->show();
        QTabBar* tabs = frm->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        Press(frm, frm->Button9);
        EXPECT_EQ(frm->Edit1->text(), QStringLiteral("https://trade.example.com/trade/itemlist/list_sold_items.htm"));
        frm->hide();
        return int(QDialog::Rejected);
    });
    dialogs.Then([&](QDialog* d) {
        auto* settings = qobject_cast<TDownloadSettingFrm*>(d);
        EXPECT_NE(settings, nullptr);
        if (!settings)
            return int(QDialog::Rejected);
        settings->show();
        EXPECT_EQ(settings->windowTitle(), QStringLiteral("下载设置"));
        settings->Edit2->setText(QStringLiteral("https://trade.example.com/trade/itemlist/list_sold_items.htm"));
        settings->Button1Click();
        return settings->result();
    });
    sales->actions().at(3)->trigger();
    main->Container()->ShowModule(1);
    main->Container()->OpenModulForm(1, 3);
    ASSERT_EQ(dialogs.Shown().size(), 3);
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
}

} // namespace
