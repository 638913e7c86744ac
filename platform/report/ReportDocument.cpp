/*
 * Turns one report of a parsed project plus an item model into paged output. The constructor
 * copies the report definition, reads every model row into display strings and splits the rows
 * into PageSlice entries. PaintPage then draws one slice together with the page's fixed items, and
 * PaintItem draws single texts, labels and lines. Paint drives any paged device in page order, and
 * WritePdf wraps Paint with a QPdfWriter over a QSaveFile. Coordinates stay in the report's unit
 * until painting multiplies them by a pixels-per-unit scale.
 */
#include "platform/report/ReportDocument.h"

#include "core/Utils.h"
#include "platform/report/ReportError.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>

namespace {

// Slack for the pagination's fit tests, so that a row or footer ending exactly on the region's
// bottom edge is not pushed to the next page by rounding in sums of doubles.
constexpr double kEpsilon = 1e-6;

// Left, and any value not named below, maps to Qt::AlignLeft.
Qt::Alignment ToQt(ReportAlign align)
{
    switch (align) {
    case ReportAlign::Center:
        return Qt::AlignHCenter;
    case ReportAlign::Right:
        return Qt::AlignRight;
    case ReportAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Converts a rectangle from report units to device pixels; every coordinate is multiplied, so
// origins move as well as sizes.
QRectF Scaled(const QRectF& r, double scale)
{
    return QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
}

// A null value prints as an empty cell. In a decimal column, a value that converts to a finite
// double goes through FormatNumber; text that is not a number, NaN or infinity falls back to the
// plain string form.
QString CellText(const QVariant& value, bool decimal)
{
    if (value.isNull())
        return QString();
    if (decimal) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok && std::isfinite(number))
            return FormatNumber(number);
    }
    return value.toString();
}

} // namespace

ReportDocument::ReportDocument(const ReportProject& project, const QString& reportName, QAbstractItemModel* rows)
    : m_report(project.Report(reportName)),
      m_unit(project.Unit()),
      m_fontFamily(project.FontFamily()),
      m_fontSize(project.FontSize())
{
    // Fails here, before any painting, when an earlier SetComponentText call named a component or
    // page the project lacks.
    project.CheckTexts();

    const std::optional<ReportRegion>& region = m_report.page.region;
    if (region && rows) {
        // A query model hands out its rows in batches: the report needs all of them.
        while (rows->canFetchMore(QModelIndex()))
            rows->fetchMore(QModelIndex());
        const int columnCount = rows->columnCount();
        // Each column's zero-based source must exist in the model; a source of -1 (the row-number
        // column) always passes this test.
        for (const ReportColumn& column : region->columns) {
            if (column.source >= columnCount)
                throw ReportError(QStringLiteral("报表“%1”的数据区域要第 %2 列，而数据只有 %3 列，无法打印。")
                                      .arg(reportName)
                                      .arg(column.source + 1)
                                      .arg(columnCount),
                                  project.FileName());
        }
        const int rowCount = rows->rowCount();
        m_rows.reserve(rowCount);
        for (int r = 0; r < rowCount; ++r) {
            QStringList cells;
            for (const ReportColumn& column : region->columns) {
                // The row-number column prints the one-based position in the model, e.g. "1" for
                // row 0.
                if (column.source < 0)
                    cells.append(QString::number(r + 1));
                else
                    cells.append(CellText(rows->index(r, column.source).data(Qt::DisplayRole), column.decimal));
            }
            m_rows.append(cells);
        }
    }

    // Without a region the report is a single page of fixed items; header and footer are false, so
    // PaintPage draws no table parts.
    if (!region) {
        m_pages.append(PageSlice{0, 0, false, false});
        return;
    }
    // Rows fill the region page by page below the column header; the footer follows the
    // last row, on a page of its own when it does not fit below it.
    const double top = region->box.top();
    const double bottom = region->box.bottom();
    int next = 0;
    const int total = int(m_rows.size());
    // do/while, so an empty model still yields one page with the column header. Each page takes
    // rows while the next one fits above the region's bottom, but always at least one, so a row
    // taller than the region cannot loop forever. Example: top 50, bottom 250, header 10, row 20:
    // y starts at 60 and nine rows fit (60 + 9 × 20 = 240), so twenty rows give pages of 9, 9 and
    // 2.
    do {
        PageSlice slice;
        slice.firstRow = next;
        double y = top + region->headerHeight;
        while (next < total && (y + region->rowHeight <= bottom + kEpsilon || slice.rowCount == 0)) {
            y += region->rowHeight;
            ++slice.rowCount;
            ++next;
        }
        // The footer goes on the last row page only when footerHeight fits below the last row;
        // otherwise a page with no rows and no header is added, and on it the footer starts at the
        // region's top.
        if (next == total && y + region->footerHeight <= bottom + kEpsilon)
            slice.footer = true;
        m_pages.append(slice);
    } while (next < total);
    if (!m_pages.last().footer)
        m_pages.append(PageSlice{total, 0, false, true});
}

QPageLayout ReportDocument::PageLayout() const
{
    // The project unit picks inch or millimetre for both the page size and the layout; ExactMatch
    // keeps the custom size instead of snapping to a nearby standard paper.
    const QPageSize::Unit sizeUnit = m_unit == ReportUnit::Inch ? QPageSize::Inch : QPageSize::Millimeter;
    const QPageLayout::Unit layoutUnit = m_unit == ReportUnit::Inch ? QPageLayout::Inch : QPageLayout::Millimeter;
    const QPageSize size(m_report.page.size, sizeUnit, m_report.page.name, QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), layoutUnit);
}

bool ReportDocument::Paint(QPagedPaintDevice& device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dpi = device.logicalDpiY();
    // Pixels per report unit: at 300 dpi an inch is 300 px and a millimetre 300 / 25.4 ≈ 11.81 px.
    const double scale = m_unit == ReportUnit::Inch ? dpi : dpi / 25.4;
    for (int i = 0; i < m_pages.size(); ++i) {
        // The device starts on its first page, so only later pages need newPage.
        if (i > 0)
            device.newPage();
        PaintPage(painter, scale, i);
    }
    return painter.end();
}

void ReportDocument::WritePdf(const QString& filePath) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed run
    // leaves any existing file as it was.
    QSaveFile file(filePath);
    const QString failure = QStringLiteral("无法写入文件“%1”。").arg(QFileInfo(filePath).fileName());
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(failure, filePath + QStringLiteral(": ") + file.errorString());
    {
        // The writer lives in its own scope so that it is destroyed, finishing its output into the
        // file, before commit.
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Vendrel"));
        writer.setTitle(m_report.name);
        if (!writer.setPageLayout(PageLayout()) || !Paint(writer)) {
            file.cancelWriting();
            throw ReportError(failure, filePath);
        }
    }
    if (!file.commit())
        throw ReportError(failure, filePath + QStringLiteral(": ") + file.errorString());
}

void ReportDocument::PaintPage(QPainter& painter, double scale, int pageIndex) const
{
    // The page's fixed items are painted unshifted on every page, which is how titles and {page}
    // labels repeat.
    for (const ReportItem& item : m_report.page.items)
        PaintItem(painter, scale, item, 0, pageIndex);

    const std::optional<ReportRegion>& region = m_report.page.region;
    if (!region)
        return;
    const PageSlice& slice = m_pages.at(pageIndex);
    const double left = region->box.left();
    double y = region->box.top();

    QFont font(m_fontFamily);
    font.setPointSizeF(region->fontSize > 0 ? region->fontSize : m_fontSize);
    QPen rule(Qt::black);
    // Half a point in device pixels: 0.5 / 72 × 300 ≈ 2.1 px at 300 dpi.
    rule.setWidthF(0.5 / 72.0 * painter.device()->logicalDpiY());

    auto rowCells = [&](const QStringList& cells, double top, double height) {
        double x = left;
        for (int c = 0; c < region->columns.size(); ++c) {
            const ReportColumn& column = region->columns.at(c);
            const QRectF cell = Scaled(QRectF(x, top, column.width, height), scale);
            // About 0.8 mm of inner padding on each side of a cell, in device pixels (≈ 9.4 px at
            // 300 dpi).
            const double pad = 0.8 / 25.4 * painter.device()->logicalDpiX();
            painter.save();
            // Clipping to the cell keeps a text wider than its column out of the next one; save
            // and restore drop the clip again.
            painter.setClipRect(cell);
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), int(ToQt(column.align) | Qt::AlignVCenter), cells.at(c));
            painter.restore();
            x += column.width;
        }
    };
    auto ruleAt = [&](double at) {
        painter.setPen(rule);
        painter.drawLine(QPointF(left * scale, at * scale), QPointF(region->box.right() * scale, at * scale));
        painter.setPen(Qt::black);
    };

    // The header flag is false only on a footer-only page; a header height of zero also suppresses
    // the captions.
    if (slice.header && region->headerHeight > 0) {
        QStringList captions;
        for (const ReportColumn& column : region->columns)
            captions.append(column.caption);
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(Qt::black);
        if (region->grid)
            ruleAt(y);
        rowCells(captions, y, region->headerHeight);
        y += region->headerHeight;
        if (region->grid)
            ruleAt(y);
    }
    painter.setFont(font);
    painter.setPen(Qt::black);
    // y continues from the header's bottom, or from the region's top when no header was drawn.
    for (int r = slice.firstRow; r < slice.firstRow + slice.rowCount; ++r) {
        rowCells(m_rows.at(r), y, region->rowHeight);
        y += region->rowHeight;
        if (region->grid)
            ruleAt(y);
    }
    if (slice.footer) {
        // Footer items are shifted down by y, so their y coordinates count from the bottom of the
        // last row drawn.
        for (const ReportItem& item : region->footer)
            PaintItem(painter, scale, item, y, pageIndex);
    }
}

void ReportDocument::PaintItem(QPainter& painter, double scale, const ReportItem& item, double dy, int pageIndex) const
{
    // A line runs from (x1, y1) to (x2, y2) as the parser stored them in the box corners; its
    // width is in points, converted to pixels.
    if (item.kind == ReportItem::Line) {
        QPen pen(Qt::black);
        pen.setWidthF(item.lineWidth / 72.0 * painter.device()->logicalDpiY());
        painter.setPen(pen);
        const QRectF& b = item.box;
        painter.drawLine(QPointF(b.left() * scale, (b.top() + dy) * scale),
                         QPointF(b.right() * scale, (b.bottom() + dy) * scale));
        painter.setPen(Qt::black);
        return;
    }
    QString text = item.text;
    // Only labels get page numbers substituted; a Text item's value is printed as it stands.
    // {pages} counts every slice, a footer-only page included.
    if (item.kind == ReportItem::Label) {
        text.replace(QStringLiteral("{page}"), QString::number(pageIndex + 1));
        text.replace(QStringLiteral("{pages}"), QString::number(m_pages.size()));
    }
    // An empty text, such as a Text component never given a value, draws nothing and sets no font.
    if (text.isEmpty())
        return;
    QFont font(m_fontFamily);
    font.setPointSizeF(item.fontSize > 0 ? item.fontSize : m_fontSize);
    font.setBold(item.bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF box = Scaled(item.box.translated(0, dy), scale);
    int flags = int(ToQt(item.align));
    // Wrapping texts start at the top of the box and break at words; the others stay on one line,
    // centred vertically.
    flags |= item.wrap ? int(Qt::AlignTop | Qt::TextWordWrap) : int(Qt::AlignVCenter);
    painter.save();
    painter.setClipRect(box);
    painter.drawText(box, flags, text);
    painter.restore();
}
