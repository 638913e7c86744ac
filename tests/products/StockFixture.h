#pragma once
#include "core/BaseDao.h"
#include "products/PdtStockDao.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <cmath>

// Products, warehouses and helpers shared by the stock tests. Products "A1" and "B2" and
// the category "C0" exist; warehouses 1 (shipped), 2 and 3. A1 and B2 are bound to the
// style groups 颜色 (1: 红色 3, 蓝色 4, 绿色 5) and 尺码 (2: XL 7, L 8), so their stock
// keys read "1:3,2:7".
class StockTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        AddProduct(QStringLiteral("C0"), QStringLiteral("服装"), true);
        AddProduct(QStringLiteral("A1"), QStringLiteral("衬衫"));
        AddProduct(QStringLiteral("B2"), QStringLiteral("裤子"));
        AddWarehouse(2, QStringLiteral("二号仓"));
        AddWarehouse(3, QStringLiteral("三号仓"));
        BaseDao db;
        db.ExecSql(QStringLiteral("INSERT INTO StyleDefine (Id, StyleName) VALUES (1, '颜色'), (2, '尺码')"));
        db.ExecSql(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES "
                                  "(3, 1, '红色'), (4, 1, '蓝色'), (5, 1, '绿色'), (7, 2, 'XL'), (8, 2, 'L')"));
        BindStyles(QStringLiteral("A1"), {1, 2});
        BindStyles(QStringLiteral("B2"), {1, 2});
    }

    // Binds the product to the style groups.
    static void BindStyles(const QString& code, const QList<int>& groups)
    {
        BaseDao dao;
        for (int g : groups)
            dao.ExecSql(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES (?, ?)"), {code, g});
    }

    static void AddProduct(const QString& code, const QString& name, bool category = false)
    {
        static int n = 0;
        ++n;
        BaseDao dao;
        dao.InsertRecord(QStringLiteral("ProductDefine"),
                         {QStringLiteral("Pdt_Name"), QStringLiteral("ParentCode"), QStringLiteral("PdtCode"),
                          QStringLiteral("SortFlg"), QStringLiteral("QryCode")},
                         {name, QStringLiteral("P"), code, category ? 1 : 0, QStringLiteral("P-%1").arg(n)});
    }

    static void AddWarehouse(int id, const QString& name)
    {
        BaseDao dao;
        dao.InsertRecord(QStringLiteral("Warehouse"), {QStringLiteral("Id"), QStringLiteral("Name")}, {id, name});
    }

    static QDate Today() { return QDate::currentDate(); }

    // The current month's stock value (NaN when the month has no row).
    static double MonthCost(const QDate& d = QDate::currentDate())
    {
        PdtStockDao dao;
        return dao.GetMonthCost(d.year(), d.month()).value_or(std::nan(""));
    }

    static int Rows(const QString& table)
    {
        BaseDao dao;
        return dao.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    static QVariant Value(const QString& sql, const QVariantList& params = {})
    {
        BaseDao dao;
        return dao.Scalar(sql, params);
    }

    static QStringList StockTables()
    {
        return {QStringLiteral("PdtCount"),          QStringLiteral("PdtCost"),
                QStringLiteral("PdtStyleStringMap"), QStringLiteral("PdtLoss"),
                QStringLiteral("PdtChange"),         QStringLiteral("PdtTransfer"),
                QStringLiteral("PdtIncRecord"),      QStringLiteral("SupplierPdtReturn"),
                QStringLiteral("PdtDecRecord"),      QStringLiteral("ClientPdtReturn"),
                QStringLiteral("ShouldIncomeAmount"), QStringLiteral("ShouldIncomeHistory"),
                QStringLiteral("OtherIncome"),       QStringLiteral("sqlite_sequence")};
    }

    // Every row of every table the stock engine writes, as text, for before/after checks.
    static QStringList Snapshot()
    {
        BaseDao dao;
        QStringList out;
        for (const QString& t : StockTables()) {
            QSqlQuery q = dao.SelectNew(QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" ORDER BY 1"));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i) {
                    const QVariant v = q.value(i);
                    cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString());
                }
                out << t + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }
};

// Order lines as the order code holds them (only the members the moves use).
struct TestSellLine {
    QString PdtCode, PdtStyleString, PdtStyleStringName;
    double ItemPrice = 0, ItemCount = 0, ItemProfit = 0, ItemCost = 0;
};
struct TestBuyLine {
    QString PdtCode, PdtStyleString, PdtStyleStringName;
    double ItemPrice = 0, ItemCount = 0;
};
