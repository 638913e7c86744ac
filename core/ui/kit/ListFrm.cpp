#include "core/ui/kit/ListFrm.h"

#include "core/BaseDao.h"
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/Layouts.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/PagedSqlModel.h"

#include <QConcatenateTablesProxyModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QTableView* MakeGrid(QWidget* parent, const QString& name)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    InstallSumRowPainter(grid);
    return grid;
}

// Runs a bound select through the data layer into a query a model can hold.
QSqlQuery RunSelect(const SqlFragment& sql)
{
    BaseDao dao;
    QSqlQuery q(dao.GetConnection());
    BaseDao::Run(q, sql.sql, sql.params);
    return q;
}
} // namespace

ListFrm::ListFrm(const QString& objectName, const QString& title, QWidget* parent) : FrmBase(objectName, title, parent)
{
    m_gridArea = new QWidget(this);
    m_gridArea->setObjectName(QStringLiteral("GridArea"));
    auto* box = new QVBoxLayout(m_gridArea);
    box->setContentsMargins(2, 2, 2, 10);
    box->setSpacing(0);
    DBGrid1 = MakeGrid(m_gridArea, QStringLiteral("DBGrid1"));
    m_model = new QSqlQueryModel(this);
    DBGrid1->setModel(m_model);
    box->addWidget(DBGrid1, 1);
    Outer()->addWidget(m_gridArea, 1);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
        Guard([this] {
            if (CurrentRow() >= 0)
                OpenRecord();
        });
    });
}

ListFrm::~ListFrm() = default;

void ListFrm::ArrangeList()
{
    AddHeader();
}

void ListFrm::ArrangeQueryList(QWidget* queryPanel)
{
    AddHeader();
    queryPanel->setParent(this);
    queryPanel->setContentsMargins(2, 2, 2, 0);
    Outer()->insertWidget(Outer()->indexOf(m_gridArea), queryPanel);
}

void ListFrm::ArrangeTreeGrid(IPdtTreeFrame* tree, TQryFrm* qry, std::function<void()> onQuery, bool dateRow,
                              bool client, bool supplier)
{
    AddHeader();
    Outer()->removeWidget(m_gridArea);
    ArrangeTreeGridForm(Outer(), tree, qry, m_gridArea, std::move(onQuery), dateRow, client, supplier);
}

void ListFrm::FormShow()
{
    if (RefreshList() && CurrentRow() < 0 && m_model->rowCount() > 0 && !IsSumRow(m_model, 0))
        SetCurrentRow(0);
}

bool ListFrm::RefreshList()
{
    const QVariant keep = CurrentKey();
    const int keepRow = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1;
    return Guard(
        [&] {
            if (Paged()) {
                PagedModel()->SetStatement(ListSql());
            } else {
                QSqlQuery q = RunSelect(ListSql());
                m_model->setQuery(std::move(q));
                FetchAllRows(m_model);
            }
            ApplyColumns(DBGrid1);
            if (Paged())
                LoadTotals();
            FitColumns();
            if (keep.isValid() && SelectKey(keep))
                return;
            if (m_model->rowCount() > 0 && keepRow >= 0)
                SetCurrentRow(qBound(0, keepRow, m_model->rowCount() - 1));
        },
        RefreshFailText());
}

PagedSqlModel* ListFrm::PagedModel()
{
    if (!m_paged) {
        // The grid of a paged list reads its rows through a paged model from its first query on.
        m_paged = new PagedSqlModel(this);
        QItemSelectionModel* old = DBGrid1->selectionModel();
        DBGrid1->setModel(m_paged);
        delete old;
        m_model = m_paged;
    }
    return m_paged;
}

void ListFrm::LoadTotals()
{
    const SqlFragment totals = TotalsSql();
    if (totals.IsEmpty())
        return;
    if (!SumGrid) {
        SumGrid = MakeGrid(m_gridArea, QStringLiteral("SumGrid"));
        SumGrid->horizontalHeader()->hide();
        SumGrid->setFixedHeight(SumGrid->verticalHeader()->defaultSectionSize() + 4);
        SumGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The totals row scrolls with the list under it: one scroll bar, the list's.
        SumGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        SumGrid->setHorizontalScrollMode(DBGrid1->horizontalScrollMode());
        SumGrid->setSelectionMode(QAbstractItemView::NoSelection);
        m_sumModel = new QSqlQueryModel(this);
        SumGrid->setModel(m_sumModel);
        m_gridArea->layout()->addWidget(SumGrid);
        connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, SumGrid,
                [this](int column, int, int size) { SumGrid->setColumnWidth(column, size); });
        connect(DBGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, SumGrid,
                [this](int value) { SumGrid->horizontalScrollBar()->setValue(value); });
    }
    m_sumModel->setQuery(RunSelect(totals));
    ApplyColumns(SumGrid);
}

void ListFrm::FitColumns()
{
    // The totals under a paged list share its columns: the wider of the two counts (the
    // list's widths reach the totals through sectionResized).
    if (SumGrid && SumGrid->model()) {
        FitGridColumns(SumGrid);
        for (int c = 0; c < SumGrid->model()->columnCount() && c < m_model->columnCount(); ++c)
            if (SumGrid->columnWidth(c) > DBGrid1->columnWidth(c))
                DBGrid1->setColumnWidth(c, SumGrid->columnWidth(c));
    }
    FitGridColumns(DBGrid1);
}

void ListFrm::ApplyColumns(QTableView* grid)
{
    QAbstractItemModel* model = grid->model();
    QStringList hidden = HiddenFields();
    hidden << QStringLiteral("IsSum");
    if (!KeyField().isEmpty())
        hidden << KeyField();
    QStringList shown;
    // A query model keeps the header data of an earlier statement; names and captions
    // start again from this statement's fields.
    if (auto* sql = qobject_cast<QSqlQueryModel*>(model)) {
        const QSqlRecord fields = sql->record();
        for (int c = 0; c < model->columnCount(); ++c) {
            model->setHeaderData(c, Qt::Horizontal, fields.fieldName(c), FieldNameRole);
            model->setHeaderData(c, Qt::Horizontal, fields.fieldName(c));
        }
    }
    // Number formats of an earlier statement (another column order) are dropped first.
    for (int c = 0; c < model->columnCount(); ++c) {
        if (auto* old = dynamic_cast<NumberColumnDelegate*>(grid->itemDelegateForColumn(c))) {
            grid->setItemDelegateForColumn(c, nullptr);
            old->deleteLater();
        }
    }
    for (const ListColumn& c : Columns()) {
        const int column = FindColumn(model, c.field);
        if (column < 0)
            continue;
        model->setHeaderData(column, Qt::Horizontal, ColumnFieldName(model, column), FieldNameRole);
        model->setHeaderData(column, Qt::Horizontal, c.caption);
        grid->setColumnWidth(column, c.width);
        if (c.decimals >= 0) {
            // One delegate per column, kept across refreshes.
            auto* current = dynamic_cast<NumberColumnDelegate*>(grid->itemDelegateForColumn(column));
            if (!current || current->Decimals() != c.decimals || current->BlankZero() != c.blankZero)
                grid->setItemDelegateForColumn(column, new NumberColumnDelegate(c.decimals, grid, c.blankZero));
        }
        shown << c.field;
    }
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString field = ColumnFieldName(model, c);
        bool hide = hidden.contains(field, Qt::CaseInsensitive);
        // With a column list, only the listed fields are shown.
        if (!shown.isEmpty() && !shown.contains(field, Qt::CaseInsensitive))
            hide = true;
        grid->setColumnHidden(c, hide);
    }
}

int ListFrm::CurrentRow() const
{
    const QModelIndex i = DBGrid1->currentIndex();
    if (!i.isValid() || i.row() >= m_model->rowCount() || IsSumRow(m_model, i.row()))
        return -1;
    return i.row();
}

void ListFrm::SetCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    int column = 0;
    while (column < m_model->columnCount() && DBGrid1->isColumnHidden(column))
        ++column;
    DBGrid1->setCurrentIndex(m_model->index(row, qMin(column, m_model->columnCount() - 1)));
    DBGrid1->selectRow(row);
}

QVariant ListFrm::Value(int row, const QString& field) const
{
    const int column = FindColumn(m_model, field);
    if (row < 0 || column < 0)
        return {};
    return m_model->data(m_model->index(row, column));
}

QVariant ListFrm::CurrentValue(const QString& field) const { return Value(CurrentRow(), field); }

QVariant ListFrm::CurrentKey() const
{
    if (KeyField().isEmpty())
        return {};
    return CurrentValue(KeyField());
}

bool ListFrm::SelectKey(const QVariant& key)
{
    const int column = FindColumn(m_model, KeyField());
    if (column < 0 || !key.isValid())
        return false;
    for (int row = 0;; ++row) {
        if (row >= m_model->rowCount()) {
            if (!m_model->canFetchMore())
                return false;
            m_model->fetchMore();
            if (row >= m_model->rowCount())
                return false;
        }
        if (!IsSumRow(m_model, row) && m_model->data(m_model->index(row, column)) == key) {
            SetCurrentRow(row);
            return true;
        }
    }
}

bool ListFrm::ExportClick()
{
    if (!Paged())
        return ExportGridToExcel(DBGrid1, this);
    // The whole statement and its totals, in a grid of the same columns.
    bool done = false;
    Guard(
        [&] {
            PagedSqlModel all;
            all.SetStatement(ListSql());
            FetchAllRows(&all);
            QSqlQueryModel totals;
            QConcatenateTablesProxyModel joined;
            joined.addSourceModel(&all);
            if (!TotalsSql().IsEmpty()) {
                totals.setQuery(RunSelect(TotalsSql()));
                joined.addSourceModel(&totals);
            }
            QTableView view;
            view.setModel(&joined);
            for (int c = 0; c < joined.columnCount(); ++c) {
                all.setHeaderData(c, Qt::Horizontal, m_model->headerData(c, Qt::Horizontal));
                view.setColumnHidden(c, DBGrid1->isColumnHidden(c));
                view.setColumnWidth(c, DBGrid1->columnWidth(c));
            }
            done = ExportGridToExcel(&view, this);
        },
        QStringLiteral("导出Excel文件失败: "));
    return done;
}

bool ListFrm::AskDelete()
{
    return Msg().YesNo(this, DeleteQuestion(), DeleteTitle()) == MessageService::Yes;
}

QList<QVariant> ListFrm::AllKeys()
{
    QList<QVariant> keys;
    BaseDao dao;
    const SqlFragment sql = ListSql();
    QSqlQuery q = dao.SelectNew(sql.sql, sql.params);
    const int key = q.record().indexOf(KeyField());
    const int sum = q.record().indexOf(QStringLiteral("IsSum"));
    while (key >= 0 && q.next()) {
        if (sum >= 0 && q.value(sum).toString().trimmed().toInt() == 1)
            continue;
        keys << q.value(key);
    }
    return keys;
}
