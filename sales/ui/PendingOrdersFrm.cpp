/*
 * A modal list of held till sales. LoadOrders reads them with OrderDao's statement into a
 * QSqlQueryModel and fetches every row. The keys reach the buttons through a window key hook.
 * Button1Click stores the current row's order number in m_chosen and accepts. Each deletion
 * reloads the list and keeps the cursor near its row.
 */
#include "sales/ui/PendingOrdersFrm.h"

#include "core/BaseDao.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/WindowKeyHook.h"
#include "sales/OrderDao.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The model's columns: 0 is the order number, 1 the time and 2 the hidden Id.
constexpr int kOrderIdCol = 0;
constexpr int kIdCol = 2;
} // namespace

TPendingOrdersFrm::TPendingOrdersFrm(QWidget* parent)
    : TPosKeyFrmBase(QStringLiteral("PendingOrdersFrm"), QStringLiteral("已挂单订单列表"), parent)
{
    AddHeaderTitle(QStringLiteral("已挂订单"));
    QVBoxLayout* outer = PaddedOuter();
    m_model = new QSqlQueryModel(this);
    DBGrid1 = MakeRowGrid(m_model);
    QFont bold = DBGrid1->font();
    bold.setBold(true);
    DBGrid1->setFont(bold);
    DBGrid1->setMinimumSize(680, 300);
    outer->addWidget(DBGrid1, 1);
    connect(DBGrid1, &QTableView::doubleClicked, this, Guarded(this, [this] { Button1Click(); }));

    auto* box = new QGroupBox(QStringLiteral("基本操作"), this);
    // Left to right as listed: "删除所选(Delete)", then "全删(PageDown)".
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* boxRow = AddButtonRow(boxLayout);
    AddButton(boxRow, QStringLiteral("Button3"), QStringLiteral("删除所选(Delete)"), [this] { Button3Click(); }, 130);
    AddButton(boxRow, QStringLiteral("Button4"), QStringLiteral("全删(PageDown)"), [this] { Button4Click(); }, 130);
    outer->addWidget(box);
    QHBoxLayout* row = AddButtonRow();
    AddButton(row, QStringLiteral("Button1"), QStringLiteral("确定(Enter)"), [this] { Button1Click(); }, 110);
    AddButton(row, QStringLiteral("Button2"), QStringLiteral("取消(Esc)"), [this] { Button2Click(); }, 110);
    // With no default button, Enter and Esc reach the dialog only through the hook below.
    SetDefaultButton(nullptr); // the keys are the key hook's
    new WindowKeyHook(this, [this](QWidget* target, const QKeyEvent& key) {
        // Enter on a button Tab went to clicks that button, not "确定(Enter)".
        const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        if (!(enter && qobject_cast<QAbstractButton*>(target)))
            HookKey(key);
    });
}

void TPendingOrdersFrm::ShowList() { RunModal(this); }

void TPendingOrdersFrm::FormShow()
{
    m_chosen = QStringLiteral("0");
    setResult(QDialog::Rejected);
    // Each showing starts on the first held sale, never on the row picked last time.
    LoadOrders(false);
    DBGrid1->setFocus();
}

void TPendingOrdersFrm::LoadOrders(bool keepRow)
{
    // The row is taken before the model is cleared. qBound later clamps it: deleting row 4 of 5
    // leaves 4 rows, so the cursor moves to row 3.
    const int keep = keepRow ? CurrentRow() : 0;
    // A failed read leaves the list empty and says so.
    m_model->clear();
    Guard(
        [this] {
            const SqlFragment sql = OrderDao().GetSuspendedSellOrderListSql();
            BaseDao dao;
            QSqlQuery q(dao.GetConnection());
            BaseDao::Run(q, sql.sql, sql.params);
            m_model->setQuery(std::move(q));
            // QSqlQueryModel fetches lazily; fetching everything makes rowCount and the clamp
            // cover the whole list.
            FetchAllRows(m_model);
        },
        QStringLiteral("读取挂单列表失败: "));
    SetGridColumns(DBGrid1, {QStringLiteral("订单编号"), QStringLiteral("时间")}, {150, 500});
    // Hidden only after the headers are set: the Id column serves GetSelectedId and deletion.
    DBGrid1->setColumnHidden(kIdCol, true);
    FitGridColumns(DBGrid1);
    if (m_model->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_model->index(qBound(0, keep, m_model->rowCount() - 1), 0));
}

int TPendingOrdersFrm::RowCount() const { return m_model->rowCount(); }

int TPendingOrdersFrm::CurrentRow() const { return CurrentGridRow(DBGrid1); }

int TPendingOrdersFrm::GetSelectedId() const
{
    const int row = CurrentRow();
    // Read from the hidden Id column.
    return row < 0 ? -1 : m_model->index(row, kIdCol).data().toInt();
}

void TPendingOrdersFrm::HookKey(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Button1Click(); break;
    case Qt::Key_Escape: Button2Click(); break;
    case Qt::Key_PageDown: Button4Click(); break;
    case Qt::Key_Delete: Button3Click(); break;
    default: break;
    }
}

void TPendingOrdersFrm::Button1Click()
{
    const int row = CurrentRow();
    // An empty string tells the caller that Enter was pressed on an empty list, as distinct from
    // the initial "0".
    m_chosen = row < 0 ? QString() : m_model->index(row, kOrderIdCol).data().toString();
    accept();
}

void TPendingOrdersFrm::Button2Click() { reject(); }

void TPendingOrdersFrm::Button3Click()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const QString orderId = m_model->index(row, kOrderIdCol).data().toString();
    const int id = m_model->index(row, kIdCol).data().toInt();
    // The deletion needs both the Id and the order number of the row. The list is reloaded even if
    // the deletion failed.
    Guard([&] { OrderDao().DeleteSellOrder(id, orderId); }, QStringLiteral("删除挂单失败: "));
    LoadOrders();
}

void TPendingOrdersFrm::Button4Click()
{
    // On an empty list no deletion is run.
    if (m_model->rowCount() == 0)
        return;
    // Deletes every held sale through the DAO without asking for confirmation first.
    Guard([] { OrderDao().DeleteSuspendedSellOrders(); }, QStringLiteral("删除挂单失败: "));
    LoadOrders();
}
