/*
 * Reads an order's detail page snapshot into a WebOrderInfo and decides whether a web address is
 * that order's detail page. ParseDetailPage walks the elements in page order, taking city and
 * telephone from spans and the mail text from a link, and stops at the first logistics table,
 * whose label/value rows fill the address, carrier, waybill and buyer message. IsOrderDetailPage
 * first checks WebAddress::IsAllowed, then matches the stored order address as the same document,
 * or a query naming the order number.
 */
#include "sales/OrderDetailPage.h"

#include "platform/web/WebAddress.h"

#include <QUrlQuery>

namespace {

bool IsTag(const PageElement& e, QLatin1String tag) { return e.tag.compare(tag, Qt::CaseInsensitive) == 0; }

QString FirstWord(const QString& text)
{
    const QString t = PageText(text);
    // PageText has already collapsed runs of whitespace into single spaces, so the first space
    // ends the first word: "SF123 查看" gives "SF123".
    const int blank = int(t.indexOf(QLatin1Char(' ')));
    return blank < 0 ? t : t.left(blank);
}

// The rows of the logistics table; true when the address row was read.
bool ReadLogisticsTable(const PageSnapshot& page, const PageElement& table, WebOrderInfo& order)
{
    bool addressRead = false;
    // The table's first child is its body. Each row gives its label in cell 0 and its value in
    // cell 1, and a row missing either cell is skipped.
    const PageElement* body = page.Child(table, 0);
    if (!body)
        return false;
    for (int r = 0; r < body->children.size(); ++r) {
        const PageElement* row = page.Child(*body, r);
        const PageElement* label = row ? page.Child(*row, 0) : nullptr;
        const PageElement* value = row ? page.Child(*row, 1) : nullptr;
        if (!label || !value)
            continue;
        const QString name = PageText(label->text);
        // An unknown label is ignored, and a repeated label overwrites the earlier value.
        if (name == QStringLiteral("收货地址：")) {
            order.Addr = PageText(value->text);
            addressRead = true;
        } else if (name == QStringLiteral("物流公司名称：")) {
            order.LogisticsCompany = PageText(value->text);
        } else if (name == QStringLiteral("运单号：")) {
            order.WaybillNo = FirstWord(value->text);
        } else if (name == QStringLiteral("买家留言：")) {
            order.BuyerMessage = PageText(value->text);
        }
    }
    return addressRead;
}

// Two web addresses of the same document: the fragment, an empty path against "/" and
// a port given as the scheme's own make no difference.
bool SameDocument(const QUrl& a, const QUrl& b)
{
    const auto path = [](const QUrl& u) {
        const QString p = u.path(QUrl::FullyEncoded);
        return p.isEmpty() ? QStringLiteral("/") : p;
    };
    const auto port = [](const QUrl& u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    // The fragment is not compared. The query must be present on both addresses or on neither, and
    // its encoded text must match exactly.
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b) && path(a) == path(b) &&
           a.hasQuery() == b.hasQuery() && a.query(QUrl::FullyEncoded) == b.query(QUrl::FullyEncoded);
}

// The address names the order: bizOrderId (its name in any case) is given, and every time
// with exactly `orderId`.
bool NamesOrder(const QUrl& page, const QString& orderId)
{
    if (orderId.isEmpty())
        return false;
    const QUrlQuery query(page);
    bool named = false;
    // A query with "bizOrderId=7&BIZORDERID=8" fails for "7", because every item with that name
    // must carry the number.
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first.compare(QLatin1String("bizOrderId"), Qt::CaseInsensitive) != 0)
            continue;
        if (item.second != orderId)
            return false;
        named = true;
    }
    return named;
}

} // namespace

QString PageText(const QString& text) { return text.simplified(); }

bool ParseDetailPage(const PageSnapshot& page, WebOrderInfo& order)
{
    for (int i = 0; i < page.Count(); ++i) {
        const PageElement& e = *page.At(i);
        if (IsTag(e, QLatin1String("SPAN"))) {
            if (e.className == QStringLiteral("city"))
                order.City = PageText(e.text);
            else if (e.className == QStringLiteral("tel"))
                order.Tel = PageText(e.text);
        } else if (IsTag(e, QLatin1String("A")) && e.className == QStringLiteral("mail")) {
            order.MailText = PageText(e.text);
            // The name sits in the second child of the second child of the link's grandparent.
            // When that path exists, the first word of the name replaces the link text.
            const PageElement* parent = page.Parent(e);
            const PageElement* block = parent ? page.Parent(*parent) : nullptr;
            const PageElement* child = block ? page.Child(*block, 1) : nullptr;
            const PageElement* name = child ? page.Child(*child, 1) : nullptr;
            if (name)
                order.MailText = FirstWord(name->text);
        } else if (IsTag(e, QLatin1String("TABLE")) && e.className == QStringLiteral("simple-list logistics-info")) {
            // Elements after the first logistics table are not read.
            return ReadLogisticsTable(page, e, order);
        }
    }
    // Without a logistics table the result is false, even when other fields were filled.
    return false;
}

bool IsOrderDetailPage(const QUrl& page, const QString& orderAddress, const QString& orderId)
{
    if (!WebAddress::IsAllowed(page))
        return false;
    const QUrl own = WebAddress::FromText(orderAddress);
    return (!own.isEmpty() && SameDocument(page, own)) || NamesOrder(page, orderId);
}
