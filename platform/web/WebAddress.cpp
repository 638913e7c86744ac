#include "platform/web/WebAddress.h"

namespace WebAddress {

bool IsAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl FromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    // A control character anywhere inside, such as a tab between two words, refuses the whole
    // text; trimmed() has already taken such characters off both ends.
    for (const QChar c : trimmed) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QUrl();
    }
    QUrl url(trimmed, QUrl::StrictMode);
    // Without a scheme ("www.example.com/x", "shop.example.com:8080/x") the address is
    // a web address; "javascript:", "data:", "file:" and the like keep their scheme.
    const QString scheme = url.scheme();
    const bool hostFirst = !trimmed.contains(QStringLiteral("://")) &&
                           (scheme.contains(QLatin1Char('.')) || scheme.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0);
    if (scheme.isEmpty() || hostFirst)
        url = QUrl(QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    return IsAllowed(url) ? url : QUrl();
}

QString RefusedText(const QString& address)
{
    return QStringLiteral("只能打开以 http:// 或 https:// 开头的网页地址，“%1”未打开。").arg(address);
}

} // namespace WebAddress
