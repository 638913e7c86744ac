/*
 * Exercises the partner data-access classes for clients, suppliers, warehouses, shops and
 * employees against the database set up by the PartnerTest fixture. The small helpers build
 * records with only the fields each DAO checks, and they run a DAO's list fragment through
 * BaseDao().SelectNew so the tests can compare the rows a grid would show. The tests cover literal
 * name filtering, list columns and row order, add/read/update round trips, refusals that leave
 * every table untouched, transactional renames and deletes, the shop and warehouse chosen for the
 * logged-in user, and the guards that block deleting a referenced row. Tests that read CommonInfo
 * call FreeCommonInfo before and after, so login state and cached lists do not leak between cases.
 */
#include "PartnerFixture.h"

#include "core/CommonInfo.h"
#include "core/DbError.h"
#include "core/SysDao.h"
#include "partners/ClientDao.h"
#include "partners/EmployeeDao.h"
#include "partners/ShopDao.h"
#include "partners/SupplierDao.h"
#include "partners/WarehouseDao.h"

#include <QSet>

#include <functional>

namespace {

// The first column of every row of a list statement.
QStringList FirstColumn(const SqlFragment& f)
{
    // Rows come back in the statement's own order, so callers comparing QStringLists depend on the
    // fragment's ORDER BY. Callers comparing through AsSet do not.
    QStringList names;
    // A fresh BaseDao runs the fragment with its bound params. Any quoting of the filter therefore
    // has to come from the DAO's SQL and params, not from this helper.
    QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Converts to a set so that filter checks ignore row order and collapse duplicate names.
QSet<QString> AsSet(const QStringList& l) { return QSet<QString>(l.begin(), l.end()); }

// The default type 1 and level 19 are values the list query joins to existing code rows. A level
// such as 999 drops the client from the grid, as the second test shows.
ClientInfo Client(const QString& name, int type = 1, int level = 19)
{
    ClientInfo c;
    c.ClientName = name;
    c.ClientType = type;
    c.ClientLevel = level;
    return c;
}

// The default supplier type and level match code rows, so a supplier built here appears in the
// supplier list.
SupplierInfo Supplier(const QString& name, int type = 1, int level = 22)
{
    SupplierInfo s;
    s.SupplierName = name;
    s.SupplierType = type;
    s.SupplierLevel = level;
    return s;
}

// Priority is set to 1 because AddWarehouse refuses 0 and 101. The tests accept priorities from 1
// up to 100.
WarehouseInfo Warehouse(const QString& name, int chargeMan = 1)
{
    WarehouseInfo w;
    w.Name = name;
    w.ChargeMan = chargeMan;
    w.Priority = 1;
    return w;
}

// Manager 1 and warehouse 1 are the rows the list shows as "管理员" and "默认仓库". A caller can pass an
// id with no row to test empty cells.
ShopInfo Shop(const QString& name, const QString& shortName, int defaultWarehouse = 1)
{
    ShopInfo s;
    s.Name = name;
    s.ShortName = shortName;
    s.ManagerId = 1;
    s.DefaultWarehouse = defaultWarehouse;
    return s;
}

using PartnerDaoTest = PartnerTest;

// ---- Name filters ----------------------------------------------------------------------------

TEST_F(PartnerDaoTest, NameFiltersMatchLiterallyAndIgnoreZeroAndBlanks)
{
    // The names carry the SQL LIKE and quoting characters ', %, _ and \, CJK text, and a pair that
    // differ only by a leading word. Each filter below must match them as plain substrings.
    const QStringList names{QStringLiteral("O'Brien"), QStringLiteral("100% 棉"), QStringLiteral("A_1"),
                            QStringLiteral("AB1"),     QStringLiteral("张三丰"),  QStringLiteral("x abc"),
                            QStringLiteral("abc"),     QStringLiteral("back\\slash")};
    ClientDao clients;
    SupplierDao suppliers;
    WarehouseDao warehouses;
    for (const QString& n : names) {
        clients.AddClient(Client(n));
        suppliers.AddSupplier(Supplier(n));
        warehouses.AddWarehouse(Warehouse(n));
    }
    const QSet<QString> all = AsSet(names);
    // The warehouse table already holds the default warehouse, so its set gains that row. The
    // extra row is expected only when the filter matches everything.
    QSet<QString> allWarehouses = all;
    allWarehouses << QStringLiteral("默认仓库");

    struct Case {
        const char* filter;
        // There is also a sentinel: {"-"} means that no row may match, as handled in the loop.
        QStringList expected; // empty: every row
        QStringList supplierExpected; // when suppliers (untrimmed) differ
        bool supplierDiffers = false;
    };
    // "_" must not match "AB1", and "%" must match only the name that contains a percent sign.
    // "o'b" finding "O'Brien" shows ASCII case is ignored. "0", "" and blanks all mean no filter.
    // Client and warehouse filters are trimmed before matching, while supplier filters are not. So
    // " 张三 " finds nothing among suppliers, and " abc" finds only "x abc".
    const Case cases[] = {
        {"'", {QStringLiteral("O'Brien")}},
        {"o'b", {QStringLiteral("O'Brien")}},
        {"%", {QStringLiteral("100% 棉")}},
        {"0%", {QStringLiteral("100% 棉")}},
        {"_", {QStringLiteral("A_1")}},
        {"A_1", {QStringLiteral("A_1")}},
        {"\\", {QStringLiteral("back\\slash")}},
        {"张三", {QStringLiteral("张三丰")}},
        {"0", {}},
        {"", {}},
        {"   ", {}},
        {" 张三 ", {QStringLiteral("张三丰")}, {}, true},
        {" abc", {QStringLiteral("x abc"), QStringLiteral("abc")}, {QStringLiteral("x abc")}, true},
        {"nothing like it", {QStringLiteral("-")}},
    };
    for (const Case& c : cases) {
        const QString filter = QString::fromUtf8(c.filter);
        SCOPED_TRACE(c.filter);
        // An empty expectation widens to every client. The {"-"} sentinel then narrows the set to
        // nothing.
        QSet<QString> expected = c.expected.isEmpty() ? all : AsSet(c.expected);
        if (c.expected == QStringList{QStringLiteral("-")})
            expected.clear();
        EXPECT_EQ(AsSet(FirstColumn(clients.GetClientListSql(filter, -1, -1))), expected);
        // Warehouses reuse the client expectation, except that a match-all filter must also return
        // the default warehouse row.
        QSet<QString> expectedWarehouses = c.expected.isEmpty() ? allWarehouses : expected;
        EXPECT_EQ(AsSet(FirstColumn(warehouses.GetWarehouseListSql(filter))), expectedWarehouses);
        // Suppliers use their own list only where untrimmed matching gives a different result. An
        // empty supplierExpected with supplierDiffers true means no supplier row.
        const QSet<QString> expectedSuppliers = c.supplierDiffers ? AsSet(c.supplierExpected) : expected;
        EXPECT_EQ(AsSet(FirstColumn(suppliers.GetSupplierListSql(filter, -1, -1))), expectedSuppliers);
    }
}

TEST_F(PartnerDaoTest, ClientAndSupplierListsFilterByTypeAndLevelAndShowTheirColumns)
{
    ClientDao clients;
    ClientInfo c = Client(QStringLiteral("A甲"), 2, 20);
    c.Phone = QStringLiteral("13800000000");
    c.EMail = QStringLiteral("a@b.cn");
    c.QQ = QStringLiteral("12345");
    c.MSN = QStringLiteral("m@b.cn");
    c.WangWang = QStringLiteral("ww");
    c.Addr = QStringLiteral("地址");
    c.Rem = QStringLiteral("备注\n两行");
    const int id = clients.AddClient(c);
    clients.AddClient(Client(QStringLiteral("B乙"), 1, 19));
    // A client whose level names no code row: not in the grid, still in the cached list.
    const int orphan = clients.AddClient(Client(QStringLiteral("丙"), 1, 999));

    // The "0" filter and -1 for both type and level select every client whose type and level
    // resolve. Rows come out A甲 before B乙.
    const SqlFragment f = clients.GetClientListSql(QStringLiteral("0"), -1, -1);
    QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
    ASSERT_TRUE(q.next());
    // There are eleven columns in grid order. Type and level appear as the names of their code
    // rows rather than the numbers, and the Id comes last. The multi-line Rem must come back
    // intact.
    const QStringList expected{QStringLiteral("A甲"), QStringLiteral("线下批发市场"), c.Phone, c.EMail, c.QQ, c.MSN,
                               c.WangWang, QStringLiteral("银卡会员"), c.Addr, c.Rem, QString::number(id)};
    ASSERT_EQ(q.record().count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(q.value(i).toString(), expected.at(i)) << i;
    // The orphan with level 999 is absent. The grid therefore joins the level code row and does
    // not keep clients whose level is missing.
    EXPECT_EQ(FirstColumn(f), (QStringList{QStringLiteral("A甲"), QStringLiteral("B乙")}));
    EXPECT_EQ(FirstColumn(clients.GetClientListSql(QStringLiteral("0"), 2, -1)), QStringList{QStringLiteral("A甲")});
    EXPECT_EQ(FirstColumn(clients.GetClientListSql(QStringLiteral("0"), -1, 19)), QStringList{QStringLiteral("B乙")});
    // Name and type filters combine. B乙 matches "乙" but has type 1, so nothing is returned for
    // type 2.
    EXPECT_TRUE(FirstColumn(clients.GetClientListSql(QStringLiteral("乙"), 2, -1)).isEmpty());
    QList<ClientInfo> cached;
    clients.GetAllClients(cached);
    // The cached list does not use the grid's join, so all three clients are present. They are in
    // insertion order, with the orphan last.
    ASSERT_EQ(cached.size(), 3);
    EXPECT_EQ(cached.at(2).ClientName, QStringLiteral("丙"));
    EXPECT_EQ(cached.at(2).Id, orphan);

    SupplierDao suppliers;
    SupplierInfo s = Supplier(QStringLiteral("供甲"), 3, 24);
    s.Addr = QStringLiteral("厂址");
    s.Phone = QStringLiteral("010-1234567");
    s.MobilePhone = QStringLiteral("13900000000");
    const int sid = suppliers.AddSupplier(s);
    suppliers.AddSupplier(Supplier(QStringLiteral("供乙")));
    // Type 3 and level 24 select only 供甲. 供乙 has the default type and level.
    const SqlFragment sf = suppliers.GetSupplierListSql(QStringLiteral("0"), 3, 24);
    QSqlQuery sq = BaseDao().SelectNew(sf.sql, sf.params);
    ASSERT_TRUE(sq.next());
    EXPECT_EQ(sq.value(0).toString(), s.SupplierName);
    EXPECT_EQ(sq.value(1).toString(), s.Addr);
    EXPECT_EQ(sq.value(2).toString(), QStringLiteral("厂家直供"));
    EXPECT_EQ(sq.value(3).toString(), QStringLiteral("核心供应商"));
    EXPECT_EQ(sq.value(4).toString(), s.Phone);
    EXPECT_EQ(sq.value(5).toString(), s.MobilePhone);
    // Column 10 is the Id. Columns 6 to 9 are not checked here.
    EXPECT_EQ(sq.value(10).toInt(), sid);
    EXPECT_FALSE(sq.next());
}

// ---- Clients and suppliers ---------------------------------------------------------------------

TEST_F(PartnerDaoTest, AddedRowsReadBackWholeAndTheNewestIdIsKnown)
{
    ClientDao clients;
    // An empty table reports 0 as its newest id, and a lookup of id 1 finds nothing.
    EXPECT_EQ(clients.GetMaxClientId(), 0);
    EXPECT_FALSE(clients.GetClientById(1).has_value());
    ClientInfo c = Client(QStringLiteral("王五's 店"), 3, 21);
    c.Addr = QStringLiteral("北京");
    c.EMail = QStringLiteral("w@x.cn");
    // Leading and trailing blanks in Rem survive the round trip. Only names and filters are
    // trimmed.
    c.Rem = QStringLiteral("  留空格  ");
    const int id = clients.AddClient(c);
    EXPECT_EQ(clients.GetMaxClientId(), id);
    const auto back = clients.GetClientById(id);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->ClientName, c.ClientName);
    EXPECT_EQ(back->ClientType, 3);
    EXPECT_EQ(back->ClientLevel, 21);
    EXPECT_EQ(back->Addr, c.Addr);
    EXPECT_EQ(back->Rem, c.Rem);
    // A field that was never set reads back as a null QString, not as a text such as "0".
    EXPECT_EQ(back->Phone, QString());
    // Ids are handed out consecutively, so the next client gets id + 1.
    EXPECT_EQ(clients.AddClient(Client(QStringLiteral("次"))), id + 1);

    SupplierDao suppliers;
    SupplierInfo s = Supplier(QStringLiteral("供"));
    s.Addr = QStringLiteral("上海");
    const int sid = suppliers.AddSupplier(s);
    const auto sback = suppliers.GetSupplierById(sid);
    ASSERT_TRUE(sback.has_value());
    EXPECT_EQ(sback->SupplierName, s.SupplierName);
    EXPECT_EQ(sback->Addr, s.Addr);
    EXPECT_FALSE(suppliers.GetSupplierById(sid + 1).has_value());

    // E-mails of every row, empty ones included, in Id order.
    ClientInfo withMail = Client(QStringLiteral("邮"));
    withMail.EMail = QStringLiteral("m@m.cn");
    clients.AddClient(withMail);
    QStringList mails;
    clients.GetAllClientEMails(mails);
    // The middle entry is the client "次", whose e-mail was never set.
    EXPECT_EQ(mails, (QStringList{QStringLiteral("w@x.cn"), QString(), QStringLiteral("m@m.cn")}));
    // The list is appended to, not cleared. "kept" stays in front of the one supplier's empty
    // e-mail.
    QStringList supplierMails{QStringLiteral("kept")};
    suppliers.GetAllSupplierEMails(supplierMails);
    EXPECT_EQ(supplierMails, (QStringList{QStringLiteral("kept"), QString()}));
}

TEST_F(PartnerDaoTest, MissingNamesAndVanishedRowsAreRefusedAndNothingIsWritten)
{
    ClientDao clients;
    SupplierDao suppliers;
    WarehouseDao warehouses;
    ShopDao shops;
    EmployeeDao staff;
    // SellOrders is included because a client update also writes orders. A refused update must not
    // reach them either.
    const QStringList tables{QStringLiteral("ClientInfo"), QStringLiteral("SupplierInfo"), QStringLiteral("Warehouse"),
                             QStringLiteral("Shop"), QStringLiteral("EmployeeInfo"), QStringLiteral("SellOrders")};
    QList<QStringList> before;
    for (const QString& t : tables)
        before << Rows(t);

    struct Case {
        const char* name;
        QString message;
        std::function<void()> write;
    };
    // Id 4242 names no client, so UpdateClient must report the row as gone instead of updating
    // zero rows silently.
    ClientInfo ghost = Client(QStringLiteral("鬼"));
    ghost.Id = 4242;
    // One record is shared by the two priority cases. Each lambda sets Priority just before
    // adding, which covers both ends of the allowed 1..100 range.
    WarehouseInfo badPriority = Warehouse(QStringLiteral("库"));
    const QList<Case> cases = {
        {"client named 0", ClientDao::NoNameText(), [&] { clients.AddClient(Client(QStringLiteral("0"))); }},
        {"client named blanks", ClientDao::NoNameText(), [&] { clients.AddClient(Client(QStringLiteral("  "))); }},
        {"client gone", QStringLiteral("要修改的客户已不存在"), [&] { clients.UpdateClient(ghost); }},
        {"supplier unnamed", SupplierDao::NoNameText(), [&] { suppliers.AddSupplier(Supplier(QString())); }},
        {"supplier gone", QStringLiteral("要修改的供应商已不存在"),
         [&] {
             SupplierInfo s = Supplier(QStringLiteral("x"));
             s.Id = 99;
             suppliers.UpdateSupplier(s);
         }},
        {"warehouse named 0", WarehouseDao::NoNameText(), [&] { warehouses.AddWarehouse(Warehouse(QStringLiteral("0"))); }},
        {"warehouse priority 0", WarehouseDao::BadPriorityText(),
         [&] {
             badPriority.Priority = 0;
             warehouses.AddWarehouse(badPriority);
         }},
        {"warehouse priority 101", WarehouseDao::BadPriorityText(),
         [&] {
             badPriority.Priority = 101;
             warehouses.AddWarehouse(badPriority);
         }},
        {"warehouse gone", QStringLiteral("要修改的仓库已不存在"),
         [&] {
             WarehouseInfo w = Warehouse(QStringLiteral("x"));
             w.Id = 77;
             warehouses.UpdateWarehouse(w);
         }},
        {"shop without name", ShopDao::NoNameText(), [&] { shops.AddShop(Shop(QStringLiteral(" "), QStringLiteral("简"))); }},
        {"shop without short name", ShopDao::NoShortNameText(),
         [&] { shops.AddShop(Shop(QStringLiteral("店"), QStringLiteral("0"))); }},
        {"shop gone", QStringLiteral("要修改的店铺已不存在"),
         [&] {
             ShopInfo s = Shop(QStringLiteral("店"), QStringLiteral("简"));
             s.Id = 55;
             shops.UpdateShop(s);
         }},
        {"member unnamed", EmployeeDao::NoNameText(), [&] { staff.AddEmployee(EmployeeInfo{}); }},
        {"member gone", QStringLiteral("要修改的客服已不存在"),
         [&] {
             EmployeeInfo e;
             e.Id = 66;
             e.EmployeeName = QStringLiteral("x");
             staff.UpdateEmployee(e);
         }},
        {"delete of a member that never was", QStringLiteral("要删除的客服已不存在"), [&] { staff.DeleteEmployee(66); }},
    };
    // Each write must throw a DbError carrying exactly the expected message. A write that returns
    // normally counts as accepted and fails the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write();
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // After all refusals, every snapshotted table must match its earlier rows, so no refused call
    // wrote anything.
    for (int i = 0; i < tables.size(); ++i)
        EXPECT_EQ(Rows(tables.at(i)), before.at(i)) << tables.at(i).toStdString();
}

TEST_F(PartnerDaoTest, RenamingAClientReachesEveryOrderOfItInOneTransaction)
{
    ClientDao clients;
    ClientInfo c = Client(QStringLiteral("旧名"));
    c.Id = clients.AddClient(c);
    const int other = clients.AddClient(Client(QStringLiteral("别人")));
    int n = 0;
    // Six orders in different sale states all belong to the client. Together with the held order
    // below, seven orders must follow the rename.
    for (int state : {88, 89, 90, 91, 92, 110}) {
        SellRow r;
        r.orderId = QStringLiteral("XS%1").arg(++n);
        r.clientId = c.Id;
        r.sellState = state;
        AddSellRow(r);
    }
    SellRow held;
    held.orderId = QStringLiteral("HELD");
    held.clientId = c.Id;
    // The held order sets the order's state to 99 rather than a sale state. It must be renamed as
    // well.
    held.state = 99;
    AddSellRow(held);
    SellRow foreign;
    foreign.orderId = QStringLiteral("OTHER");
    foreign.clientId = other;
    AddSellRow(foreign);

    // A failure on the orders' rename leaves the client as it was.
    c.ClientName = QStringLiteral("新名 O'Neil");
    c.Phone = QStringLiteral("13800000001");
    // The injected failure fires when SellOrders is updated, after the client row's own update
    // could already have run.
    InjectFailure(QStringLiteral("BEFORE UPDATE ON SellOrders"));
    const QStringList clientsBefore = Rows(QStringLiteral("ClientInfo"));
    EXPECT_THROW(clients.UpdateClient(c), DbError);
    ClearFailure();
    // The client row is unchanged, so the ClientInfo and SellOrders updates are committed or
    // rolled back together.
    EXPECT_EQ(Rows(QStringLiteral("ClientInfo")), clientsBefore);

    clients.UpdateClient(c);
    EXPECT_EQ(clients.GetClientById(c.Id)->Phone, c.Phone);
    // The count is 7, meaning all six sale orders plus the held one. The new name contains an
    // apostrophe, so it must be passed as a bound value.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE ClientId = ? AND UserName = ?"),
                    {c.Id, c.ClientName}),
              7);
    // Orders of another client keep their old UserName. The rename is restricted by ClientId.
    EXPECT_EQ(Value(QStringLiteral("SELECT UserName FROM SellOrders WHERE OrderId = 'OTHER'")).toString(),
              QStringLiteral("旧名"));
}

// ---- Warehouses and shops ----------------------------------------------------------------------

TEST_F(PartnerDaoTest, WarehouseListKeepsAWarehouseWhosePersonInChargeIsGone)
{
    WarehouseDao dao;
    // Person in charge 999 has no row, so the list must still show this warehouse, with an empty
    // cell.
    WarehouseInfo w = Warehouse(QStringLiteral("北仓"), 999);
    w.Addr = QStringLiteral("北");
    w.Priority = 100;
    w.Phone = QStringLiteral("123");
    w.Rem = QStringLiteral(" 备注 ");
    w.Id = dao.AddWarehouse(w);
    const int second = dao.AddWarehouse(Warehouse(QStringLiteral("南仓")));

    const SqlFragment f = dao.GetWarehouseListSql(QStringLiteral("0"));
    // Newest first: 南仓 has the highest id, and the default warehouse comes last.
    EXPECT_EQ(FirstColumn(f), (QStringList{QStringLiteral("南仓"), QStringLiteral("北仓"), QStringLiteral("默认仓库")}));
    QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
    ASSERT_TRUE(q.next());
    // Column 2 is the person in charge's name, and column 6 the Id. 南仓 uses charge man 1, which
    // resolves to "管理员".
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("管理员"));
    EXPECT_EQ(q.value(6).toInt(), second);
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(2).toString().isEmpty());
    // Column 3 is the priority. The upper bound of 100 is stored as given, and column 5 keeps
    // Rem's blanks.
    EXPECT_EQ(q.value(3).toInt(), 100);
    EXPECT_EQ(q.value(5).toString(), w.Rem);
    EXPECT_EQ(q.value(6).toInt(), w.Id);

    w.Name = QStringLiteral("北仓二");
    w.ChargeMan = 1;
    // The update moves the warehouse to charge man 1 and renames it. The read-back confirms that
    // Priority is kept.
    dao.UpdateWarehouse(w);
    const auto back = dao.GetWarehouseById(w.Id);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Name, w.Name);
    EXPECT_EQ(back->ChargeMan, 1);
    EXPECT_EQ(back->Priority, 100);
    QList<WarehouseInfo> all;
    dao.GetAllWarehouses(all);
    // The full list counts the default warehouse too, and is in id order. Index 1 is therefore 北仓,
    // whose Rem is unchanged.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(1).Rem, w.Rem);
}

TEST_F(PartnerDaoTest, ShopsReadTheirNamesAsEachCallerNeeds)
{
    ShopDao dao;
    // Warehouse 77 and manager 888 name no rows. AddShop stores them anyway, as the read-back
    // shows.
    ShopInfo s = Shop(QStringLiteral("天猫旗舰店全称"), QStringLiteral("旗舰"), 77);
    s.ManagerId = 888;
    s.WebUrl = QStringLiteral("https://shop.example/1");
    s.Id = dao.AddShop(s);

    const auto full = dao.GetShopById(s.Id);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->Name, s.Name);
    EXPECT_EQ(full->ShortName, s.ShortName);
    EXPECT_EQ(full->WebUrl, s.WebUrl);
    EXPECT_EQ(full->DefaultWarehouse, 77);
    EXPECT_FALSE(dao.GetShopById(s.Id + 1).has_value());

    QList<ShopInfo> cached;
    dao.GetAllShops(cached);
    ASSERT_EQ(cached.size(), 2);
    // The cached list fills Name with the short name. Callers that need the full name must use
    // GetShopById.
    EXPECT_EQ(cached.at(1).Name, QStringLiteral("旗舰"));
    EXPECT_EQ(cached.at(1).ShortName, QStringLiteral("旗舰"));

    // Newest first; a shop whose manager and warehouse are gone is listed with empty cells.
    const SqlFragment f = dao.GetShopListSql();
    QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), s.Name);
    EXPECT_TRUE(q.value(3).toString().isEmpty());
    EXPECT_TRUE(q.value(6).toString().isEmpty());
    EXPECT_EQ(q.value(7).toString(), s.WebUrl);
    EXPECT_EQ(q.value(9).toInt(), s.Id);
    // The second row is the shop that already existed, whose manager and warehouse both resolve.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("管理员"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("默认仓库"));
}

TEST_F(PartnerDaoTest, EveryUserFindsTheShopAndDefaultWarehouseItBelongsTo)
{
    WarehouseDao warehouses;
    ShopDao shops;
    EmployeeDao staff;
    SysDao sys;
    const int north = warehouses.AddWarehouse(Warehouse(QStringLiteral("北仓")));
    const int shop2 = shops.AddShop(Shop(QStringLiteral("二店"), QStringLiteral("二"), north));
    // Warehouse 4040 has no row. Resolving this shop's default warehouse therefore has nothing to
    // return.
    const int shopGoneWarehouse = shops.AddShop(Shop(QStringLiteral("三店"), QStringLiteral("三"), 4040));
    EmployeeInfo e;
    e.EmployeeName = QStringLiteral("客服甲");
    e.Shop = shop2;
    const int member = staff.AddEmployee(e);
    e.EmployeeName = QStringLiteral("无店客服");
    // Shop 9090 has no row, but the member still stores that number.
    e.Shop = 9090;
    const int shopless = staff.AddEmployee(e);
    e.EmployeeName = QStringLiteral("三店客服");
    e.Shop = shopGoneWarehouse;
    const int third = staff.AddEmployee(e);

    struct Case {
        const char* name;
        std::optional<LoginInfo> login;
        int shop;
        std::optional<int> warehouse;
    };
    auto user = [](int group, int inGroup) {
        LoginInfo l;
        l.UserId = 50;
        l.AuthGroupId = group;
        l.UserIdInGroup = inGroup;
        return l;
    };
    // Without a login, or when the user's row is gone, the shop is -1 and the warehouse falls back
    // to 1. An existing member keeps the stored shop id even when that shop is gone, and the
    // warehouse again falls back to 1. Only a shop that exists with a missing warehouse yields no
    // warehouse at all.
    const Case cases[] = {
        {"no login", std::nullopt, -1, 1},
        {"first administrator", user(1, 1), 1, 1},
        {"administrator row gone", user(1, 77), -1, 1},
        {"staff of shop 2", user(3, member), shop2, north},
        {"staff whose shop is gone", user(3, shopless), 9090, 1},
        {"staff whose row is gone", user(3, 5555), -1, 1},
        {"staff whose shop's warehouse is gone", user(3, third), shopGoneWarehouse, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The common info is dropped before each case, so a previous case's login does not remain
        // set.
        FreeCommonInfo();
        if (c.login)
            GetCommonInfo()->SetLoginInfo(*c.login);
        EXPECT_EQ(shops.GetLoginShopId(), c.shop);
        const auto w = warehouses.GetShopDefaultWarehouse();
        ASSERT_EQ(w.has_value(), c.warehouse.has_value());
        if (w)
            EXPECT_EQ(w->Id, *c.warehouse);
        const auto s = shops.GetLoginShop();
        // GetLoginShop finds a row only for shop ids that exist. Those are 1, shop2 and the shop
        // whose warehouse is gone, but not 9090 or -1.
        EXPECT_EQ(s.has_value(), c.shop == 1 || c.shop == shop2 || c.shop == shopGoneWarehouse);
    }
    FreeCommonInfo();

    // The same choice for any system user; a deleted member still has a shop.
    SysUserInfo admin;
    // SysUserInfo carries the group as text, while LoginInfo carries it as an int. Both must lead
    // to the same shop.
    admin.AuthGroupId = QStringLiteral("1");
    admin.UserIdInGroup = 1;
    EXPECT_EQ(shops.GetUserShopId(admin), 1);
    SysUserInfo staffUser;
    staffUser.AuthGroupId = QStringLiteral("3");
    staffUser.UserIdInGroup = member;
    // The member is deleted before the lookup. GetUserShopId and GetEmployeeShop must still find
    // the stored shop.
    staff.DeleteEmployee(member);
    EXPECT_EQ(shops.GetUserShopId(staffUser), shop2);
    EXPECT_EQ(staff.GetEmployeeShop(member), shop2);
    // An id with no employee row gives -1.
    EXPECT_EQ(staff.GetEmployeeShop(31337), -1);
    EXPECT_EQ(sys.GetAdminShop(1), 1);
}

// ---- Delete guards -----------------------------------------------------------------------------

enum class Kind { Client, Supplier, Warehouse, Shop };

struct GuardCase {
    const char* name;
    Kind kind;
    // Writes what refers to the row `id` (made fresh for the case); may be empty.
    std::function<void(int id)> refer;
    // The outcome DeleteResult must report. When deleted is true, refusal is empty.
    bool deleted;
    QString refusal;
};

TEST_F(PartnerDaoTest, EveryDeleteGuardInOneTable)
{
    // A running serial keeps every order number unique across all cases. The cases share one
    // database and each one adds rows.
    int serial = 0;
    auto no = [&serial] { return QStringLiteral("NO%1").arg(++serial); };
    // Builds a refer callback that adds a sales order for the client. state is the order's state
    // (98 regular, 99 held) and sellState is its sale state.
    auto sale = [&](int state, int sellState) {
        return [&, state, sellState](int id) {
            SellRow r;
            r.orderId = no();
            r.clientId = id;
            r.state = state;
            r.sellState = sellState;
            AddSellRow(r);
        };
    };
    // The same as sale, but the order points at the warehouse under test instead of a client.
    auto saleIn = [&](int state, int sellState) {
        return [&, state, sellState](int id) {
            SellRow r;
            r.orderId = no();
            r.warehouseId = id;
            r.state = state;
            r.sellState = sellState;
            AddSellRow(r);
        };
    };
    // Adds a purchase order with the row's id as supplier, in warehouse 1. The client case uses it
    // to prove that purchase orders never block deleting a client.
    auto purchase = [&](int buyState) { return [&, buyState](int id) { AddBuyRow(no(), id, 1, buyState); }; };
    // Runs a single statement with the row's id as its only bound parameter.
    auto exec = [](const QString& sql) { return [sql](int id) { Exec(sql, {id}); }; };

    const QString client = ClientDao::InUseText(), supplier = SupplierDao::InUseText(),
                  warehouse = WarehouseDao::InUseText(), shop = ShopDao::InUseText();
    QList<GuardCase> cases;
    // Every sale state blocks deleting the client, not only open orders.
    for (int s : {88, 89, 90, 91, 92, 110})
        cases.append({"client: a sales order in each state", Kind::Client, sale(98, s), false, client});
    cases.append({"client: a held till sale", Kind::Client, sale(99, 91), false, client});
    cases.append({"client: a single sale", Kind::Client,
                  exec(QStringLiteral("INSERT INTO PdtDecRecord (ClientId, PdtCode, DecDate) VALUES (?, 'P', '2026-01-01')")),
                  false, client});
    cases.append({"client: a single return", Kind::Client,
                  exec(QStringLiteral("INSERT INTO ClientPdtReturn (ClientId, PdtCode, ReturnDate) VALUES (?, 'P', '2026-01-01')")),
                  false, client});
    cases.append({"client: an open balance", Kind::Client,
                  exec(QStringLiteral("INSERT OR REPLACE INTO ShouldIncomeAmount (ClientId, SupplierId, ShouldIncomeAmount) VALUES (?, -1, 12.5)")),
                  false, client});
    // The balance row is keyed by supplier, with ClientId -1. The client guard must not read the
    // supplier column.
    cases.append({"client: a supplier's balance with the same number", Kind::Client,
                  exec(QStringLiteral("INSERT OR REPLACE INTO ShouldIncomeAmount (ClientId, SupplierId, ShouldIncomeAmount) VALUES (-1, ?, 12.5)")),
                  true, QString()});
    cases.append({"client: a purchase order of the supplier with the same number", Kind::Client, purchase(96), true,
                  QString()});
    cases.append({"client: nothing", Kind::Client, nullptr, true, QString()});

    // Every purchase state blocks deleting the supplier.
    for (int s : {93, 94, 95, 96, 97, 100})
        cases.append({"supplier: a purchase order in each state", Kind::Supplier, purchase(s), false, supplier});
    cases.append({"supplier: a single purchase", Kind::Supplier,
                  exec(QStringLiteral("INSERT INTO PdtIncRecord (SupplierId, PdtCode, IncDate) VALUES (?, 'P', '2026-01-01')")),
                  false, supplier});
    cases.append({"supplier: a single return", Kind::Supplier,
                  exec(QStringLiteral("INSERT INTO SupplierPdtReturn (SupplierId, PdtCode, ReturnDate) VALUES (?, 'P', '2026-01-01')")),
                  false, supplier});
    cases.append({"supplier: an open balance", Kind::Supplier,
                  exec(QStringLiteral("INSERT OR REPLACE INTO ShouldIncomeAmount (ClientId, SupplierId, ShouldIncomeAmount) VALUES (-1, ?, -3)")),
                  false, supplier});
    cases.append({"supplier: a client's balance with the same number", Kind::Supplier,
                  exec(QStringLiteral("INSERT OR REPLACE INTO ShouldIncomeAmount (ClientId, SupplierId, ShouldIncomeAmount) VALUES (?, -1, 3)")),
                  true, QString()});
    cases.append({"supplier: nothing", Kind::Supplier, nullptr, true, QString()});

    // A sample of sale states, plus a held sale, each blocks deleting the warehouse.
    for (int s : {88, 90, 92, 110})
        cases.append({"warehouse: a sales order in several states", Kind::Warehouse, saleIn(98, s), false, warehouse});
    cases.append({"warehouse: a held till sale", Kind::Warehouse, saleIn(99, 88), false, warehouse});
    for (int s : {93, 96})
        cases.append({"warehouse: a purchase order", Kind::Warehouse,
                      [&, s](int id) { AddBuyRow(no(), -1, id, s); }, false, warehouse});
    // A shop that uses the warehouse as its default blocks deleting it.
    cases.append({"warehouse: a shop's default", Kind::Warehouse,
                  [](int id) { ShopDao().AddShop(Shop(QStringLiteral("店"), QStringLiteral("店"), id)); }, false, warehouse});
    // Stock on hand blocks, whether positive or negative. Only a non-zero quantity counts.
    cases.append({"warehouse: stock on hand", Kind::Warehouse,
                  [](int id) { AddStockRow(QStringLiteral("P1"), QStringLiteral("1:1"), id, 5); }, false, warehouse});
    cases.append({"warehouse: stock below zero", Kind::Warehouse,
                  [](int id) { AddStockRow(QStringLiteral("P1"), QStringLiteral("1:1"), id, -2); }, false, warehouse});
    // Rows at zero quantity do not block. They must be removed along with the warehouse, which the
    // loop checks in PdtCount.
    cases.append({"warehouse: stock rows at zero", Kind::Warehouse,
                  [](int id) {
                      AddStockRow(QStringLiteral("P1"), QStringLiteral("1:1"), id, 0);
                      AddStockRow(QStringLiteral("P2"), QStringLiteral(""), id, 0);
                  },
                  true, QString()});
    cases.append({"warehouse: nothing", Kind::Warehouse, nullptr, true, QString()});

    // An administrator assigned to the shop blocks the delete.
    cases.append({"shop: an administrator's", Kind::Shop,
                  exec(QStringLiteral("INSERT INTO AdminUser (UserName, Shop) VALUES ('另一管理员', ?)")), false, shop});
    cases.append({"shop: an active member's", Kind::Shop,
                  [](int id) {
                      EmployeeInfo e;
                      e.EmployeeName = QStringLiteral("在职");
                      e.Shop = id;
                      EmployeeDao().AddEmployee(e);
                  },
                  false, shop});
    // A deleted member still names the shop and still blocks its deletion.
    cases.append({"shop: named only by a deleted member", Kind::Shop,
                  [](int id) {
                      EmployeeInfo e;
                      e.EmployeeName = QStringLiteral("离职");
                      e.Shop = id;
                      EmployeeDao dao;
                      dao.DeleteEmployee(dao.AddEmployee(e));
                  },
                  false, shop});
    // Orders that name the shop do not block. The shop guard only looks at people assigned to it.
    cases.append({"shop: named by orders only", Kind::Shop,
                  [&](int id) {
                      SellRow r;
                      r.orderId = no();
                      r.shopId = id;
                      AddSellRow(r);
                  },
                  true, QString()});
    cases.append({"shop: nothing", Kind::Shop, nullptr, true, QString()});

    // Supplier ids far from the client ids, so the cases that refer to "the other kind
    // with the same number" never meet a later case's row.
    Exec(QStringLiteral("INSERT INTO SupplierInfo (Id, SupplierName) VALUES (1000, '占位')"));
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh row per case keeps references added by earlier cases from affecting this case's
        // outcome.
        int id = 0;
        QString table;
        std::function<DeleteResult(int)> remove;
        switch (c.kind) {
        case Kind::Client:
            id = ClientDao().AddClient(Client(QStringLiteral("待删")));
            table = QStringLiteral("ClientInfo");
            remove = [](int i) { return ClientDao().DeleteClient(i); };
            break;
        case Kind::Supplier:
            id = SupplierDao().AddSupplier(Supplier(QStringLiteral("待删")));
            table = QStringLiteral("SupplierInfo");
            remove = [](int i) { return SupplierDao().DeleteSupplier(i); };
            break;
        case Kind::Warehouse:
            id = WarehouseDao().AddWarehouse(Warehouse(QStringLiteral("待删")));
            table = QStringLiteral("Warehouse");
            remove = [](int i) { return WarehouseDao().DeleteWarehouse(i); };
            break;
        case Kind::Shop:
            id = ShopDao().AddShop(Shop(QStringLiteral("待删"), QStringLiteral("待删")));
            table = QStringLiteral("Shop");
            remove = [](int i) { return ShopDao().DeleteShop(i); };
            break;
        }
        // A null refer leaves the fresh row unreferenced. That is the "nothing" case, which must
        // always delete.
        if (c.refer)
            c.refer(id);
        const DeleteResult r = remove(id);
        EXPECT_EQ(r.Deleted, c.deleted);
        EXPECT_EQ(r.Refusal, c.refusal);
        // The row must be gone exactly when the result says deleted, and still present when
        // refused.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = ?").arg(table), {id}), c.deleted ? 0 : 1);
        if (c.kind == Kind::Warehouse && c.deleted)
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtCount WHERE WarehouseId = ?"), {id}), 0);
    }

    // The default rows are refused before anything is asked.
    EXPECT_EQ(WarehouseDao().DeleteWarehouse(1).Refusal, WarehouseDao::DefaultRowText());
    // Id 1 of both tables is refused with its own message, distinct from the in-use text.
    EXPECT_EQ(ShopDao().DeleteShop(1).Refusal, ShopDao::DefaultRowText());
    // Both default rows remain after the refusals.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Warehouse WHERE Id = 1")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Shop WHERE Id = 1")), 1);
}

TEST_F(PartnerDaoTest, AFailingGuardOrDeleteRaisesAndKeepsTheRow)
{
    const int client = ClientDao().AddClient(Client(QStringLiteral("留")));
    const int warehouse = WarehouseDao().AddWarehouse(Warehouse(QStringLiteral("留")));
    // A zero-quantity stock row does not block the delete, but the delete has to remove it.
    AddStockRow(QStringLiteral("P"), QStringLiteral(""), warehouse, 0);

    // A check that cannot run never reads as "free".
    Exec(QStringLiteral("ALTER TABLE ClientPdtReturn RENAME TO ClientPdtReturnAway"));
    EXPECT_THROW(ClientDao().DeleteClient(client), DbError);
    // The table's name is restored so later steps and tests find it.
    Exec(QStringLiteral("ALTER TABLE ClientPdtReturnAway RENAME TO ClientPdtReturn"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ClientInfo WHERE Id = ?"), {client}), 1);

    // A delete that fails after the stock rows went takes them back.
    InjectFailure(QStringLiteral("BEFORE DELETE ON Warehouse"));
    EXPECT_THROW(WarehouseDao().DeleteWarehouse(warehouse), DbError);
    ClearFailure();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Warehouse WHERE Id = ?"), {warehouse}), 1);
    // The stock row is back, so the PdtCount removal and the Warehouse delete run in one
    // transaction that is rolled back together.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PdtCount WHERE WarehouseId = ?"), {warehouse}), 1);
    // Once the failure is cleared, the same warehouse deletes normally.
    EXPECT_TRUE(WarehouseDao().DeleteWarehouse(warehouse).Deleted);
}

// ---- Cached lists --------------------------------------------------------------------------------

TEST_F(PartnerDaoTest, CachedListsLoadThroughTheDataAccessClasses)
{
    FreeCommonInfo();
    // Every list index gets a null loader before any list is read. The checks below expect each
    // cached list to match what the DAO classes return.
    for (int i = 0; i < InfoListIndex::Count; ++i)
        CommonInfo::RegisterInfoListLoader(i, nullptr);
    ClientDao().AddClient(Client(QStringLiteral("乙客户")));
    ClientDao().AddClient(Client(QStringLiteral("甲客户")));
    SupplierDao().AddSupplier(Supplier(QStringLiteral("供")));
    WarehouseInfo w = Warehouse(QStringLiteral("二仓"));
    w.Rem = QStringLiteral("整行");
    WarehouseDao().AddWarehouse(w);
    ShopDao().AddShop(Shop(QStringLiteral("全称"), QStringLiteral("简称")));
    EmployeeInfo e;
    e.EmployeeName = QStringLiteral("在");
    e.Salary = 3000.5;
    EmployeeDao staff;
    staff.AddEmployee(e);
    e.EmployeeName = QStringLiteral("走");
    // This member is added and then deleted. The cached employee list must leave it out.
    staff.DeleteEmployee(staff.AddEmployee(e));

    CommonInfo* info = GetCommonInfo();
    QStringList clients;
    // The cache keeps the DAO's order, which is insertion order: 乙客户 comes before 甲客户 and is not
    // sorted by name.
    for (const ClientInfo& c : info->GetInfoList<ClientInfo>())
        clients << c.ClientName;
    QList<ClientInfo> expected;
    ClientDao().GetAllClients(expected);
    ASSERT_EQ(clients.size(), expected.size());
    for (int i = 0; i < clients.size(); ++i)
        EXPECT_EQ(clients.at(i), expected.at(i).ClientName);
    EXPECT_EQ(info->GetInfoList<SupplierInfo>().size(), 1);
    // The cache holds the whole warehouse row, including Rem, and counts the default warehouse.
    ASSERT_EQ(info->GetInfoList<WarehouseInfo>().size(), 2);
    EXPECT_EQ(info->GetInfoList<WarehouseInfo>().at(1).Rem, QStringLiteral("整行"));
    ASSERT_EQ(info->GetInfoList<ShopInfo>().size(), 2);
    // As with GetAllShops, the cached shop's Name is its short name.
    EXPECT_EQ(info->GetInfoList<ShopInfo>().at(1).Name, QStringLiteral("简称"));
    ASSERT_EQ(info->GetInfoList<EmployeeInfo>().size(), 1);
    EXPECT_EQ(info->GetInfoList<EmployeeInfo>().at(0).EmployeeName, QStringLiteral("在"));
    // Only the active member is cached, and the fractional salary is kept exactly.
    EXPECT_DOUBLE_EQ(info->GetInfoList<EmployeeInfo>().at(0).Salary, 3000.5);
    // The cached state is dropped so later tests start without these lists or loaders.
    FreeCommonInfo();
}

} // namespace
