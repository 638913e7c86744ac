#pragma once
#include <QString>
#include <QUrl>

// The addresses the program's page views may open: http and https only. A page address
// comes from data (a marketplace order's detail link) or from the user, so it must never
// open a local file or run script in the program: file:, javascript:, data: and every
// other scheme are refused.
namespace WebAddress {
// True for a valid http or https address with a host.
bool IsAllowed(const QUrl& url);
// The address a user or a data row wrote, as a URL: "www.example.com/x" becomes
// http://www.example.com/x. An empty URL when the text is not an allowed address.
QUrl FromText(const QString& text);
// The user's message for a refused address.
QString RefusedText(const QString& address);
}
