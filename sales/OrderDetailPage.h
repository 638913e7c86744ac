#pragma once
#include "platform/web/PageSnapshot.h"
#include "sales/WebOrderInfo.h"

#include <QString>
#include <QUrl>

// Reading a marketplace order's detail page. The page is untrusted: it is read from a
// snapshot of its document (never by running anything in it), and what is taken from it
// is plain text. Tag names compare without regard to case; texts are trimmed with runs
// of blanks collapsed to one; class names and row labels compare exactly.
//
// From the page (document order):
//  - SPAN "city" -> City, SPAN "tel" -> Tel;
//  - A "mail" -> MailText (the buyer's name): its text, then the first word of the text
//    of child 1 of child 1 of its parent's parent, when the page has that element;
//  - TABLE "simple-list logistics-info": the rows of its first child, label cell then
//    value cell: "收货地址：" -> Addr, "物流公司名称：" -> LogisticsCompany, "运单号：" ->
//    WaybillNo (first word), "买家留言：" -> BuyerMessage; the reading ends there.
// Fields the page does not give keep their values. Returns true when the address was
// read (the page is complete enough to print).
bool ParseDetailPage(const PageSnapshot& page, WebOrderInfo& order);

// A text as the reader compares and keeps it: trimmed, runs of blanks collapsed.
QString PageText(const QString& text);

// Whether the page at `page` (the address of the loaded document) is the detail page of the
// order `orderId`, whose detail page address is `orderAddress` (empty when it has none).
// It is when its address is the order's address (scheme, host, port, path and query; the
// fragment aside), or when its address names the order: the query item bizOrderId (as the
// marketplace's detail addresses carry it, PdtOrderDao::DetailPageAddress) given only with
// exactly this id. What the page shows as text is never taken for its order: the buyer's
// message and names are written by others and may carry any order's number.
bool IsOrderDetailPage(const QUrl& page, const QString& orderAddress, const QString& orderId);
