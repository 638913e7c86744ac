/*
 * Turns a product code and a style string into the one stored stock key, and reads stored keys
 * leniently for comparison. Normalize checks the product, then the spelling of each group:value
 * piece, then that each group is bound to the product and each value belongs to its group, and
 * refuses with StockError or StyleKeyError carrying a user message. The key is built from the
 * product's bound groups in ascending order, whatever order the input used. StockKeyForm caches
 * products, values and group names per instance through ProductOf, LoadValues and GroupName, so
 * repeated lookups query the database once. GoodsKey and SameGoods compare stored keys by the
 * goods they name, after dropping spaces and leading zeros and sorting the pairs.
 */
#include "products/StockKey.h"

#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/PreparedStatements.h"
#include "core/Utils.h"

#include <algorithm>
#include <climits>

StockError::StockError(const QString& message)
    : AppError(message)
{
}

// Keeps, beside the user message, the fault kind, the product, the key as given and, where known,
// the group id and name and the offending piece; Normalize passes -1 as groupId when no group
// applies.
StyleKeyError::StyleKeyError(Fault fault, const QString& message, const QString& pdtCode,
                             const QString& styleString, int groupId, const QString& groupName, const QString& value)
    : StockError(message)
    , m_fault(fault)
    , m_pdtCode(pdtCode)
    , m_styleString(styleString)
    , m_groupId(groupId)
    , m_groupName(groupName)
    , m_value(value)
{
}

namespace {

// Empty is false, so an empty group or value (as in "1:" or a piece with no colon) never counts as
// a number.
bool AllDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A decimal number of at most 18 digits (leading zeros allowed); -1 when it is not one.
qint64 Number(QStringView s)
{
    // Leading zeros go but the last digit stays, so "000" reads 0 and "0012" reads 12; the
    // 18-digit limit is checked after stripping and keeps toLongLong within qint64.
    while (s.size() > 1 && s.front() == QLatin1Char('0'))
        s = s.mid(1);
    if (!AllDigits(s) || s.size() > 18)
        return -1;
    return s.toLongLong();
}

// One group:value piece of a key under Normalize; text is kept for the error messages.
struct Pair {
    qint64 group = 0;
    qint64 value = 0;
    QString text; // the piece as given
};

QString Quoted(const QString& s) { return QStringLiteral("\"%1\"").arg(s); }

} // namespace

// ---- lenient reading of stored keys ----------------------------------------------------

bool StockKeyForm::InGoodsSpelling(QStringView key)
{
    // "g:v,g:v": decimal numbers without leading zeros, groups ascending.
    qint64 lastGroup = -1;
    qsizetype i = 0;
    const qsizetype n = key.size();
    // The empty key counts as goods spelling: the key of a product without groups.
    if (n == 0)
        return true;
    while (true) {
        qint64 numbers[2] = {0, 0};
        for (int part = 0; part < 2; ++part) {
            const qsizetype start = i;
            while (i < n && key[i] >= QLatin1Char('0') && key[i] <= QLatin1Char('9')) {
                // Checked before the digit is added, so at most 18 digits are read; a 19th refuses
                // the key here.
                if (i - start == 18)
                    return false; // more digits than GoodsKey reads
                numbers[part] = numbers[part] * 10 + (key[i].unicode() - '0');
                ++i;
            }
            // An empty number or one like "01" is refused; "0" alone passes.
            if (i == start || (i - start > 1 && key[start] == QLatin1Char('0')))
                return false;
            if (part == 0) {
                if (i >= n || key[i] != QLatin1Char(':'))
                    return false;
                ++i;
            }
        }
        // Groups must rise strictly, so "2:5,1:3" and "1:3,1:4" fail here and are left to GoodsKey
        // to reorder or refuse.
        if (numbers[0] <= lastGroup)
            return false;
        lastGroup = numbers[0];
        if (i == n)
            return true;
        if (key[i] != QLatin1Char(','))
            return false;
        ++i;
    }
}

std::optional<QString> StockKeyForm::GoodsKey(const QString& styleString)
{
    // A key already in goods spelling is returned unchanged.
    if (InGoodsSpelling(styleString))
        return styleString;
    QList<std::pair<qint64, qint64>> pairs;
    // Spaces are dropped and empty pieces skipped, so " 2 : 5 ,, 1:03" becomes "1:3,2:5"; a key of
    // only commas and spaces yields an empty key.
    for (const QString& raw : styleString.split(QLatin1Char(','))) {
        QString piece;
        for (QChar c : raw)
            if (!c.isSpace())
                piece += c;
        if (piece.isEmpty())
            continue;
        const qsizetype colon = piece.indexOf(QLatin1Char(':'));
        // A piece needs exactly one colon.
        if (colon < 0 || piece.indexOf(QLatin1Char(':'), colon + 1) >= 0)
            return std::nullopt;
        const qint64 group = Number(QStringView(piece).left(colon));
        const qint64 value = Number(QStringView(piece).mid(colon + 1));
        if (group < 0 || value < 0)
            return std::nullopt;
        pairs.push_back({group, value});
    }
    // Sorting by group, then value, puts the pairs of one group side by side so the loop below
    // finds repeats.
    std::sort(pairs.begin(), pairs.end());
    QStringList out;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (i > 0 && pairs[i].first == pairs[i - 1].first)
            return std::nullopt; // two values of one group name no definite goods
        out << QString::number(pairs[i].first) + QLatin1Char(':') + QString::number(pairs[i].second);
    }
    return out.join(QLatin1Char(','));
}

bool StockKeyForm::SameGoods(const QString& a, const QString& b)
{
    // Equal strings match at once; otherwise both must be readable, so two different unreadable
    // keys never name the same goods.
    if (a == b)
        return true;
    const std::optional<QString> ga = GoodsKey(a);
    const std::optional<QString> gb = GoodsKey(b);
    return ga && gb && *ga == *gb;
}

// ---- the products' groups and the values -----------------------------------------------

StockKeyForm::StockKeyForm()
{
    DBMgr* mgr = GetDBMgr();
    // Without a database manager there is no connection to bind to, so construction fails with
    // DbError.
    if (!mgr)
        throw DbError(QStringLiteral("数据库尚未连接"));
    m_db = mgr->GetConnection();
}

StockKeyForm::StockKeyForm(const QSqlDatabase& db)
    : m_db(db)
{
}

const StockKeyForm::Product& StockKeyForm::ProductOf(const QString& pdtCode)
{
    // The cache is keyed by FoldCodeCase(pdtCode), while the query uses pdtCode as given.
    const QString key = FoldCodeCase(pdtCode);
    auto it = m_products.constFind(key);
    if (it != m_products.constEnd())
        return *it;
    Product p;
    // The groups as PdtStyleDao::GetStyles reads them: bindings to an existing group.
    CachedQuery q(m_db,
                  QStringLiteral("SELECT d.SortFlg, g.Id FROM ProductDefine d "
                                 "LEFT JOIN PdtStyle s ON s.PdtCode = d.PdtCode "
                                 "LEFT JOIN StyleDefine g ON g.Id = s.StyleId "
                                 "WHERE d.PdtCode = ?"),
                  {pdtCode.isNull() ? QStringLiteral("") : pdtCode});
    // The LEFT JOINs give one row per binding, or one row with a null group when the product binds
    // none or binds a group StyleDefine lacks; no row at all leaves exists false.
    while (q.next()) {
        p.exists = true;
        p.category = q.value(0).toInt() != 0;
        if (!q.value(1).isNull() && !p.groups.contains(q.value(1).toInt()))
            p.groups << q.value(1).toInt();
    }
    // Ascending groups fix the order of the built key and which missing group is reported first.
    std::sort(p.groups.begin(), p.groups.end());
    // Unknown codes are cached too, so asking again for one costs no query.
    return *m_products.insert(key, p);
}

bool StockKeyForm::IsProduct(const QString& pdtCode)
{
    const Product& p = ProductOf(pdtCode);
    return p.exists && !p.category;
}

QList<int> StockKeyForm::GroupsOf(const QString& pdtCode) { return ProductOf(pdtCode).groups; }

void StockKeyForm::LoadValues(const QList<qint64>& ids)
{
    QVariantList wanted;
    for (qint64 id : ids)
        if (!m_values.contains(id)) {
            // Placeholders go in before the query, so ids AllStyle lacks stay cached as not
            // existing and are not asked for again; one IN query fetches all new ids.
            m_values.insert(id, Value{});
            wanted << id;
        }
    if (wanted.isEmpty())
        return;
    CachedQuery q(m_db,
                  QStringLiteral("SELECT Id, StyleId, ItemName FROM AllStyle WHERE Id IN (")
                      + MarkList(int(wanted.size())) + QLatin1Char(')'),
                  wanted);
    while (q.next())
        m_values[q.value(0).toLongLong()] = Value{true, q.value(1).toInt(), q.value(2).toString()};
}

const StockKeyForm::Value& StockKeyForm::ValueOf(qint64 valueId)
{
    LoadValues({valueId});
    // LoadValues always leaves an entry for the id, so the dereference finds one.
    return *m_values.constFind(valueId);
}

QString StockKeyForm::GroupName(int groupId)
{
    auto it = m_groupNames.constFind(groupId);
    if (it == m_groupNames.constEnd()) {
        CachedQuery q(m_db, QStringLiteral("SELECT StyleName FROM StyleDefine WHERE Id = ?"), {groupId});
        // A missing group is cached as nullopt and comes back as an empty string, which callers
        // treat as unknown.
        it = m_groupNames.insert(groupId, q.next() ? std::optional<QString>(q.value(0).toString()) : std::nullopt);
    }
    return it->value_or(QString());
}

// ---- the one form ----------------------------------------------------------------------

QString StockKeyForm::Normalize(const QString& pdtCode, const QString& styleString)
{
    using Fault = StyleKeyError::Fault;
    if (pdtCode.trimmed().isEmpty())
        throw StockError(QStringLiteral("商品编码不能为空!"));
    const Product& product = ProductOf(pdtCode);
    if (!product.exists)
        throw StockError(QStringLiteral("商品编码\"%1\"不存在!").arg(pdtCode));
    if (product.category)
        throw StockError(QStringLiteral("不能对类别进行操作!"));
    // A null style string is treated as the empty key.
    const QString key = styleString.isNull() ? QStringLiteral("") : styleString;
    const QString what = QStringLiteral("商品\"%1\"的规格\"%2\"").arg(pdtCode, key);
    const auto fail = [&](Fault fault, const QString& message, int groupId = -1, const QString& groupName = QString(),
                          const QString& value = QString()) {
        return StyleKeyError(fault, message, pdtCode, key, groupId, groupName, value);
    };
    const auto groupText = [&](int groupId) {
        const QString name = GroupName(groupId);
        // Falls back to the numeric id when the group has no name.
        return name.isEmpty() ? QStringLiteral("编号%1").arg(groupId) : Quoted(name);
    };
    const auto missing = [&](int groupId) {
        return fail(Fault::MissingGroup,
                    QStringLiteral("商品\"%1\"的规格组%2没有选定规格,不能记入库存!请为每个规格组选定一个规格。")
                        .arg(pdtCode, groupText(groupId)),
                    groupId, GroupName(groupId));
    };

    // The empty key is valid only for a product without groups; otherwise the lowest bound group
    // is reported missing.
    if (key.isEmpty()) {
        if (product.groups.isEmpty())
            return key;
        throw missing(product.groups.first());
    }
    if (product.groups.isEmpty())
        throw fail(Fault::NoStyles,
                   QStringLiteral("商品\"%1\"没有规格,不能按规格\"%2\"记入库存!").arg(pdtCode, key));
    // A key holding '%' or '_' is refused as not fully chosen.
    if (key.contains(QLatin1Char('%')) || key.contains(QLatin1Char('_')))
        throw fail(Fault::OpenValue,
                   QStringLiteral("商品\"%1\"的规格没有选全(含有未选定的规格),不能记入库存!请为每个规格组选定一个规格。")
                       .arg(pdtCode));
    // Whitespace anywhere is refused, unlike GoodsKey, which drops it.
    for (QChar c : key)
        if (c.isSpace())
            throw fail(Fault::Blank, what + QStringLiteral("含有空格,不能记入库存!"));

    QList<Pair> pairs;
    for (const QString& piece : key.split(QLatin1Char(','))) {
        // "1:5,,2:7", a leading comma and a trailing comma all give an empty piece.
        if (piece.isEmpty())
            throw fail(Fault::StrayComma, what + QStringLiteral("含有多余的逗号,不能记入库存!"));
        const qsizetype colon = piece.indexOf(QLatin1Char(':'));
        const QStringView group = colon < 0 ? QStringView() : QStringView(piece).left(colon);
        const QStringView value = colon < 0 ? QStringView() : QStringView(piece).mid(colon + 1);
        // A value of "-1" is reported as not chosen before the digit check would call it
        // malformed.
        if (value == QLatin1String("-1"))
            throw fail(Fault::OpenValue,
                       QStringLiteral("商品\"%1\"的规格没有选全(含有未选定的规格),不能记入库存!请为每个规格组选定一个规格。")
                           .arg(pdtCode),
                       -1, QString(), piece);
        if (!AllDigits(group) || !AllDigits(value))
            throw fail(Fault::NotPair,
                       what + QStringLiteral("中的%1不是\"规格组编号:规格编号\",不能记入库存!").arg(Quoted(piece)), -1,
                       QString(), piece);
        // "0" alone passes, "05" does not, so each goods has one spelling.
        if ((group.size() > 1 && group.front() == QLatin1Char('0'))
            || (value.size() > 1 && value.front() == QLatin1Char('0')))
            throw fail(Fault::LeadingZero,
                       what + QStringLiteral("中的%1含有多余的前导0,不能记入库存!").arg(Quoted(piece)), -1, QString(),
                       piece);
        // Number gives -1 for more than 18 digits; such a group then counts as unknown below.
        pairs.push_back(Pair{Number(group), Number(value), piece});
    }

    QHash<qint64, const Pair*> byGroup;
    for (const Pair& p : pairs) {
        // Groups of 0, -1 or above INT_MAX map to -1; GroupName is not asked for them and they end
        // as UnknownGroup.
        const int groupId = p.group > 0 && p.group <= INT_MAX ? int(p.group) : -1;
        // Repeats are caught before binding; "3:1,3:2" names both pieces in the message.
        if (byGroup.contains(p.group))
            throw fail(Fault::RepeatedGroup,
                       what + QStringLiteral("中规格组%1重复(%2和%3),一个规格组只能选一个规格!")
                                  .arg(groupText(groupId), Quoted(byGroup.value(p.group)->text), Quoted(p.text)),
                       groupId, GroupName(groupId), p.text);
        // The pointer stays valid because pairs is not changed after this point.
        byGroup.insert(p.group, &p);
        // A group with a name that the product does not bind gives GroupNotBound; one without a
        // stored name, or with an empty name, gives UnknownGroup.
        if (groupId < 0 || !product.groups.contains(groupId)) {
            const QString name = groupId < 0 ? QString() : GroupName(groupId);
            if (name.isEmpty())
                throw fail(Fault::UnknownGroup,
                           what + QStringLiteral("中的规格组编号%1不存在,不能记入库存!").arg(p.group), groupId, QString(),
                           p.text);
            throw fail(Fault::GroupNotBound,
                       QStringLiteral("商品\"%1\"未绑定规格组\"%2\",规格\"%3\"不能记入库存!").arg(pdtCode, name, key),
                       groupId, name, p.text);
        }
    }
    QList<qint64> valueIds;
    for (const Pair& p : pairs)
        valueIds << p.value;
    // One query loads every value; ValueOf then reads from the cache.
    LoadValues(valueIds);
    for (const Pair& p : pairs) {
        // Every group here passed the binding check above, so it fits int.
        const int groupId = int(p.group);
        const Value& v = ValueOf(p.value);
        if (!v.exists)
            throw fail(Fault::UnknownValue,
                       what + QStringLiteral("中规格组%1的规格值%2不存在,不能记入库存!")
                                  .arg(groupText(groupId))
                                  .arg(p.value),
                       groupId, GroupName(groupId), QString::number(p.value));
        // A value must belong to the group it is paired with: "1:40", where value 40 is of group
        // 2, is refused.
        if (v.group != groupId)
            throw fail(Fault::ForeignValue,
                       what + QStringLiteral("中的规格值\"%1\"(编号%2)不属于规格组%3,不能记入库存!")
                                  .arg(v.name)
                                  .arg(p.value)
                                  .arg(groupText(groupId)),
                       groupId, GroupName(groupId), QString::number(p.value));
    }
    QStringList values;
    // Walks the bound groups ascending, so "2:7,1:5" and "1:5,2:7" normalize alike; a bound group
    // the key leaves out is reported missing, while extra groups were refused above.
    for (int g : product.groups) {
        const Pair* p = byGroup.value(g);
        if (!p)
            throw missing(g);
        values << QString::number(p->value);
    }
    return BuildStyleIdValueString(product.groups, values);
}
