#include "core/ui/kit/GridUtils.h"

#include "core/Utils.h"
#include "core/ui/kit/Theme.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QPalette>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTextLayout>
#include <QWidget>

#include <cmath>

QColor SumRowColor() { return Theme::SkyBlue(); }
QColor HeaderColor() { return Theme::HeaderColor(); }

void SetHeaderColor(QWidget* panel)
{
    if (!panel)
        return;
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, HeaderColor());
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
}

QString ColumnFieldName(const QAbstractItemModel* model, int column)
{
    if (!model || column < 0 || column >= model->columnCount())
        return QString();
    const QVariant kept = model->headerData(column, Qt::Horizontal, FieldNameRole);
    if (kept.isValid() && !kept.toString().isEmpty())
        return kept.toString();
    if (auto* sql = qobject_cast<const QSqlQueryModel*>(model))
        return sql->record().fieldName(column);
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int FindColumn(const QAbstractItemModel* model, const QString& name)
{
    if (!model || name.isEmpty())
        return -1;
    if (auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        const QAbstractItemModel* source = proxy->sourceModel();
        const int c = FindColumn(source, name);
        if (c < 0)
            return -1;
        if (source->rowCount() > 0)
            return proxy->mapFromSource(source->index(0, c)).column();
        return c;
    }
    if (auto* sql = qobject_cast<const QSqlQueryModel*>(model))
        return sql->record().indexOf(name);
    for (int c = 0; c < model->columnCount(); ++c)
        if (ColumnFieldName(model, c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void SetGridColumns(QTableView* grid, const QStringList& captions, const QList<int>& widths)
{
    if (!grid || !grid->model())
        return;
    QAbstractItemModel* model = grid->model();
    const int n = std::min<int>({static_cast<int>(captions.size()), static_cast<int>(widths.size()), model->columnCount()});
    for (int i = 0; i < n; ++i) {
        if (!model->headerData(i, Qt::Horizontal, FieldNameRole).isValid())
            model->setHeaderData(i, Qt::Horizontal, ColumnFieldName(model, i), FieldNameRole);
        model->setHeaderData(i, Qt::Horizontal, captions.at(i), Qt::DisplayRole);
        grid->setColumnWidth(i, widths.at(i));
    }
}

namespace {
// The width a text takes as the grid lays it out (a line each for texts with line breaks).
// The characters' advances added up (QFontMetricsF::horizontalAdvance) can fall short of it
// by a pixel where Chinese meets ":", "/" or digits, and the grid then cuts the text.
double ShownTextWidth(const QFont& font, QString text)
{
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    layout.beginLayout();
    double widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
        widest = std::max(widest, double(line.naturalTextWidth()));
    }
    layout.endLayout();
    return widest;
}
} // namespace

void FitGridColumns(QTableView* grid)
{
    if (!grid || !grid->model())
        return;
    constexpr int kLeastRows = 40;
    constexpr int kWidest = 480;
    const QAbstractItemModel* model = grid->model();
    QHeaderView* header = grid->horizontalHeader();
    const int rowHeight = std::max(1, grid->verticalHeader()->defaultSectionSize());
    const int rows = std::min(model->rowCount(), std::max(kLeastRows, grid->viewport()->height() / rowHeight + 1));
    // A cell's text is drawn inside a margin on each side, and the grid line takes a pixel.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    // Texts are measured in fractions of a pixel and rounded up: the grid cuts a text short
    // ("买家…") that is wider than its room by the least fraction.
    const QFont plain = grid->font();
    const QLocale locale = grid->locale();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        int need = header->sectionSizeHint(c);
        // Measured as the column's delegate shows the text (number formats); a delegate that
        // is not a styled one is asked for its size.
        QAbstractItemDelegate* d = grid->itemDelegateForColumn(c) ? grid->itemDelegateForColumn(c) : grid->itemDelegate();
        const auto* styled = qobject_cast<const QStyledItemDelegate*>(d);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = model->index(r, c);
            if (!styled) {
                QStyleOptionViewItem option;
                option.initFrom(grid);
                need = std::max(need, d->sizeHint(option, i).width() + 1);
                continue;
            }
            const QVariant value = i.data(Qt::DisplayRole);
            if (!value.isValid())
                continue;
            const QString text = styled->displayText(value, locale);
            if (text.isEmpty())
                continue;
            const QVariant font = i.data(Qt::FontRole);
            const int width = int(std::ceil(ShownTextWidth(font.isValid() ? font.value<QFont>() : plain, text)));
            need = std::max(need, width + margin + (i.data(Qt::CheckStateRole).isValid() ? 20 : 0));
        }
        const int now = grid->columnWidth(c);
        if (need > now)
            grid->setColumnWidth(c, std::max(now, std::min(need, kWidest)));
    }
}

void HideGridColumns(QTableView* grid, const QStringList& fieldNames)
{
    if (!grid)
        return;
    for (const QString& name : fieldNames) {
        const int c = FindColumn(grid->model(), name);
        if (c >= 0)
            grid->setColumnHidden(c, true);
    }
}

void FetchAllRows(QAbstractItemModel* model)
{
    if (!model)
        return;
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
}

bool IsSumRow(const QAbstractItemModel* model, int row)
{
    const int c = FindColumn(model, QStringLiteral("IsSum"));
    if (c < 0 || row < 0 || row >= model->rowCount())
        return false;
    bool ok = false;
    const int v = model->data(model->index(row, c)).toString().trimmed().toInt(&ok);
    return ok && v == 1;
}

int FindSumRow(const QAbstractItemModel* model)
{
    if (FindColumn(model, QStringLiteral("IsSum")) < 0)
        return -1;
    for (int r = 0; r < model->rowCount(); ++r)
        if (IsSumRow(model, r))
            return r;
    return -1;
}

void SumRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (IsSumRow(index.model(), index.row())) {
        option->backgroundBrush = SumRowColor();
        option->palette.setColor(QPalette::Text, Qt::black);
    }
}

QString NumberColumnDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || value.isNull())
        return SumRowDelegate::displayText(value, locale);
    return m_blankZero ? FormatNumberBlankZero(number, m_decimals) : FormatNumber(number, m_decimals);
}

void InstallSumRowPainter(QTableView* grid)
{
    if (grid)
        grid->setItemDelegate(new SumRowDelegate(grid));
}

void FitGridHeightToRows(QTableView* grid, int rows)
{
    if (!grid)
        return;
    // Hidden on purpose only (a header not shown yet counts as hidden too).
    const QHeaderView* h = grid->horizontalHeader();
    const bool hidden = h->isHidden() && h->testAttribute(Qt::WA_WState_ExplicitShowHide);
    const int header = hidden ? 0 : h->sizeHint().height();
    const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    grid->setMinimumHeight(header + rows * grid->verticalHeader()->defaultSectionSize() + scrollBar
                           + 2 * grid->frameWidth());
}
