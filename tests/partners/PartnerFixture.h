/*
 * Gives the partner tests a database fixture, derived from DbTest, whose static helpers all go
 * through a fresh BaseDao. Exec, Value and Count run ad-hoc SQL, and Rows dumps a table as sorted
 * text lines for before/after comparison. The Add* helpers insert sell orders, buy orders, their
 * item lines and stock counts directly. InjectFailure and ClearFailure install and remove a
 * temporary trigger that aborts matching statements. Nothing is kept between calls except the
 * database itself and that trigger, which persists until ClearFailure runs.
 */
#pragma once
#include "core/BaseDao.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

// A fresh database with helpers that write order, stock and balance rows directly, so
// that any state can be set up without the state machines.
class PartnerTest : public DbTest {
protected:
    // Exec, Value and Count each build a throwaway BaseDao, so they hold no connection state of
    // their own and work from static helpers and test bodies alike.
    static void Exec(const QString& sql, const QVariantList& params = {}) { BaseDao().ExecSql(sql, params); }
    static QVariant Value(const QString& sql, const QVariantList& params = {}) { return BaseDao().Scalar(sql, params); }
    // QVariant::toInt turns a NULL or non-numeric result into 0 rather than failing.
    static int Count(const QString& sql, const QVariantList& params = {}) { return Value(sql, params).toInt(); }

    // Every row of a table as text, for before/after comparisons.
    static QStringList Rows(const QString& table)
    {
        // The table name is concatenated into the SQL instead of being bound, so it goes through
        // BaseDao::CheckName first.
        BaseDao::CheckName(table);
        QStringList rows;
        // ORDER BY 1 sorts on the first column, so two snapshots of the same rows list them in the
        // same order.
        QSqlQuery q = BaseDao().SelectNew(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1"));
        while (q.next()) {
            QStringList cells;
            // Cells are read by position in the table's column order. NULL is written as <null> so
            // it differs from an empty string.
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Field values for one SellOrders row. A test overrides only the fields it needs, and orderId
    // stays empty unless set.
    struct SellRow {
        QString orderId;
        QString date = QStringLiteral("2026-03-10 10:00:00");
        int clientId = -1;
        int warehouseId = 1;
        int chargeId = -1;
        int state = 98;
        int sellState = 88;
        double actuallyIncome = 0;
        double shouldIncome = 0;
        int shopId = 1;
    };
    // The row gets a fixed UserName that the struct does not carry. The result is InsertRecord's
    // return converted to int.
    static int AddSellRow(const SellRow& r)
    {
        return int(BaseDao().InsertRecord(
            QStringLiteral("SellOrders"),
            {QStringLiteral("OrderId"), QStringLiteral("OrderDate"), QStringLiteral("ClientId"),
             QStringLiteral("WarehouseId"), QStringLiteral("ChargeId"), QStringLiteral("State"),
             QStringLiteral("SellState"), QStringLiteral("ActuallyIncome"), QStringLiteral("ShouldIncome"),
             QStringLiteral("ShopId"), QStringLiteral("UserName")},
            {r.orderId, r.date, r.clientId, r.warehouseId, r.chargeId, r.state, r.sellState, r.actuallyIncome,
             r.shouldIncome, r.shopId, QStringLiteral("旧名")}));
    }
    // Item lines are tied to their order only by the OrderId text, so they can be written before,
    // or without, the order row.
    static void AddSellLine(const QString& orderId, const QString& code, const QString& style, double count)
    {
        BaseDao().InsertRecord(QStringLiteral("SellOrderItem"),
                               {QStringLiteral("OrderId"), QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"),
                                QStringLiteral("ItemCount")},
                               {orderId, code, style, count});
    }
    static int AddBuyRow(const QString& orderId, int supplierId, int warehouseId, int buyState)
    {
        return int(BaseDao().InsertRecord(QStringLiteral("BuyOrders"),
                                          {QStringLiteral("OrderId"), QStringLiteral("OrderDate"),
                                           QStringLiteral("SupplierId"), QStringLiteral("WarehouseId"),
                                           QStringLiteral("BuyState")},
                                          {orderId, QStringLiteral("2026-03-10 10:00:00"), supplierId, warehouseId,
                                           buyState}));
    }
    static void AddBuyLine(const QString& orderId, const QString& code, const QString& style, double count)
    {
        BaseDao().InsertRecord(QStringLiteral("BuyOrderItem"),
                               {QStringLiteral("OrderId"), QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"),
                                QStringLiteral("ItemCount")},
                               {orderId, code, style, count});
    }
    // Stock rows always get PdtPrice 2.5.
    static void AddStockRow(const QString& code, const QString& style, int warehouseId, double count)
    {
        BaseDao().InsertRecord(QStringLiteral("PdtCount"),
                               {QStringLiteral("PdtCode"), QStringLiteral("PdtStyleString"), QStringLiteral("WarehouseId"),
                                QStringLiteral("PdtCount"), QStringLiteral("PdtPrice")},
                               {code, style, warehouseId, count, 2.5});
    }
    // Makes the next statement matching `when` (e.g. "BEFORE UPDATE ON SellOrders") fail.
    static void InjectFailure(const QString& when)
    {
        // The TEMP trigger lives on this connection only and aborts every matching statement until
        // ClearFailure drops it. Because the name is fixed, SQLite refuses a second InjectFailure
        // made before ClearFailure.
        Exec(QStringLiteral("CREATE TEMP TRIGGER injected_failure ") + when
             + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    }
    // IF EXISTS makes this harmless when nothing was injected.
    static void ClearFailure() { Exec(QStringLiteral("DROP TRIGGER IF EXISTS injected_failure")); }
};
