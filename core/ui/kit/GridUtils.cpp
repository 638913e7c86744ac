#include "core/ui/kit/GridUtils.h"

#include "core/Utils.h"
#include "core/ui/kit/Theme.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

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

namespace {
// The columns SetGridColumns gives a caption and a width: as many as there are of each.
int CaptionedColumns(const QAbstractItemModel* model, const QStringList& captions, const QList<int>& widths)
{
    return std::min<int>({static_cast<int>(captions.size()), static_cast<int>(widths.size()), model->columnCount()});
}

// Column `c` shows `caption`, its field name kept (FieldNameRole); a caption shown already
// is not set again (each set has the header laid out and painted again).
void SetCaption(QAbstractItemModel* model, int c, const QString& caption)
{
    if (!model->headerData(c, Qt::Horizontal, FieldNameRole).isValid())
        model->setHeaderData(c, Qt::Horizontal, ColumnFieldName(model, c), FieldNameRole);
    if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole) != caption)
        model->setHeaderData(c, Qt::Horizontal, caption, Qt::DisplayRole);
}
} // namespace

void SetGridColumns(QTableView* grid, const QStringList& captions, const QList<int>& widths)
{
    if (!grid || !grid->model())
        return;
    QAbstractItemModel* model = grid->model();
    const int n = CaptionedColumns(model, captions, widths);
    for (int i = 0; i < n; ++i) {
        SetCaption(model, i, captions.at(i));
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

// The widths of texts as the grid lays them out in a font, in whole pixels (rounded up).
// The same values (states, shops, names, amounts) come back on every page and every time a
// list is read again; laying a text out shapes it, which costs more than reading its row.
class TextWidths {
public:
    explicit TextWidths(const QFont& font) : m_font(font), m_widths(Cache()[font.key()]) {}
    int Of(const QString& text)
    {
        if (const auto it = m_widths.constFind(text); it != m_widths.cend())
            return *it;
        if (m_widths.size() >= kMost) // a bound for lists of ever new texts
            m_widths.clear();
        const int width = int(std::ceil(ShownTextWidth(m_font, text)));
        m_widths.insert(text, width);
        return width;
    }

private:
    static constexpr qsizetype kMost = 20000;
    static QHash<QString, QHash<QString, int>>& Cache()
    {
        static QHash<QString, QHash<QString, int>> cache; // by font
        return cache;
    }
    QFont m_font;
    QHash<QString, int>& m_widths;
};

// What the columns of a grid need to show their texts whole, measured as the grid draws them.
class ColumnNeeds {
public:
    explicit ColumnNeeds(QTableView* grid)
        : m_grid(grid),
          // A cell's text is drawn inside a margin on each side, and the grid line takes a pixel.
          m_margin(2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1),
          m_plain(grid->font()), m_locale(grid->locale())
    {
    }

    // The width column `c` needs for its caption (when asked) and the values of rows
    // `firstRow` .. `lastRow` (inside the model); 0 when nothing is to be shown.
    int Of(int c, int firstRow, int lastRow, bool caption)
    {
        const QAbstractItemModel* model = m_grid->model();
        int need = caption ? m_grid->horizontalHeader()->sectionSizeHint(c) : 0;
        // Measured as the column's delegate shows the text (number formats); a delegate that
        // is not a styled one is asked for its size.
        QAbstractItemDelegate* d =
            m_grid->itemDelegateForColumn(c) ? m_grid->itemDelegateForColumn(c) : m_grid->itemDelegate();
        const auto* styled = qobject_cast<const QStyledItemDelegate*>(d);
        for (int r = firstRow; r <= lastRow; ++r) {
            const QModelIndex i = model->index(r, c);
            if (!styled) {
                QStyleOptionViewItem option;
                option.initFrom(m_grid);
                need = std::max(need, d->sizeHint(option, i).width() + 1);
                continue;
            }
            const QVariant value = i.data(Qt::DisplayRole);
            if (!value.isValid())
                continue;
            const QString text = styled->displayText(value, m_locale);
            if (text.isEmpty())
                continue;
            // Texts are measured in fractions of a pixel and rounded up: the grid cuts a text
            // short ("买家…") that is wider than its room by the least fraction.
            const QVariant font = i.data(Qt::FontRole);
            const int width = font.isValid() ? TextWidths(font.value<QFont>()).Of(text) : m_plain.Of(text);
            need = std::max(need, width + m_margin + (i.data(Qt::CheckStateRole).isValid() ? 20 : 0));
        }
        return need;
    }

    // `width` widened to `need`, up to a bound that keeps one long remark from pushing every
    // other column out of sight; never narrowed.
    static int Widened(int width, int need) { return need > width ? std::max(width, std::min(need, kWidest)) : width; }

private:
    static constexpr int kWidest = 480;
    QTableView* m_grid;
    int m_margin;
    TextWidths m_plain;
    QLocale m_locale;
};

// The rows FitGridColumns measures: the first screen, and at least the first 40.
int LastFittedRow(const QTableView* grid)
{
    constexpr int kLeastRows = 40;
    const int rowHeight = std::max(1, grid->verticalHeader()->defaultSectionSize());
    return std::max(kLeastRows, grid->viewport()->height() / rowHeight + 1) - 1;
}

// Widens the shown columns from `firstColumn` to `lastColumn` to their captions (when
// asked) and to the values of rows `firstRow` .. `lastRow` as the grid draws them.
void FitColumnsTo(QTableView* grid, int firstRow, int lastRow, int firstColumn, int lastColumn, bool captions)
{
    const QAbstractItemModel* model = grid->model();
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, model->rowCount() - 1);
    firstColumn = std::max(firstColumn, 0);
    lastColumn = std::min(lastColumn, model->columnCount() - 1);
    ColumnNeeds needs(grid);
    for (int c = firstColumn; c <= lastColumn; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const int now = grid->columnWidth(c);
        const int width = ColumnNeeds::Widened(now, needs.Of(c, firstRow, lastRow, captions));
        if (width != now)
            grid->setColumnWidth(c, width);
    }
}
} // namespace

void FitGridColumns(QTableView* grid)
{
    if (!grid || !grid->model())
        return;
    FitColumnsTo(grid, 0, LastFittedRow(grid), 0, grid->model()->columnCount() - 1, true);
}

void SetFittedGridColumns(QTableView* grid, const QStringList& captions, const QList<int>& widths, int givesRoom)
{
    if (!grid || !grid->model())
        return;
    QAbstractItemModel* model = grid->model();
    const int n = CaptionedColumns(model, captions, widths);
    const int lastRow = std::min(LastFittedRow(grid), model->rowCount() - 1);
    ColumnNeeds needs(grid);
    std::vector<int> target(size_t(model->columnCount()), -1); // -1: hidden
    int total = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (c < n)
            SetCaption(model, c, captions.at(c));
        if (grid->isColumnHidden(c)) {
            if (c < n)
                grid->setColumnWidth(c, widths.at(c)); // kept for when it is shown
            continue;
        }
        const int from = c < n ? widths.at(c) : grid->columnWidth(c);
        target[size_t(c)] = ColumnNeeds::Widened(from, needs.Of(c, 0, lastRow, true));
        total += target[size_t(c)];
    }
    // Columns wider than the view shown: the column that gives room narrows to what its own
    // caption and texts need, so that the others come into sight. Only for a grid laid out
    // on screen (its view has its size), with room for the scroll bar the rows may bring.
    if (givesRoom >= 0 && givesRoom < model->columnCount() && target[size_t(givesRoom)] > 0 && grid->isVisible()) {
        int view = grid->viewport()->width();
        if (!grid->verticalScrollBar()->isVisible() && grid->verticalHeader()->length() > grid->viewport()->height())
            view -= grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        const int over = total - view;
        if (over > 0) {
            int& width = target[size_t(givesRoom)];
            width = std::max(width - over, needs.Of(givesRoom, 0, lastRow, true));
        }
    }
    for (int c = 0; c < model->columnCount(); ++c)
        if (target[size_t(c)] >= 0 && target[size_t(c)] != grid->columnWidth(c))
            grid->setColumnWidth(c, target[size_t(c)]);
}

void FitGridCells(QTableView* grid, int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    if (grid && grid->model())
        FitColumnsTo(grid, firstRow, lastRow, firstColumn, lastColumn, false);
}

void LayOutGridNow(QTableView* grid)
{
    if (!grid)
        return;
    grid->horizontalHeader()->doItemsLayout();
    grid->verticalHeader()->doItemsLayout();
    grid->doItemsLayout();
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

namespace {
// The IsSum cell of `row` in `column` reads as the integer 1.
bool IsSumValue(const QAbstractItemModel* model, int row, int column)
{
    bool ok = false;
    const int v = model->data(model->index(row, column)).toString().trimmed().toInt(&ok);
    return ok && v == 1;
}
} // namespace

bool IsSumRow(const QAbstractItemModel* model, int row)
{
    const int c = FindColumn(model, QStringLiteral("IsSum"));
    if (c < 0 || row < 0 || row >= model->rowCount())
        return false;
    return IsSumValue(model, row, c);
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

int SumRowDelegate::SumColumn(const QAbstractItemModel* model) const
{
    if (!model)
        return -1;
    // A proxy's columns are found through its source each time.
    if (qobject_cast<const QAbstractProxyModel*>(model))
        return FindColumn(model, QStringLiteral("IsSum"));
    if (model != m_model) {
        for (const QMetaObject::Connection& c : std::as_const(m_watch))
            disconnect(c);
        m_watch.clear();
        m_model = model;
        m_sumColumn = -2;
        const auto forget = [this] { m_sumColumn = -2; };
        m_watch << connect(model, &QAbstractItemModel::modelReset, this, forget)
                << connect(model, &QAbstractItemModel::layoutChanged, this, forget)
                << connect(model, &QAbstractItemModel::columnsInserted, this, forget)
                << connect(model, &QAbstractItemModel::columnsRemoved, this, forget)
                << connect(model, &QAbstractItemModel::columnsMoved, this, forget)
                << connect(model, &QAbstractItemModel::headerDataChanged, this, forget)
                << connect(model, &QObject::destroyed, this, [this] {
                       m_model = nullptr;
                       m_sumColumn = -2;
                   });
    }
    if (m_sumColumn == -2)
        m_sumColumn = FindColumn(model, QStringLiteral("IsSum"));
    return m_sumColumn;
}

void SumRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int column = SumColumn(index.model());
    if (column >= 0 && IsSumValue(index.model(), index.row(), column)) {
        option->backgroundBrush = SumRowColor();
        option->palette.setColor(QPalette::Text, Qt::black);
    }
}

namespace {
// One line of text laid out in a font as an item view lays it out to draw it, kept to be
// drawn again.
struct LaidLine {
    QTextLayout layout;
    qreal width = 0;  // its natural width
    qreal height = 0; // the line's height
};

// The lines laid out lately, by font and text.
const LaidLine* LaidLineOf(const QFont& font, const QString& text)
{
    constexpr int kFonts = 4;
    constexpr qsizetype kTexts = 4000; // per font: a bound for lists of ever new texts
    struct Kept {
        QFont font;
        QHash<QString, std::shared_ptr<const LaidLine>> lines;
    };
    static std::vector<Kept> kept;
    auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.font == font; });
    if (it == kept.end()) {
        if (int(kept.size()) >= kFonts)
            kept.erase(kept.begin());
        kept.push_back({font, {}});
        it = kept.end() - 1;
    }
    if (const auto found = it->lines.constFind(text); found != it->lines.cend())
        return found->get();
    if (it->lines.size() >= kTexts)
        it->lines.clear();
    auto line = std::make_shared<LaidLine>();
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    line->layout.setText(text);
    line->layout.setFont(font);
    line->layout.setTextOption(option);
    line->layout.setCacheEnabled(true); // the glyphs stay
    line->layout.beginLayout();
    QTextLine first = line->layout.createLine();
    if (first.isValid()) {
        first.setLineWidth(1e6);
        first.setPosition(QPointF(0, 0));
        line->width = first.naturalTextWidth();
        line->height = first.height();
    }
    const bool one = first.isValid() && !line->layout.createLine().isValid();
    line->layout.endLayout();
    if (!one)
        return nullptr;
    return it->lines.insert(text, std::move(line))->get();
}

// The style draws the cell as QCommonStyle draws an item (the styles the program runs
// with), and the cell holds one line of text and nothing else (a text that may wrap is
// drawn as one line while it fits its room).
bool PlainTextCell(const QStyleOptionViewItem& o, const QStyle* style)
{
    static const QStyle* known = nullptr;
    static bool plain = false;
    if (style != QApplication::style())
        return false;
    if (style != known) {
        known = style;
        plain = style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0 &&
                qApp->styleSheet().isEmpty();
    }
    if (!plain || !o.widget || o.direction != Qt::LeftToRight || o.text.isEmpty() ||
        (o.features & ~(QStyleOptionViewItem::Alternate | QStyleOptionViewItem::WrapText)) != QStyleOptionViewItem::HasDisplay ||
        (o.state & (QStyle::State_HasFocus | QStyle::State_Editing)))
        return false;
    if (o.text.back().isSpace())
        return false;
    for (const QChar c : o.text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}
} // namespace

void SumRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const LaidLine* line = nullptr;
    QRect textRect;
    if (PlainTextCell(opt, style)) {
        // The text's room: the cell without the focus frame's margin on either side.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        line = LaidLineOf(opt.font, opt.text);
        if (line && line->width > textRect.width())
            line = nullptr; // cut short with "…" by the style
    }
    if (!line) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // The cell without its text as the style draws it (background, selection), then the text
    // where and in the colour the style puts it.
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QColor pen = opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    // A cell neither chosen nor coloured nor under the mouse has nothing of the style's
    // to draw under its text (the list's own background is there already).
    if ((opt.state & (QStyle::State_Selected | QStyle::State_MouseOver)) || opt.backgroundBrush.style() != Qt::NoBrush) {
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }
    // Along the line in 64ths of a pixel, as the text engine places it.
    const int room = textRect.width() * 64;
    const int used = qRound(line->width * 64);
    int offset = 0;
    if (align & Qt::AlignRight)
        offset = room - used;
    else if (align & Qt::AlignHCenter)
        offset = (room - used) / 2;
    const QRect laid = QStyle::alignedRect(opt.direction, align & Qt::AlignVertical_Mask,
                                           QSize(int(line->width), int(line->height)), textRect);
    painter->save();
    painter->setClipRect(opt.rect, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter->setPen(pen);
    line->layout.draw(painter, QPointF(textRect.x() + offset / 64.0, laid.top()));
    painter->restore();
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
