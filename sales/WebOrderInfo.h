#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A line of a marketplace order as its pages show it. Nothing fills these yet; the
// record keeps the shape the order pages give a line.
struct WebPdtBuyInfo {
    QString Name;
    QString Url;
    QString Price;
    QString Count;
    QStringList StyleNames;
    QStringList StyleValues;
    QStringList Pictures;
    QStringList Notes;
};

// One order of the marketplace as the marketplace order window hands it to the detail
// window, completed with the texts read from the order's detail page.
struct WebOrderInfo {
    QString OrderId; // the marketplace's order number
    QDateTime OrderDate;
    QList<WebPdtBuyInfo> Items;
    QString BuyerText1; // first word of the buyer cell: the buyer's nickname
    QString BuyerText2; // second word: the buyer's name
    double TotalPrice = 0;
    QString PostType;
    double PostFee = 0;
    QString DetailUrl;
    int ShopId = 0;
    // Read from the detail page.
    QString City;
    QString MailText; // text of the buyer's contact link
    QString Tel;
    QString Addr;
    QString LogisticsCompany;
    QString WaybillNo;
    QString BuyerMessage;
};
