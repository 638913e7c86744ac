#pragma once
#include "products/StockError.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <utility>

// ---------------------------------------------------------------------------------------
// Stock keys in one form.
//
// A stock row is keyed by product code, style key (PdtCount.PdtStyleString) and
// warehouse. The style key of a product has exactly one form: one existing value of each
// style group the product is bound to, in the product's group order (ascending group Id,
// the order of PdtStyleDao::GetStyles and of the product tree's group lists), each pair
// "group Id:value Id" in plain decimal, the pairs joined by "," — what
// BuildStyleIdValueString builds from the product's groups and the chosen value ids
// ("3:12,5:40"). A product without style groups has the empty key.
//
// Every write that creates or looks up a stock row, and every save of an order line,
// takes its key through StockKeyForm::Normalize: the same pairs in another order are
// brought to the one form; anything else is refused with a StyleKeyError.
//
// Rows stored before keys had one form stay usable: a key finds the stock rows whose
// stored key names the same pairs (StockKeyForm::GoodsKey), whatever their order,
// blanks, stray commas or leading zeros (PdtStockDao folds such rows into one row under
// the one form when it writes them); only a row to be created must be given in the one
// form (or its pairs in another order).
// ---------------------------------------------------------------------------------------

// A style key refused by StockKeyForm::Normalize. The message (UserText) is Chinese and
// names the product and what is wrong; the members say it for callers that word their
// own message (the marketplace import names the group).
class StyleKeyError : public StockError {
public:
    enum class Fault {
        OpenValue,     // a value left open ('%', '_' or -1), as a picker without a choice gives
        Blank,         // blanks (spaces, tabs, line breaks) in the key
        StrayComma,    // an empty pair: a leading, trailing or doubled ","
        NotPair,       // a piece that is not "group:value" in decimal digits
        LeadingZero,   // a group or value number written with leading zeros
        NoStyles,      // a key on a product without style groups
        RepeatedGroup, // two pairs of one group
        UnknownGroup,  // a group Id that names no style group
        GroupNotBound, // a group the product is not bound to
        UnknownValue,  // a value Id that names no style value
        ForeignValue,  // a value of another group than the one it is paired with
        MissingGroup   // no value for a group the product is bound to
    };

    StyleKeyError(Fault fault, const QString& message, const QString& pdtCode, const QString& styleString,
                  int groupId = -1, const QString& groupName = QString(), const QString& value = QString());

    Fault What() const { return m_fault; }
    const QString& PdtCode() const { return m_pdtCode; }
    const QString& StyleString() const { return m_styleString; }
    // The group concerned (-1 when the fault concerns no single group) and its name
    // (empty when no group has that Id).
    int GroupId() const { return m_groupId; }
    const QString& GroupName() const { return m_groupName; }
    // The piece or value concerned, as given (empty when none).
    const QString& Value() const { return m_value; }

private:
    Fault m_fault;
    QString m_pdtCode;
    QString m_styleString;
    int m_groupId;
    QString m_groupName;
    QString m_value;
};

// The style key rules of one unit of work (an order's lines, an import run, one booking).
// It reads the products' groups and the values it is asked about on the shared
// connection and keeps them for its lifetime: construct one per transaction (or per
// batch of lines), not for the whole run, so style edits made meanwhile are seen.
class StockKeyForm {
public:
    // On the shared connection of DBMgr (throws DbError without one).
    StockKeyForm();
    explicit StockKeyForm(const QSqlDatabase& db);

    // The key of product `pdtCode` in its one form (see above): `styleString` itself
    // when it is already in that form, the same pairs in the product's group order when
    // only their order differs. Throws StyleKeyError for a key that is not a list of one
    // existing value per bound group, StockError for a code that names no product or
    // names a category, DbError when the database fails. Product codes compare without
    // regard to ASCII case.
    QString Normalize(const QString& pdtCode, const QString& styleString);

    // True when `pdtCode` names a product (not a category).
    bool IsProduct(const QString& pdtCode);
    // The style groups the product is bound to, in its group order (empty for a product
    // without style groups or an unknown code).
    QList<int> GroupsOf(const QString& pdtCode);

    // The goods a stored key names, read leniently for matching stored rows: its pairs
    // in ascending group order, written in the one form's spelling (blanks, empty pieces
    // and leading zeros dropped). Two keys name the same goods of a product exactly when
    // their GoodsKey are equal. No value for a key that names no definite pairs (a value
    // left open, a piece that is not a pair, two pairs of one group): such a key only
    // matches itself, letter for letter. The empty key gives the empty text.
    static std::optional<QString> GoodsKey(const QString& styleString);
    // True when the key is written as GoodsKey writes it (so GoodsKey gives it back as it
    // is): checked in one pass, without reading the pairs into a list.
    static bool InGoodsSpelling(QStringView styleString);
    // True when both keys name the same goods (equal GoodsKey, or equal texts).
    static bool SameGoods(const QString& a, const QString& b);

private:
    struct Product {
        bool exists = false;
        bool category = false;
        QList<int> groups; // bound groups, ascending Id
    };
    struct Value {
        bool exists = false;
        int group = -1;
        QString name;
    };
    const Product& ProductOf(const QString& pdtCode);
    const Value& ValueOf(qint64 valueId);
    QString GroupName(int groupId);
    void LoadValues(const QList<qint64>& ids);

    QSqlDatabase m_db;
    QHash<QString, Product> m_products; // by code folded to lower case
    QHash<qint64, Value> m_values;
    QHash<int, std::optional<QString>> m_groupNames;
};
