#include "core/ui/kit/ListFrm.h"

#include "core/BaseDao.h"
#include "core/DbError.h"
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/Layouts.h"
#include "core/ui/kit/LightPaint.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/PagedSqlModel.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QItemSelectionModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

namespace {
// A list's grid: its rows are chosen whole, so Home and End go to the first and the last
// row, as Ctrl+Home and Ctrl+End do (not to the row's first or last column).
class ListGrid : public QTableView {
public:
    using QTableView::QTableView;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action == MoveHome || action == MoveEnd)
            modifiers |= Qt::ControlModifier;
        return QTableView::moveCursor(action, modifiers);
    }
    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        PaintGridLines(this, event);
    }
};

QTableView* MakeGrid(QWidget* parent, const QString& name)
{
    auto* grid = new ListGrid(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setTabKeyNavigation(false); // Tab leaves the grid; the arrow keys walk its rows
    InstallSumRowPainter(grid);
    LightScrollBars(grid);
    LightGridLines(grid);
    SameLookWhenInactive(grid);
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

// A statement of a few rows (a totals row) as a list of one page.
PagedSql OnePageList(const SqlFragment& statement)
{
    PagedSql list;
    list.rows = statement;
    list.page = [statement](const QVariantList&, const QVariantList&, int limit) {
        SqlFragment f{QStringLiteral("SELECT * FROM (") + statement.sql + QStringLiteral(")"), statement.params};
        f += KeyLimit(limit);
        return f;
    };
    return list;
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
                const PagedSql list = PagedListSql();
                PagedModel()->SetList(list);
                ApplyColumns(DBGrid1);
                LoadTotals(list.totals);
            } else {
                QSqlQuery q = RunSelect(ListSql());
                m_model->setQuery(std::move(q));
                FetchAllRows(m_model);
                ApplyColumns(DBGrid1);
            }
            FitColumns();
            // A paged list looks among the rows it has read: finding a record that left the
            // list must not read the whole list.
            if (keep.isValid() && FindKey(keep, !Paged()))
                return;
            if (m_model->rowCount() > 0 && keepRow >= 0) {
                // The cursor keeps its place among the rows read; beyond them (a new list
                // after a jump far down) it starts at the first row.
                const int row = qBound(0, keepRow, m_model->rowCount() - 1);
                const bool beyond = m_model == m_paged && (!m_paged->IsRead(row) ||
                                                          (keepRow > row && m_paged->canFetchMore()));
                SetCurrentRow(beyond ? 0 : row);
            }
        },
        RefreshFailText());
}

bool ListFrm::RefreshCurrentPage()
{
    if (!Paged() || !m_paged || m_paged->List().IsEmpty())
        return RefreshList();
    const QVariant keep = CurrentKey();
    const int keepRow = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    return Guard(
        [&] {
            // Only the cells that changed are painted again, and only they (and the totals)
            // can need wider columns: a longer state text is shown whole, and each total
            // still stands under its column, as after a query.
            const PagedSqlModel::ChangedCells changed = m_paged->Refresh(keepRow);
            FitChangedCells(changed, ReloadTotals(m_paged->List().totals));
            const int rows = m_model->rowCount();
            if (rows == 0)
                return;
            // The record is looked for in the rows read again, nearest first (no row is read
            // for it).
            const int column = FindColumn(m_model, KeyField());
            if (keep.isValid() && column >= 0)
                for (int d = 0; d <= PagedSqlModel::kPage; ++d)
                    for (int row : {keepRow - d, keepRow + d})
                        if (row >= 0 && row < rows && m_paged->IsRead(row) && !IsSumRow(m_model, row) &&
                            m_model->data(m_model->index(row, column)) == keep) {
                            SetCurrentRow(row);
                            return;
                        }
            SetCurrentRow(qBound(0, keepRow, rows - 1));
        },
        RefreshFailText());
}

PagedSql ListFrm::CurrentList() const
{
    if (m_paged && !m_paged->List().IsEmpty())
        return m_paged->List();
    return PagedListSql();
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

void ListFrm::LoadTotals(const SqlFragment& totals)
{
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
        m_sumPaged = new PagedSqlModel(this);
        m_sumModel = m_sumPaged;
        SumGrid->setModel(m_sumModel);
        m_gridArea->layout()->addWidget(SumGrid);
        connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, SumGrid,
                [this](int column, int, int size) { SumGrid->setColumnWidth(column, size); });
        connect(DBGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, SumGrid,
                [this](int value) { SumGrid->horizontalScrollBar()->setValue(value); });
    }
    // Read as a one-page list, run to its end at once: read again after a change, only
    // the totals that changed are painted again.
    m_sumPaged->SetList(OnePageList(totals));
    ApplyColumns(SumGrid);
    ShowCountedLength();
}

void ListFrm::ShowCountedLength()
{
    // The totals row counts the list's rows: the grid has them all.
    const QString field = m_paged ? m_paged->List().countField : QString();
    const int column = field.isEmpty() || !m_sumPaged ? -1 : FindColumn(m_sumPaged, field);
    if (column >= 0 && m_sumPaged->rowCount() > 0)
        ShowListLength(m_sumPaged->data(m_sumPaged->index(0, column)).toLongLong());
}

void ListFrm::ShowListLength(qint64 rows)
{
    if (m_paged)
        m_paged->SetRowTotal(rows);
}

PagedSqlModel::ChangedCells ListFrm::ReloadTotals(const SqlFragment& totals)
{
    PagedSqlModel::ChangedCells changed;
    if (totals.IsEmpty())
        return changed;
    if (!m_sumPaged || m_sumPaged->List().IsEmpty() || m_sumPaged->List().rows.sql != totals.sql ||
        m_sumPaged->List().rows.params != totals.params) {
        LoadTotals(totals);
        changed.Add(0, m_sumModel->rowCount() - 1, 0, m_sumModel->columnCount() - 1);
        return changed;
    }
    changed = m_sumPaged->Refresh(0);
    ShowCountedLength();
    return changed;
}

void ListFrm::FitColumns()
{
    // The totals under a paged list share its columns: the wider of the two counts (the
    // list's widths reach the totals through sectionResized).
    if (SumGrid && SumGrid->model()) {
        FitGridColumns(SumGrid);
        WidenToTotals();
    }
    FitGridColumns(DBGrid1);
    AlignTotals();
}

void ListFrm::FitChangedCells(const PagedSqlModel::ChangedCells& changed, const PagedSqlModel::ChangedCells& totals)
{
    if (SumGrid && SumGrid->model()) {
        if (!totals.IsEmpty())
            FitGridCells(SumGrid, totals.firstRow, totals.lastRow, totals.firstColumn, totals.lastColumn);
        WidenToTotals();
    }
    if (!changed.IsEmpty())
        FitGridCells(DBGrid1, changed.firstRow, changed.lastRow, changed.firstColumn, changed.lastColumn);
    AlignTotals();
}

void ListFrm::WidenToTotals()
{
    for (int c = 0; c < SumGrid->model()->columnCount() && c < m_model->columnCount(); ++c)
        if (SumGrid->columnWidth(c) > DBGrid1->columnWidth(c))
            DBGrid1->setColumnWidth(c, SumGrid->columnWidth(c));
}

void ListFrm::AlignTotals()
{
    // Each total stands under its column: a width the list kept unchanged sends no resize
    // to the totals.
    if (SumGrid && SumGrid->model())
        for (int c = 0; c < SumGrid->model()->columnCount() && c < m_model->columnCount(); ++c)
            SumGrid->setColumnWidth(c, DBGrid1->columnWidth(c));
}

void ListFrm::ApplyColumns(QTableView* grid)
{
    QAbstractItemModel* model = grid->model();
    QStringList hidden = HiddenFields();
    hidden << QStringLiteral("IsSum");
    if (m_paged && !m_paged->List().countField.isEmpty())
        hidden << m_paged->List().countField;
    if (!KeyField().isEmpty())
        hidden << KeyField();
    // A query model keeps the header data of an earlier statement; names and captions
    // start again from this statement's fields, and a caption from the column list.
    const int count = model->columnCount();
    QStringList names, captions;
    if (auto* sql = qobject_cast<QSqlQueryModel*>(model)) {
        const QSqlRecord fields = sql->record();
        for (int c = 0; c < count; ++c)
            names << fields.fieldName(c);
    } else {
        for (int c = 0; c < count; ++c)
            names << ColumnFieldName(model, c);
    }
    captions = names;
    QStringList shown;
    // The number format of each column, by this statement's column order.
    std::vector<const ListColumn*> formats(size_t(count), nullptr);
    const QList<ListColumn> columns = Columns();
    for (const ListColumn& c : columns) {
        const int column = FindColumn(model, c.field);
        if (column < 0)
            continue;
        captions[column] = c.caption;
        grid->setColumnWidth(column, c.width);
        if (c.decimals >= 0)
            formats[size_t(column)] = &c;
        shown << c.field;
    }
    // A header is set only where it differs: each change is a signal the grid's header acts on.
    for (int c = 0; c < count; ++c) {
        if (model->headerData(c, Qt::Horizontal, FieldNameRole).toString() != names[c])
            model->setHeaderData(c, Qt::Horizontal, names[c], FieldNameRole);
        if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() != captions[c])
            model->setHeaderData(c, Qt::Horizontal, captions[c]);
    }
    // One delegate per column, kept across refreshes while its format stays; the formats of
    // an earlier statement (another column order) are dropped.
    for (int c = 0; c < count; ++c) {
        auto* current = dynamic_cast<NumberColumnDelegate*>(grid->itemDelegateForColumn(c));
        const ListColumn* want = formats[size_t(c)];
        if (want && current && current->Decimals() == want->decimals && current->BlankZero() == want->blankZero)
            continue;
        if (current) {
            grid->setItemDelegateForColumn(c, nullptr);
            current->deleteLater();
        }
        if (want)
            grid->setItemDelegateForColumn(c, new NumberColumnDelegate(want->decimals, grid, want->blankZero));
    }
    for (int c = 0; c < count; ++c) {
        const QString field = names[c];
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

bool ListFrm::SelectKey(const QVariant& key) { return FindKey(key, true); }

bool ListFrm::FindKey(const QVariant& key, bool fetch)
{
    const int column = FindColumn(m_model, KeyField());
    if (column < 0 || !key.isValid())
        return false;
    for (int row = 0;; ++row) {
        if (row >= m_model->rowCount()) {
            if (!fetch || !m_model->canFetchMore())
                return false;
            m_model->fetchMore();
            if (row >= m_model->rowCount())
                return false;
        }
        if (!fetch && m_model == m_paged && !m_paged->IsRead(row))
            return false; // the rows read end here
        if (!IsSumRow(m_model, row) && m_model->data(m_model->index(row, column)) == key) {
            SetCurrentRow(row);
            return true;
        }
    }
}

namespace {
// The rows of a paged list and its totals row for an export, a page at a time. Each page
// is read by a short statement of its own that runs to its end before its rows are handed
// out: the export lets events through between rows, and an open statement would hold the
// data file's read lock (no other workstation could save) for as long as the export runs.
class ExportRows {
public:
    static constexpr int kPage = 2000;

    explicit ExportRows(const PagedSql& list) : m_list(list) {}

    // How many rows the export writes (the totals row included).
    qint64 Count() const
    {
        SqlFragment count{QStringLiteral("SELECT COUNT(*) FROM (") + m_list.rows.sql + QStringLiteral(")"),
                          m_list.rows.params};
        qint64 n = BaseDao().Scalar(count.sql, count.params, 0).toLongLong();
        return m_list.totals.IsEmpty() ? n : n + 1;
    }

    bool Next(QVariantList& row)
    {
        while (m_at >= m_rows.size()) {
            if (m_stage == Stage::Done)
                return false;
            ReadMore();
        }
        row = std::move(m_rows[m_at++]);
        return true;
    }

private:
    enum class Stage { Rows, Totals, Done };

    void ReadMore()
    {
        m_rows.clear();
        m_at = 0;
        if (m_stage == Stage::Totals) {
            Read(m_list.totals);
            m_stage = Stage::Done;
            return;
        }
        const int read = Read(m_list.Page(m_after, kPage));
        if (read < kPage)
            m_stage = m_list.totals.IsEmpty() ? Stage::Done : Stage::Totals;
        else
            m_after = m_last;
    }

    // Reads every row of `sql` and ends the statement; the key of the last row goes to m_last.
    int Read(const SqlFragment& sql)
    {
        BaseDao dao;
        QSqlQuery q = dao.SelectNew(sql.sql, sql.params);
        const QSqlRecord fields = q.record();
        const int columns = fields.count();
        std::vector<int> keys;
        for (const QString& k : m_list.keyFields)
            keys.push_back(fields.indexOf(k));
        int n = 0;
        while (q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << q.value(c);
            m_rows.push_back(std::move(row));
            ++n;
        }
        if (q.lastError().isValid())
            ThrowDbError(q, q.lastQuery());
        q.finish();
        if (n > 0) {
            m_last.clear();
            for (int k : keys)
                m_last << (k >= 0 ? m_rows.back().value(k) : QVariant());
        }
        return n;
    }

    PagedSql m_list;
    std::vector<QVariantList> m_rows;
    size_t m_at = 0;
    QVariantList m_after, m_last;
    Stage m_stage = Stage::Rows;
};
} // namespace

bool ListFrm::ExportClick()
{
    if (!Paged())
        return ExportGridToExcel(DBGrid1, this);
    // The whole list as last run and its totals, a page at a time: the grid holds a few
    // pages only.
    const QString fileName = AskExportFilePath(this);
    if (fileName.isEmpty())
        return false;
    bool done = false;
    Guard(
        [&] {
            ExportRows rows(CurrentList());
            done = DBGrid2Excel(
                DBGrid1, fileName, [&](QVariantList& row) { return rows.Next(row); }, [&] { return rows.Count(); });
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
    SqlFragment sql = Paged() ? CurrentList().rows : ListSql();
    if (Paged()) {
        // A list that can read its keys alone reads them from its index: the columns it
        // shows are not looked up for every row of a long list.
        const PagedSql list = CurrentList();
        if (list.Reachable() && list.keyFields.contains(KeyField())) {
            PagedSql::Reach keysOnly;
            keysOnly.keysOnly = true;
            sql = list.reach(keysOnly);
        }
    }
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
