#pragma once
#include "platform/report/ReportText.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

// A report project: the printed layouts of one kind of document, read from a small text
// file of our own (rave/<name>.rav beside the program). A project holds reports; each
// report has one page "<report>.MainPage" with placed texts, fixed texts, lines and at
// most one region whose rows come from a Qt model (the window's line query). Lengths are
// in the project's unit (millimetres or inches), font sizes in points.
//
// File format, one statement a line, words separated by blanks, texts in double quotes
// (\" and \\ inside), '#' starts a comment line:
//
//   vendrel-report 1                 first statement: the format and its version
//   units mm | inch                  unit of every length below (default mm)
//   paper A4 | paper <width> <height>  page size of every page (an 80 mm roll: paper 80 200)
//   font "<family>" <size>           default font of the texts
//   report <Name>                    starts a report
//   page <Name> [width=..] [height=..]  its page (the paper unless given)
//   text <Name> x= y= w= h= [size=] [bold] [align=left|center|right] [wrap] [value="..."]
//                                    a named text component; SetReportText fills it
//   label "<text>" x= y= w= h= [size=] [bold] [align=] [wrap]
//                                    a fixed text; {page} and {pages} become page numbers
//   line x1= y1= x2= y2= [width=<points>]
//   region <Name> x= y= w= h= row= [header=] [footer=] [size=] [grid]
//                                    the data region: a header of column captions, one
//                                    line a model row, then its footer after the last row
//   column <model column | #> "<caption>" <width> [align=] [format=0.##]
//                                    a column of the region (# is the running line number)
//   footer                           what follows, up to `end`, is the region's footer
//                                    (its y values count from the footer's top)
//   end                              closes the region
//
// Rows that do not fit run onto further pages, which repeat the page's texts and the
// region's column header; the footer follows the last row.

enum class ReportUnit { Millimetre, Inch };
enum class ReportAlign { Left, Center, Right };

// A placed text (named component or fixed text) or a line.
struct ReportItem {
    enum Kind { Text, Label, Line };
    Kind kind = Text;
    QString name;              // Text only: the component's name
    QString text;              // the component's current text, or the fixed text
    QRectF box;                // Text, Label: the box; Line: from box.topLeft() to box.bottomRight()
    double fontSize = 0;       // points; 0: the project's default
    bool bold = false;
    bool wrap = false;
    ReportAlign align = ReportAlign::Left;
    double lineWidth = 0.5;    // Line: points
};

// A column of a region. `source` is the model column, -1 for the running line number.
struct ReportColumn {
    int source = 0;
    QString caption;
    double width = 0;
    ReportAlign align = ReportAlign::Left;
    bool decimal = false;      // numbers shown with at most two decimals ("0.##")
};

struct ReportRegion {
    QString name;
    QRectF box;
    double headerHeight = 0;
    double rowHeight = 0;
    double footerHeight = 0;
    double fontSize = 0;       // 0: the project's default
    bool grid = false;         // rule lines around the header and under every row
    QList<ReportColumn> columns;
    QList<ReportItem> footer;  // y counted from the footer's top
};

struct ReportPage {
    QString name;
    QSizeF size;
    QList<ReportItem> items;
    std::optional<ReportRegion> region;
};

struct ReportDefinition {
    QString name;
    ReportPage page;
};

class ReportProject : public ReportTextTarget {
public:
    // The file of project `projectName` beside the program: <program>/rave/<name>.rav.
    static QString ProjectPath(const QString& projectName);
    // Opens the project file. Throws ReportError when it is missing, unreadable or damaged.
    static ReportProject Open(const QString& filePath);
    // Reads a project from its text; `fileName` names it in errors. Throws ReportError.
    static ReportProject Parse(const QByteArray& content, const QString& fileName);

    const QString& FileName() const { return m_fileName; }
    ReportUnit Unit() const { return m_unit; }
    const QString& FontFamily() const { return m_fontFamily; }
    double FontSize() const { return m_fontSize; }
    QStringList ReportNames() const;

    // The report of that name. Throws ReportError when the project has none.
    const ReportDefinition& Report(const QString& reportName) const;

    // Sets a component's text (a page text or a region footer text). False when the page
    // or component does not exist; the miss is remembered, and running the report then
    // fails with an error that names it (see CheckTexts), so nothing half-filled prints.
    bool SetComponentText(const QString& pageName, const QString& componentName, const QString& text) override;
    // The current text of a component; throws ReportError when there is none.
    QString ComponentText(const QString& pageName, const QString& componentName) const;
    // Throws ReportError naming the first page or component a SetComponentText call missed.
    void CheckTexts() const;

    // Heights in the project's unit (the till's receipt sets both before a run).
    // Throw ReportError when the page or region does not exist, or the height is not > 0.
    void SetRegionHeight(const QString& pageName, const QString& regionName, double height);
    void SetPageHeight(const QString& pageName, double height);

private:
    ReportPage* FindPage(const QString& pageName);
    const ReportPage* FindPage(const QString& pageName) const;

    QString m_fileName;
    ReportUnit m_unit = ReportUnit::Millimetre;
    QString m_fontFamily;
    double m_fontSize = 10;
    QList<ReportDefinition> m_reports;
    QStringList m_missed; // "page / component" of failed SetComponentText calls
};

// The font the reports print with unless a project names another; it covers Chinese
// (Debian package fonts-wqy-microhei).
inline constexpr char kReportDefaultFont[] = "WenQuanYi Micro Hei";
