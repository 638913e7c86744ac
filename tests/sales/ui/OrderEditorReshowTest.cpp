// The order editors are made once and shown for one order after another. Each showing
// must show the order it opens, field by field, as a window made afresh shows it, whatever
// the order before showed, and its save must write nothing the user did not see: two
// orders in a row whose amounts read the same but whose stored money differs (an advance
// beside a receivable) are the case that a change signal alone gets wrong. The window
// also keeps one size from one order to the next, whatever the mode.
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/QryFrm.h"
#include "products/ProductLists.h"
#include "sales/OrderDao.h"
#include "sales/OrderTestSupport.h"
#include "sales/ui/BuyOrderDetailFrm.h"
#include "sales/ui/OrderItemFrm.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "support/ShownFields.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QVariantMap>

namespace {

class OrderEditorReshowTest : public OrderWindowTest {
protected:
    void SetUp() override
    {
        OrderWindowTest::SetUp();
        AddProduct(QStringLiteral("10001"), QStringLiteral("毛巾"), QStringLiteral("条"));
        BaseDao dao;
        dao.ExecSql(QStringLiteral("INSERT INTO StyleDefine (StyleName) VALUES ('颜色')"));
        const int colour = dao.Scalar(QStringLiteral("SELECT Id FROM StyleDefine WHERE StyleName = '颜色'"), {}).toInt();
        dao.ExecSql(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (?, '红'), (?, '蓝')"), {colour, colour});
        const auto value = [&](const char* name) {
            return dao.Scalar(QStringLiteral("SELECT Id FROM AllStyle WHERE ItemName = ?"), {QString::fromUtf8(name)}).toInt();
        };
        dao.ExecSql(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('10001', ?)"), {colour});
        m_red = QStringLiteral("%1:%2").arg(colour).arg(value("红"));
        m_blue = QStringLiteral("%1:%2").arg(colour).arg(value("蓝"));
        m_wh = AddWarehouse(QStringLiteral("一号仓"));
        SetStock(QStringLiteral("10001"), m_red, m_wh, 20, 8);
        SetStock(QStringLiteral("10001"), m_blue, m_wh, 5, 8);
        SyncMonthCost();
        dao.ExecSql(QStringLiteral("INSERT INTO SupplierInfo (SupplierName) VALUES ('布厂')"));
        m_supplier = dao.Scalar(QStringLiteral("SELECT Id FROM SupplierInfo WHERE SupplierName = '布厂'"), {}).toInt();
        GetCommonInfo()->LoadCommonLists();
        ReloadProductTree();
    }

    // The stored money of a test order: one line of a red towel at 102.
    struct Money {
        int state;
        double pre = 0, actually = 0, should = 0;
    };
    // The goods of an order in 90, 91 or 110 (purchases: 96 or 100) moved by the state
    // machine; then the money set as given.
    void MakeSell(const QString& id, const Money& m)
    {
        const bool out = m.state == 90 || m.state == 91 || m.state == 110;
        SellOrderInfo o = MakeSellOrder(id, m_wh, out ? 88 : m.state, {{QStringLiteral("10001"), 1, 102, m_red}}, m.pre);
        OrderDao dao;
        if (m.state == 90)
            ASSERT_TRUE(dao.SetSellState90(o));
        else if (m.state == 91)
            ASSERT_TRUE(dao.SetSellState91(o));
        else if (m.state == 110)
            ASSERT_TRUE(dao.SetSellState110(o));
        BaseDao().ExecSql(QStringLiteral("UPDATE SellOrders SET PreIncome = ?, ActuallyIncome = ?, ShouldIncome = ? "
                                         "WHERE OrderId = ?"),
                          {m.pre, m.actually, m.should, id});
    }
    void MakeBuy(const QString& id, const Money& m)
    {
        const bool in = m.state == 96 || m.state == 100;
        BuyOrderInfo o = MakeBuyOrder(id, m_wh, in ? 93 : m.state, {{QStringLiteral("10001"), 1, 102, m_red}}, m.pre);
        OrderDao dao;
        if (m.state == 96)
            dao.SetBuyState96(o);
        else if (m.state == 100)
            dao.SetBuyState100(o);
        BaseDao().ExecSql(QStringLiteral("UPDATE BuyOrders SET PrePay = ?, ActuallyPay = ?, ShouldPay = ?, SupplierId = ? "
                                         "WHERE OrderId = ?"),
                          {m.pre, m.actually, m.should, m_supplier, id});
    }
    // The stored row of an order, without its version (every save raises it).
    static std::string Row(const QString& table, const QString& id)
    {
        QSqlQuery q = BaseDao().SelectNew(QStringLiteral("SELECT * FROM %1 WHERE OrderId = ?").arg(table), {id});
        QStringList row;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                if (q.record().fieldName(i) != QLatin1String("RowVersion"))
                    row << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
        return row.join(QStringLiteral(", ")).toStdString();
    }
    static QString LineStyle(const QString& table, const QString& id)
    {
        return BaseDao()
            .Scalar(QStringLiteral("SELECT PdtStyleString FROM %1 WHERE OrderId = ?").arg(table), {id})
            .toString();
    }

    // Opens the editor on an order as the order list does (mode 0: a new order) and shows it.
    static void Open(TOrderEditFrmBase& frm, bool sales, int mode, const QString& id = QString())
    {
        const QDateTime now = QDateTime::currentDateTime();
        OrderListView list(sales ? OrderDao().GetSellOrderListSql(QString(), QString(), QString(), QString(), -1, -1, -1,
                                                                  -1, -1, now.addDays(-1), now.addDays(1))
                                 : OrderDao().GetBuyOrderListSql(QString(), QString(), QString(), -1, -1, -1, -1, -1,
                                                                 now.addDays(-1), now.addDays(1)),
                           id);
        frm.PrepareOrder(mode, mode == 0 ? nullptr : &list.view);
        frm.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
        QApplication::processEvents();
    }

    // The first line changed to the blue towel through the line editor ("修改"), at its price.
    void ChangeLineToBlue(TOrderEditFrmBase& frm)
    {
        ModalScript editor;
        editor.Then([](QDialog* d) {
            auto* item = static_cast<TOrderItemFrm*>(d);
            d->show();
            QComboBox* style = item->QryFrm->StyleCombo(0);
            EXPECT_NE(style, nullptr);
            if (style)
                style->setCurrentIndex(style->findText(QStringLiteral("蓝")));
            item->Button1Click();
            d->hide();
            return d->result();
        });
        frm.DBGrid1->setCurrentIndex(frm.DBGrid1->model()->index(0, 0));
        frm.Button2Click();
        EXPECT_EQ(editor.Shown().size(), 1);
    }

    QString m_red, m_blue;
    int m_wh = 0;
    int m_supplier = 0;
};

} // namespace

// Two sales orders in a row with the same amounts on screen: the second shows its own
// advance, received amount and receivable, as a fresh window shows it, and saving it
// after a change of goods keeps its money as stored.
TEST_F(OrderEditorReshowTest, TheSalesEditorShowsEachOrderFromTheOrderItself)
{
    struct Case {
        const char* name;
        Money first;
        int firstMode;
        Money second;
        int secondMode;
        const char* received;   // Edit6 of the second order
        const char* receivable; // Edit7 ("应收")
    };
    const Case cases[] = {
        // The case: "应收" 102 kept at the 0 of the order before, then saved.
        {"a delivered order exchanged after viewing an unpaid one", {88}, 3, {90, 0, 0, 102}, 4, "0", "102"},
        {"a delivered order exchanged after modifying an unpaid one", {89}, 1, {110, 0, 0, 102}, 4, "0", "102"},
        {"an advance modified after viewing a part-paid order", {110, 0, 30, 72}, 3, {89, 30, 0, 0}, 1, "30", "0"},
        {"a state set after viewing an unpaid order", {88}, 3, {110, 0, 0, 102}, 2, "0", "102"},
        {"a whole return after viewing an unpaid order", {88}, 3, {90, 0, 0, 102}, 5, "0", "102"},
        {"a new order after a receivable", {90, 0, 0, 102}, 3, {88}, 0, "0", "0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString a = QStringLiteral("XS-A%1").arg(++n);
        const QString b = QStringLiteral("XS-B%1").arg(n);
        MakeSell(a, c.first);
        if (c.secondMode != 0)
            MakeSell(b, c.second);

        TSellOrderDetailFrm reused;
        Open(reused, true, c.firstMode, a);
        ASSERT_EQ(reused.Edit2->text(), QStringLiteral("102"));
        // The VIP list filtered for the first order's client.
        reused.Edit14->setText(QStringLiteral("老客户"));
        reused.ComboBox6->setCurrentIndex(reused.ComboBox6->count() - 1);
        reused.Button5Click();
        Open(reused, true, c.secondMode, b);
        TSellOrderDetailFrm fresh;
        Open(fresh, true, c.secondMode, b);
        // A new order's number is drawn by each window: the two differ by one. The VIP
        // list's filter stays as the user set it (it only narrows the list).
        QStringList skip{QStringLiteral("Edit14"), QStringLiteral("ComboBox6")};
        if (c.secondMode == 0)
            skip << QStringLiteral("Edit1");
        EXPECT_TRUE(ShowSameFields(&reused, &fresh, skip));
        EXPECT_EQ(reused.Edit14->text(), QStringLiteral("老客户"));
        EXPECT_EQ(reused.ComboBox6->currentIndex(), reused.ComboBox6->count() - 1);
        EXPECT_EQ(reused.Edit6->text(), QString::fromUtf8(c.received));
        EXPECT_EQ(reused.Edit7->text(), QString::fromUtf8(c.receivable));
        fresh.Button5Click();

        if (c.secondMode == 1 || c.secondMode == 4) {
            const std::string before = Row(QStringLiteral("SellOrders"), b);
            ChangeLineToBlue(reused);
            msgs.Clear();
            reused.Button4Click();
            EXPECT_FALSE(reused.isVisible());
            EXPECT_TRUE(reused.Saved) << msgs.Texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(LineStyle(QStringLiteral("SellOrderItem"), b), m_blue);
            // Only the goods changed: the row, receivable included, is as stored.
            EXPECT_EQ(Row(QStringLiteral("SellOrders"), b), before);
        } else {
            reused.Button5Click();
        }
    }
}

TEST_F(OrderEditorReshowTest, ThePurchaseEditorShowsEachOrderFromTheOrderItself)
{
    struct Case {
        const char* name;
        Money first;
        int firstMode;
        Money second;
        int secondMode;
        const char* paid;    // Edit6
        const char* payable; // Edit7 ("应付")
    };
    const Case cases[] = {
        {"an advance modified after viewing a paid order", {96, 0, 102, 0}, 3, {94, 102, 0, 0}, 1, "102", "0"},
        {"an advance modified after viewing a part-paid order", {100, 30, 30, 72}, 3, {93, 30, 0, 0}, 1, "30", "0"},
        {"a part-paid order viewed after an advance", {93, 30, 0, 0}, 1, {100, 30, 30, 72}, 3, "30", "72"},
        {"a state set after viewing an advance", {94, 102, 0, 0}, 3, {100, 0, 0, 102}, 2, "0", "102"},
        {"a return after viewing an unpaid order", {93}, 3, {96, 0, 102, 0}, 6, "102", "0"},
        {"a new order after a payable", {100, 0, 0, 102}, 3, {93}, 0, "0", "0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString a = QStringLiteral("CG-A%1").arg(++n);
        const QString b = QStringLiteral("CG-B%1").arg(n);
        MakeBuy(a, c.first);
        if (c.secondMode != 0)
            MakeBuy(b, c.second);

        TBuyOrderDetailFrm reused;
        Open(reused, false, c.firstMode, a);
        reused.Button5Click();
        Open(reused, false, c.secondMode, b);
        TBuyOrderDetailFrm fresh;
        Open(fresh, false, c.secondMode, b);
        const QStringList skip = c.secondMode == 0 ? QStringList{QStringLiteral("Edit1")} : QStringList{};
        EXPECT_TRUE(ShowSameFields(&reused, &fresh, skip));
        EXPECT_EQ(reused.Edit6->text(), QString::fromUtf8(c.paid));
        EXPECT_EQ(reused.Edit7->text(), QString::fromUtf8(c.payable));
        fresh.Button5Click();

        if (c.secondMode == 1) {
            const std::string before = Row(QStringLiteral("BuyOrders"), b);
            ChangeLineToBlue(reused);
            msgs.Clear();
            reused.Button4Click();
            EXPECT_FALSE(reused.isVisible());
            EXPECT_TRUE(reused.Saved) << msgs.Texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(LineStyle(QStringLiteral("BuyOrderItem"), b), m_blue);
            EXPECT_EQ(Row(QStringLiteral("BuyOrders"), b), before);
        } else {
            reused.Button5Click();
        }
    }
}

// One size in every mode and from one order to the next, so the buttons stay where the
// user's pointer is; the sections carry their headers.
TEST_F(OrderEditorReshowTest, TheEditorsKeepOneSizeAndTheirButtonsStayPut)
{
    MakeSell(QStringLiteral("XS-1"), {88});
    MakeBuy(QStringLiteral("CG-1"), {93});
    struct Editor {
        TOrderEditFrmBase* frm;
        bool sales;
        QString id;
        QList<int> modes;
    };
    TSellOrderDetailFrm sell;
    TBuyOrderDetailFrm buy;
    for (const Editor& e : {Editor{&sell, true, QStringLiteral("XS-1"), {0, 2, 3, 4, 5, 1, 0, 3}},
                            Editor{&buy, false, QStringLiteral("CG-1"), {0, 2, 3, 6, 1, 0, 3}}}) {
        SCOPED_TRACE(e.sales ? "sales" : "purchases");
        QSize size;
        QPoint abandon;
        for (int mode : e.modes) {
            SCOPED_TRACE(mode);
            Open(*e.frm, e.sales, mode, e.id);
            const QPoint at = e.frm->PictureOf(e.frm->Button5)->Host()->mapTo(e.frm, QPoint(0, 0));
            if (size.isEmpty()) {
                size = e.frm->size();
                abandon = at;
            }
            EXPECT_EQ(e.frm->size(), size);
            EXPECT_EQ(at, abandon) << "\"放弃保存返回\" stays where it was";
            for (const auto& [name, text] : {std::pair{"Panel8", "基本信息"}, std::pair{"Panel6", "价格信息"}}) {
                auto* header = e.frm->findChild<QLabel*>(QString::fromLatin1(name));
                EXPECT_NE(header, nullptr) << name;
                if (!header)
                    continue;
                EXPECT_EQ(header->text(), QString::fromUtf8(text));
                EXPECT_TRUE(header->isVisible());
            }
            e.frm->Button5Click();
        }
    }
}
