/*
 * A dialog built on RecordDlg that edits the two marketplace download addresses kept in the
 * settings. FormShow reads both through SysDao and prepares the record only if both reads succeed.
 * ReadFields trims the texts, Checks refuses any non-empty text that WebAddress does not accept,
 * and WriteRecord stores both inside one transaction.
 */
#include "sales/ui/DownloadSettingFrm.h"

#include "core/SysDao.h"
#include "core/Transaction.h"
#include "platform/web/WebAddress.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// A grey, word-wrapped note placed under the field it explains.
QLabel* Explanation(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #555555;"));
    return label;
}

// An address may stay empty; a given one must be a web address the page views open.
bool IsWebAddressOrEmpty(const QString& text) { return text.isEmpty() || !WebAddress::FromText(text).isEmpty(); }
} // namespace

TDownloadSettingFrm::TDownloadSettingFrm(QWidget* parent)
    : RecordDlg(QStringLiteral("DownloadSettingFrm"), QStringLiteral("下载设置"), parent)
{
    AddHeaderTitle(QStringLiteral("下载网址设置"));
    QFormLayout* form = AddForm(16);
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("宝贝分类信息下载网址:"), std::nullopt, false, 300);
    form->addRow(QString(), Explanation(QStringLiteral(
                                "此网址一般为淘宝网上店铺的首页；如果店铺首页经过装修而没有宝贝分类列表，"
                                "请填写任意一个带有宝贝分类的页面网址。")));
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("订单下载网址："), std::nullopt, false, 300);
    form->addRow(QString(), Explanation(QStringLiteral(
                                "此网址为淘宝网“已卖出的宝贝”页面（/trade/itemlist/list_sold_items.htm），"
                                "一般不需要修改。")));
    Button1 = AddButton(AddButtonRow(), QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
    resize(499, 301);
}

void TDownloadSettingFrm::FormShow()
{
    DownloadUrls urls;
    // If either read fails, Guard reports the error with LoadFailText and the record is not
    // prepared.
    if (Guard(
            [&] {
                SysDao dao;
                urls.PdtUrl = dao.GetPdtDownloadUrl();
                urls.OrderUrl = dao.GetOrderDownloadUrl();
            },
            LoadFailText()))
        PrepareRecord(urls);
}

void TDownloadSettingFrm::LoadFields(const DownloadUrls& urls)
{
    Edit1->setText(urls.PdtUrl);
    Edit2->setText(urls.OrderUrl);
}

DownloadUrls TDownloadSettingFrm::ReadFields(const DownloadUrls& held) const
{
    DownloadUrls urls = held;
    // The text is trimmed so that surrounding spaces neither fail the address check nor get
    // stored.
    urls.PdtUrl = Edit1->text().trimmed();
    urls.OrderUrl = Edit2->text().trimmed();
    return urls;
}

void TDownloadSettingFrm::Checks(CheckList& checks, const DownloadUrls& urls)
{
    // An empty address passes. A failed check shows its message and names the field to return to.
    checks
        .Need([&] { return IsWebAddressOrEmpty(urls.PdtUrl); },
              QStringLiteral("宝贝分类信息下载网址有误,请输入以http://或https://开头的网址!"), Edit1)
        .Need([&] { return IsWebAddressOrEmpty(urls.OrderUrl); },
              QStringLiteral("订单下载网址有误,请输入以http://或https://开头的网址!"), Edit2);
}

void TDownloadSettingFrm::WriteRecord(DownloadUrls& urls)
{
    // Both or neither: a missing settings row is reported and the other stays unchanged.
    Transaction tx;
    SysDao dao;
    dao.SetPdtDownloadUrl(urls.PdtUrl);
    dao.SetOrderDownloadUrl(urls.OrderUrl);
    // Commit comes only after both setters have returned.
    tx.Commit();
}
