#include "finance/FinanceDao.h"

#include "core/SqlFragments.h"
#include "sales/OrderStates.h"

#include <QStringList>

namespace {

// "<alias>.<column>", or the column alone without an alias.
QString Column(const QString& alias, const char* column)
{
    const QString name = QString::fromLatin1(column);
    if (alias.isEmpty())
        return name;
    BaseDao::CheckName(alias);
    return alias + QLatin1Char('.') + name;
}

template <size_t N> QString InList(const int (&states)[N])
{
    QStringList items;
    for (int s : states)
        items << QString::number(s);
    return items.join(QLatin1Char(','));
}

} // namespace

QString FinanceDao::SellDoneCondition(const QString& alias)
{
    return QStringLiteral(" (%1 = %2 and %3 in (%4))")
        .arg(Column(alias, "State"))
        .arg(OrderKind::Normal)
        .arg(Column(alias, "SellState"), InList(CountedSellStates));
}

QString FinanceDao::BuyDoneCondition(const QString& alias)
{
    return QStringLiteral(" (%1 in (%2))").arg(Column(alias, "BuyState"), InList(CountedBuyStates));
}

bool FinanceDao::Exists(const QString& select, const QVariantList& params)
{
    QSqlQuery& q = Select(QStringLiteral("SELECT EXISTS (") + select + QStringLiteral(")"), params);
    const bool found = q.next() && q.value(0).toInt() != 0;
    q.finish();
    return found;
}

bool FinanceDao::NamedInAny(std::initializer_list<const char*> tables, const QString& column, int id)
{
    CheckName(column);
    QStringList selects;
    QVariantList params;
    for (const char* table : tables) {
        const QString name = QString::fromLatin1(table);
        CheckName(name);
        selects << QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(name, column);
        params << id;
    }
    return Exists(selects.join(QStringLiteral(" UNION ALL ")), params);
}

bool FinanceDao::ClientCanDelete(int clientId)
{
    return !NamedInAny({"SellOrders", "PdtDecRecord", "ClientPdtReturn", "ShouldIncomeAmount"},
                       QStringLiteral("ClientId"), clientId);
}

bool FinanceDao::SupplierCanDelete(int supplierId)
{
    return !NamedInAny({"BuyOrders", "PdtIncRecord", "SupplierPdtReturn", "ShouldIncomeAmount"},
                       QStringLiteral("SupplierId"), supplierId);
}

bool FinanceDao::PdtCodeExists(const QString& code, bool prefix)
{
    if (!prefix)
        return Exists(QStringLiteral("SELECT 1 FROM PdtCount WHERE PdtCode = ?"), {code});
    const SqlFragment like = LikePrefix(QStringLiteral("PdtCode"), code);
    return Exists(QStringLiteral("SELECT 1 FROM PdtCount WHERE ") + like.sql, like.params);
}

bool FinanceDao::PdtStyleUsed(const QString& code, const QString& styleString)
{
    return Exists(QStringLiteral("SELECT 1 FROM SellOrderItem i JOIN SellOrders o ON o.OrderId = i.OrderId "
                                 "WHERE i.PdtCode = ? AND i.PdtStyleString = ? AND")
                      + SellDoneCondition(QStringLiteral("o"))
                      + QStringLiteral(" UNION ALL "
                                       "SELECT 1 FROM BuyOrderItem i JOIN BuyOrders o ON o.OrderId = i.OrderId "
                                       "WHERE i.PdtCode = ? AND i.PdtStyleString = ? AND")
                      + BuyDoneCondition(QStringLiteral("o")),
                  {code, styleString, code, styleString});
}
