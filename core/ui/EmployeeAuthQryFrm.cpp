#include "core/ui/EmployeeAuthQryFrm.h"

#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/SysDao.h"
#include "core/ui/AdminTexts.h"
#include "core/ui/EmployeeAuthEditFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/MessageService.h"

#include <QHeaderView>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

TEmployeeAuthQryFrm::TEmployeeAuthQryFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EmployeeAuthQryFrm"));
    setWindowTitle(QStringLiteral("客服权限维护"));
    resize(560, 400);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(54);
    SetHeaderColor(Panel4);
    auto picture = [this](const char* image, const char* name, const char* tip, int left) {
        QLabel* l = MakeToolbarPicture(Panel4, QString::fromLatin1(image), QString::fromUtf8(tip));
        l->setObjectName(QString::fromLatin1(name));
        l->move(left, 7);
        return l;
    };
    Image1 = picture("modify", "Image1", "修改客服权限", 10);
    Image2 = picture("delete", "Image2", "删除客服权限", 60);
    Image4 = picture("close", "Image4", "退出", 110);
    outer->addWidget(Panel4);
    m_toolbar.Init({Image1, Image2, Image4}, Panel4, [this](QObject* sender) { ToolbarClick(sender); });

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    m_model = new QSqlQueryModel(this);
    DBGrid1->setModel(m_model);
    outer->addWidget(DBGrid1, 1);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
}

TEmployeeAuthEditFrm* TEmployeeAuthQryFrm::EditFrm()
{
    if (auto* f = FormRegistry::Get<TEmployeeAuthEditFrm>(QStringLiteral("TEmployeeAuthEditFrm")))
        return f;
    if (!m_ownEditFrm)
        m_ownEditFrm = new TEmployeeAuthEditFrm(this);
    return m_ownEditFrm;
}

void TEmployeeAuthQryFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TEmployeeAuthQryFrm::FormShow()
{
    m_sql = SysDao::GetEmployeeAuthListSql();
    RefreshList();
    if (m_model->rowCount() > 0)
        SetCurrentRow(0);
}

void TEmployeeAuthQryFrm::RefreshList()
{
    if (m_sql.isEmpty())
        m_sql = SysDao::GetEmployeeAuthListSql();
    DBMgr* mgr = GetDBMgr();
    if (!mgr)
        return;
    QSqlQuery query(mgr->GetConnection());
    if (!query.exec(m_sql))
        return; // the grid keeps what it shows
    const int keep = CurrentRow();
    m_model->setQuery(std::move(query));
    if (m_model->lastError().isValid())
        return;
    FetchAllRows(m_model);
    SetGridColumns(DBGrid1, {QStringLiteral("客服名称"), QStringLiteral("所属权限组名称"), QStringLiteral("系统登录名称")},
                   {100, 150, 150});
    for (int c = 0; c < m_model->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, c >= 3);
    if (m_model->rowCount() > 0)
        SetCurrentRow(qBound(0, keep, m_model->rowCount() - 1));
}

int TEmployeeAuthQryFrm::CurrentRow() const
{
    if (m_model->rowCount() == 0)
        return -1;
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? i.row() : 0;
}

void TEmployeeAuthQryFrm::SetCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    DBGrid1->setCurrentIndex(m_model->index(row, 0));
    DBGrid1->selectRow(row);
}

void TEmployeeAuthQryFrm::DBGrid1DblClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    EditFrm()->ShowEmployeeAuth(m_model, row);
    RefreshList();
}

void TEmployeeAuthQryFrm::Image2Click()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    if (Msg().YesNo(this, QStringLiteral("确认删除此客服使用系统权限吗？"), AdminTexts::ConfirmDeleteTitle())
        != MessageService::Yes)
        return;
    auto cell = [this, row](int column) {
        const QVariant v = m_model->data(m_model->index(row, column));
        return v.isNull() ? 0 : v.toInt();
    };
    EmployeeAuthInfo info;
    info.AuthGroupId = cell(4);
    info.EmployeeId = cell(5);
    info.SysUserId = cell(6);
    info.LoginUserId = cell(7);
    if (info.SysUserId > 0 || info.LoginUserId > 0) {
        try {
            SysDao dao;
            dao.DeleteEmployeeUser(info);
        } catch (const DbError& e) {
            Msg().Error(this, QStringLiteral("删除客服权限失败: ") + e.Text());
            return;
        }
        GetCommonInfo()->MarkInfoListDirty(InfoListIndex::SysUser);
    }
    RefreshList();
}

void TEmployeeAuthQryFrm::Image4Click() { accept(); }

void TEmployeeAuthQryFrm::ToolbarClick(QObject* sender)
{
    if (sender == Image1)
        Image1Click();
    else if (sender == Image2)
        Image2Click();
    else if (sender == Image4)
        Image4Click();
}
