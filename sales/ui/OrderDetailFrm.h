#pragma once
#include "core/ui/kit/FrmBase.h"
#include "sales/WebOrderInfo.h"

#include <QStringList>

#include <memory>

class IPageView;
class PageSnapshot;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class QVBoxLayout;

// One marketplace order: its detail page on the marketplace in a page view, its lines
// (of one or several orders) in a grid, and the printout "TaobaoOrder". The buyer's and
// the delivery's data are read from the page's document once it has loaded; printing
// waits for that reading. The page view is made when the window first shows a page,
// never at login.
class TOrderDetailFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TOrderDetailFrm(QWidget* parent = nullptr);
    ~TOrderDetailFrm() override;

    QLineEdit* Edit1 = nullptr;     // the page's address
    QPushButton* Button1 = nullptr; // 浏览网页
    QPushButton* Button2 = nullptr; // 刷新
    QPushButton* Button3 = nullptr; // 前进
    QPushButton* Button4 = nullptr; // 后退
    QPushButton* Button5 = nullptr; // 打印订单
    QTableView* DBGrid1 = nullptr;

    // Shows `order` modally with the lines of `orderIds` (of the order alone when empty);
    // returns when the window is closed.
    int ShowOrder(const WebOrderInfo& order, const QStringList& orderIds);
    // The preparation alone: page opened, grid filled, read flag cleared (tests).
    void PrepareOrder(const WebOrderInfo& order, const QStringList& orderIds);

    void Button1Click(); // open the address of Edit1
    void Button2Click(); // open it again
    void Button3Click(); // forward
    void Button4Click(); // back
    void Button5Click(); // print

    const WebOrderInfo& Order() const { return m_order; }
    bool PageRead() const { return m_pageRead; }
    QSqlQueryModel* Lines() const { return m_lines; }
    // The page view (null before the first page, or without a browser).
    IPageView* PageView() const { return m_view.get(); }
    // Reads a loaded page into the shown order (what the window does after each load
    // until the address was read), when it is the order's own detail page
    // (IsOrderDetailPage). Returns the read flag.
    bool ReadPage(const PageSnapshot& page);

    // Shown in place of the page for an order without a detail page address, and the
    // refusal to print such an order.
    static QString NoAddressText();
    static QString NoAddressPrintText();

protected:
    void FormShow() override;

private:
    void EnsurePageView();
    void OpenAddress(const QString& address);
    void PageLoaded(bool ok);
    void ShowNoAddress(bool on);

    std::unique_ptr<IPageView> m_view;
    QVBoxLayout* m_pageArea = nullptr;
    QLabel* m_noAddress = nullptr;
    bool m_pageMade = false;
    QSqlQueryModel* m_lines = nullptr;
    WebOrderInfo m_order;
    QString m_address; // the order's detail page address; empty when it has none
    QStringList m_orderIds;
    bool m_pageRead = false;
    int m_showing = 0; // counts ShowOrder calls: a late page of an earlier order is not read
};
