#pragma once
#include "core/BaseDao.h"

#include <QString>

#include <initializer_list>

// Data access of the finance statements. The statements themselves come with the finance
// windows; here are the pieces other subsystems already rely on:
//  - the condition that says which orders the books count (sold or bought), built from
//    the counted-state lists of sales/OrderStates.h;
//  - the in-use checks asked before a client, supplier, product node or stock row is
//    deleted or changed.
// The checks run one EXISTS statement each with bound values; a failing statement throws
// DbError (an error never reads as "free" or "unused").
class FinanceDao : public BaseDao {
public:
    // " (<a>.State = 98 and <a>.SellState in (90,91,110))": a normal sales order whose goods
    // have left. `alias` is the table alias of SellOrders ("" for none); the text begins
    // with a blank and carries no keyword in front.
    static QString SellDoneCondition(const QString& alias = QString());
    // " (<a>.BuyState in (100,96))": a purchase order whose goods have arrived.
    static QString BuyDoneCondition(const QString& alias = QString());

    // True when nothing of the books names the client: no sales order (any state, held
    // till sales included), no single sale or client return, no open-balance row.
    bool ClientCanDelete(int clientId);
    // True when nothing names the supplier: no purchase order (any state), no single
    // purchase or return to the supplier, no open-balance row.
    bool SupplierCanDelete(int supplierId);
    // True when a stock row has exactly this product code (prefix false) or a code that
    // begins with it (prefix true; the code is matched literally, "%" and "_" included).
    bool PdtCodeExists(const QString& code, bool prefix);
    // True when a line of a counted sales or purchase order has this product code and
    // exactly this style string.
    bool PdtStyleUsed(const QString& code, const QString& styleString);

private:
    bool Exists(const QString& select, const QVariantList& params);
    // True when a row of any of the tables has `column` = id.
    bool NamedInAny(std::initializer_list<const char*> tables, const QString& column, int id);
};
