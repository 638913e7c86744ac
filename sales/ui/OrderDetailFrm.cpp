#include "sales/ui/OrderDetailFrm.h"

#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/SysDao.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/PageViewSlot.h"
#include "partners/ShopDao.h"
#include "platform/report/ReportProject.h"
#include "platform/report/ui/ReportOutput.h"
#include "sales/OrderDetailPage.h"
#include "sales/PdtOrderDao.h"
#include "sales/TaobaoOrderPrint.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

TOrderDetailFrm::TOrderDetailFrm(QWidget* parent)
    : FrmBase(QStringLiteral("OrderDetailFrm"), QStringLiteral("订单详情"), parent)
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 4);
    bar->addWidget(new QLabel(QStringLiteral("网址：")));
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    bar->addWidget(Edit1, 1);
    Outer()->addLayout(bar);
    Button1 = AddButton(bar, QStringLiteral("Button1"), QStringLiteral("浏览网页"), [this] { Button1Click(); });
    Button2 = AddButton(bar, QStringLiteral("Button2"), QStringLiteral("刷新"), [this] { Button2Click(); }, 70);
    Button3 = AddButton(bar, QStringLiteral("Button3"), QStringLiteral("前进"), [this] { Button3Click(); }, 70);
    Button4 = AddButton(bar, QStringLiteral("Button4"), QStringLiteral("后退"), [this] { Button4Click(); }, 70);
    Button5 = AddButton(bar, QStringLiteral("Button5"), QStringLiteral("打印订单"), [this] { Button5Click(); });

    auto* split = new QSplitter(Qt::Vertical);
    auto* page = new QWidget;
    m_pageArea = new QVBoxLayout(page);
    m_pageArea->setContentsMargins(0, 0, 0, 0);
    // In place of the page for an order without a detail page address.
    m_noAddress = new QLabel(NoAddressText());
    m_noAddress->setObjectName(QStringLiteral("NoAddressLabel"));
    m_noAddress->setAlignment(Qt::AlignCenter);
    m_noAddress->setWordWrap(true);
    m_noAddress->hide();
    m_pageArea->addWidget(m_noAddress);
    split->addWidget(page);
    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    m_lines = new QSqlQueryModel(this);
    DBGrid1->setModel(m_lines);
    split->addWidget(DBGrid1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    // The page's share is given here: the page view comes into its area only once the
    // window is on screen, and the area, empty until then, was left without any height.
    split->setChildrenCollapsible(false);
    split->setSizes({480, 160});
    Outer()->addWidget(split, 1);
    PageViews::PrepareHost(this); // the page view comes after the window is on screen
    resize(1000, 700);
}

TOrderDetailFrm::~TOrderDetailFrm() = default;

void TOrderDetailFrm::FormShow() { EnsurePageView(); }

void TOrderDetailFrm::EnsurePageView()
{
    if (m_pageMade)
        return;
    m_pageMade = true;
    m_view = PageViews::CreateInto(m_pageArea, this);
    if (!m_view)
        return;
    m_view->Widget()->setVisible(m_noAddress->isHidden());
    QPointer<TOrderDetailFrm> self(this);
    m_view->LoadFinished = [self](bool ok) {
        if (self)
            self->Guard([&] { self->PageLoaded(ok); }, QStringLiteral("读取订单详情页失败: "));
    };
}

QString TOrderDetailFrm::NoAddressText()
{
    return QStringLiteral("此订单没有详情页网址(下载设置中的订单下载网址未设置)，不显示详情页。");
}

QString TOrderDetailFrm::NoAddressPrintText()
{
    return QStringLiteral("此订单没有详情页网址，无法读取收货人和收货地址。请先在“下载设置”中设置订单下载网址，"
                          "再打开订单详情，在详情页显示完后再开始打印!");
}

void TOrderDetailFrm::OpenAddress(const QString& address)
{
    EnsurePageView();
    // An order without an address and nothing typed in 网址: there is no page to open, so
    // the note stays in the page's place and nothing is refused.
    if (!m_view || (m_address.isEmpty() && address.trimmed().isEmpty()))
        return;
    // A refused address is reported through Refused and leaves the window as it was.
    if (m_view->Navigate(address))
        ShowNoAddress(false);
}

void TOrderDetailFrm::ShowNoAddress(bool on)
{
    m_noAddress->setVisible(on);
    if (m_view)
        m_view->Widget()->setVisible(!on);
}

void TOrderDetailFrm::PrepareOrder(const WebOrderInfo& order, const QStringList& orderIds)
{
    ++m_showing;
    m_order = order;
    m_orderIds = orderIds;
    m_pageRead = false;
    // An order imported from files before the order download address was set has no
    // detail page address: it is made from the address set now, as the import makes it.
    QString address = order.DetailUrl.trimmed();
    if (address.isEmpty())
        address = PdtOrderDao::DetailPageAddress(SysDao().GetOrderDownloadUrl(), order.OrderId);
    m_address = address;
    Edit1->setText(address);

    PdtOrderDao dao;
    const SqlFragment lines = dao.GetPdtOrderPrintQry(order.OrderId, orderIds);
    // A scrollable query: the grid and the printout both walk the rows. Every row is read
    // now, so that no statement stays open (holding the data file's read lock against the
    // other workstations) while the window is open, however many lines the orders have.
    QSqlQuery q(GetDBMgr()->GetConnection());
    BaseDao::Run(q, lines.sql, lines.params);
    m_lines->setQuery(std::move(q));
    FetchAllRows(m_lines);
    const QStringList captions{QStringLiteral("序号"), QStringLiteral("宝贝名称"), QStringLiteral("单价"),
                               QStringLiteral("数量"),  QStringLiteral("金额"),      QStringLiteral("运费"),
                               QStringLiteral("订单金额")};
    for (int c = 0; c < captions.size() && c < m_lines->columnCount(); ++c)
        m_lines->setHeaderData(c, Qt::Horizontal, captions[c]);
    DBGrid1->setColumnWidth(1, 360);

    ShowNoAddress(address.isEmpty()); // no page to open: nothing to warn about
    if (!address.isEmpty())
        OpenAddress(address);
}

int TOrderDetailFrm::ShowOrder(const WebOrderInfo& order, const QStringList& orderIds)
{
    if (!Guard([&] { PrepareOrder(order, orderIds); }, QStringLiteral("打开订单详情失败: ")))
        return QDialog::Rejected;
    return RunModal(this);
}

void TOrderDetailFrm::PageLoaded(bool ok)
{
    // A page the view still loads for the order shown before is no page of an order
    // without an address: its buyer and address are not this order's.
    if (!ok || m_pageRead || !m_view || !m_noAddress->isHidden())
        return;
    QPointer<TOrderDetailFrm> self(this);
    const int showing = m_showing;
    m_view->TakeSnapshot([self, showing](const PageSnapshot& page) {
        if (self && self->m_showing == showing && !self->m_pageRead)
            self->Guard([&] { self->ReadPage(page); }, QStringLiteral("读取订单详情页失败: "));
    });
}

bool TOrderDetailFrm::ReadPage(const PageSnapshot& page)
{
    // Only the order's own page is read: the view also shows pages of the orders shown
    // before in this window (after 后退/前进, or finishing late) and any page the user
    // browses, and none of them may put its buyer and address under this order's number.
    // Once the address was read the page counts as read; later pages change nothing.
    if (!m_pageRead && IsOrderDetailPage(page.Url(), m_address, m_order.OrderId))
        m_pageRead = ParseDetailPage(page, m_order);
    return m_pageRead;
}

void TOrderDetailFrm::Button1Click() { OpenAddress(Edit1->text()); }
void TOrderDetailFrm::Button2Click() { OpenAddress(Edit1->text()); }

void TOrderDetailFrm::Button3Click()
{
    if (m_view)
        m_view->Forward();
}

void TOrderDetailFrm::Button4Click()
{
    if (m_view)
        m_view->Back();
}

void TOrderDetailFrm::Button5Click()
{
    if (!m_pageRead) {
        // Without an address no page comes for the printout to wait for.
        Msg().Information(this, m_noAddress->isHidden() ? TaobaoOrderPrint::NotReadMessage() : NoAddressPrintText());
        return;
    }
    Guard(
        [&] {
            ReportProject project = ReportProject::Open(ReportProject::ProjectPath(TaobaoOrderPrint::kProject));
            QString shopName;
            if (const auto shop = ShopDao().GetShopById(m_order.ShopId))
                shopName = shop->Name;
            const double linesTotal = PdtOrderDao().GetPdtOrderPrintTotal(m_order.OrderId, m_orderIds);
            TaobaoOrderPrint::Fill(project, m_order, shopName, linesTotal);
            ReportOutput::Preview(this, project, TaobaoOrderPrint::kReport, m_lines,
                                  TaobaoOrderPrint::kReport + QLatin1Char('-') + m_order.OrderId);
        },
        QStringLiteral("打印订单失败: "));
}
