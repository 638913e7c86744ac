/*
 * Shows the account history of one client or one supplier as a list. Prepare fixes the kind in
 * m_kind, refills the partner box from the common info lists, picks the first entry, retitles the
 * window and runs the query. ShowHistory runs Prepare and then shows the window modally.
 * Button1Click clears the model and refreshes only when a partner is chosen. ListSql and Columns
 * both read m_kind and the chosen box entry, so Prepare must run before any refresh.
 */
#include "finance/ui/FinanceHistoryFrm.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/ModalRunner.h"
#include "finance/FinanceDao.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>

// The toolbar's query picture and Button1 both run Button1Click; the close picture ends the dialog
// with accept.
TFinanceHistoryFrm::TFinanceHistoryFrm(QWidget* parent)
    : ListFrm(QStringLiteral("FinanceHistoryFrm"), QStringLiteral("客户信息帐务往来"), parent)
{
    resize(900, 520);
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("query"), QStringLiteral("查询"),
                            [this] { Button1Click(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("export"), QStringLiteral("导出"),
                            [this] { ExportClick(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"),
                            [this] { accept(); });
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(panel);
    Label1 = new QLabel(QStringLiteral("选择查询客户:"), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    row->addWidget(Label1);
    ComboBox1 = new QComboBox(panel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(200);
    row->addWidget(ComboBox1);
    // The closing stretch first: the button goes in before it, right of the box.
    row->addStretch(1);
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("查询"), [this] { Button1Click(); });
    ArrangeQueryList(panel);
}

void TFinanceHistoryFrm::Prepare(int kind)
{
    // Any kind other than Clients becomes Suppliers; for example, kind 5 shows suppliers.
    m_kind = kind == Clients ? Clients : Suppliers;
    ComboBox1->clear();
    if (m_kind == Clients)
        AddClientsToComboBox(ComboBox1, GetCommonInfo()->GetInfoList<ClientInfo>());
    else
        AddSuppliersToComboBox(ComboBox1, GetCommonInfo()->GetInfoList<SupplierInfo>());
    // An empty box keeps index -1, so GetComboId is below zero and Button1Click leaves the list
    // empty.
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    Label1->setText(m_kind == Clients ? QStringLiteral("选择查询客户:") : QStringLiteral("选择查询供应商:"));
    setWindowTitle(m_kind == Clients ? QStringLiteral("客户信息帐务往来") : QStringLiteral("供应商帐务往来"));
    // Queries straight away, so the window opens already showing the first partner's history.
    Button1Click();
}

int TFinanceHistoryFrm::ShowHistory(int kind)
{
    Prepare(kind);
    // Returns RunModal's result to the caller.
    return RunModal(this);
}

bool TFinanceHistoryFrm::Button1Click()
{
    // Clients and suppliers have their own columns: the model forgets the last ones.
    Model()->clear();
    // No partner of the kind, or none chosen: nothing to show.
    if (GetComboId(ComboBox1) < 0)
        return true;
    if (!RefreshList()) {
        // Clears again on failure so no partly loaded rows or columns remain.
        Model()->clear();
        return false;
    }
    return true;
}

SqlFragment TFinanceHistoryFrm::ListSql() const
{
    FinanceDao dao;
    // Narrows the combo id to int for the FinanceDao history calls.
    const int id = int(GetComboId(ComboBox1));
    return m_kind == Clients ? dao.GetClientHistorySql(id) : dao.GetSupplierHistorySql(id);
}

QList<ListColumn> TFinanceHistoryFrm::Columns() const
{
    static const struct {
        const char* caption;
        int width;
    } clients[] = {{"日期", 100},    {"订单编号", 120}, {"原始编号", 150},     {"发生类型", 150},
                   {"发生金额", 80}, {"实际收入", 80},  {"增加应收金额", 100}, {"备注", 150}},
      suppliers[] = {{"日期", 100},    {"订单编号", 120}, {"原始编号", 150},     {"发生类型", 100},
                     {"发生金额", 80}, {"实际支付", 80},  {"增加应付金额", 100}, {"备注", 150}};
    // Both caption tables have eight entries and differ only in the type width and the paid or
    // received wording.
    const auto& table = m_kind == Clients ? clients : suppliers;
    const QSqlRecord rec = Model()->record();
    QList<ListColumn> cols;
    // The loop stops at eight or at the record's field count, whichever is lower; extra result
    // columns get no entry. Fields 4 to 6, the three amount columns, get 2 as their last value;
    // the rest get -1. For example, i = 5 gives 2.
    for (int i = 0; i < 8 && i < rec.count(); ++i)
        cols << ListColumn{rec.fieldName(i), QString::fromUtf8(table[i].caption), table[i].width,
                           i >= 4 && i <= 6 ? 2 : -1};
    return cols;
}
