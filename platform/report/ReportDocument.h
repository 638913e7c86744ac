#pragma once
#include "platform/report/ReportProject.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QPagedPaintDevice;
class QPainter;

// One run of a report: the report's layout with the texts set so far, the rows of the
// model read once, and the pages laid out. Making it does every check (unknown report, a
// text SetReportText could not place); painting can then no longer fail half-way, so a
// bad project never prints part of a page.
class ReportDocument {
public:
    // `rows` may be null (no lines); a model that fetches lazily is read to its end.
    // Throws ReportError.
    ReportDocument(const ReportProject& project, const QString& reportName, QAbstractItemModel* rows);

    const QString& ReportName() const { return m_report.name; }
    int PageCount() const { return int(m_pages.size()); }
    // The page size with no margins; set it on the device before painting.
    QPageLayout PageLayout() const;

    // Paints every page onto `device`, whose page layout must be PageLayout() (a printer
    // in full-page mode, a PDF writer). False when no painter could be begun on it.
    bool Paint(QPagedPaintDevice& device) const;
    // Writes the report to a PDF file (replaced whole, never left half-written).
    // Throws ReportError when the file cannot be written.
    void WritePdf(const QString& filePath) const;

private:
    // What one page shows of the region: rows first..first+count-1 below the header, and
    // the footer when it falls on this page.
    struct PageSlice {
        int firstRow = 0;
        int rowCount = 0;
        bool header = true;
        bool footer = false;
    };

    void PaintPage(QPainter& painter, double scale, int pageIndex) const;
    void PaintItem(QPainter& painter, double scale, const ReportItem& item, double dy, int pageIndex) const;

    ReportDefinition m_report;
    ReportUnit m_unit;
    QString m_fontFamily;
    double m_fontSize;
    QList<QStringList> m_rows;  // the region's cells, column by column of the region
    QList<PageSlice> m_pages;
};
