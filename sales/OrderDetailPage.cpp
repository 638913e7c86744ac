#include "sales/OrderDetailPage.h"

namespace {

bool IsTag(const PageElement& e, QLatin1String tag) { return e.tag.compare(tag, Qt::CaseInsensitive) == 0; }

QString FirstWord(const QString& text)
{
    const QString t = PageText(text);
    const int blank = int(t.indexOf(QLatin1Char(' ')));
    return blank < 0 ? t : t.left(blank);
}

// The rows of the logistics table; true when the address row was read.
bool ReadLogisticsTable(const PageSnapshot& page, const PageElement& table, WebOrderInfo& order)
{
    bool addressRead = false;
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
            const PageElement* parent = page.Parent(e);
            const PageElement* block = parent ? page.Parent(*parent) : nullptr;
            const PageElement* child = block ? page.Child(*block, 1) : nullptr;
            const PageElement* name = child ? page.Child(*child, 1) : nullptr;
            if (name)
                order.MailText = FirstWord(name->text);
        } else if (IsTag(e, QLatin1String("TABLE")) && e.className == QStringLiteral("simple-list logistics-info")) {
            return ReadLogisticsTable(page, e, order);
        }
    }
    return false;
}
