#pragma once
#include <QString>

// What the printouts need of a report project before a run: setting the text of a named
// component on a named page. The report layer's project class implements it; the order
// and receipt printouts only go through SetReportText.
class ReportTextTarget {
public:
    virtual ~ReportTextTarget() = default;
    // Sets the text of component `componentName` on page `pageName`; false when the
    // project has no such page or no such component on it.
    virtual bool SetComponentText(const QString& pageName, const QString& componentName, const QString& text) = 0;
};

// Fills component `componentName` on the main page of report `reportName` (the page
// named reportName + ".MainPage") with `text`. False when the project lacks the page or
// the component.
inline bool SetReportText(ReportTextTarget& project, const QString& reportName, const QString& componentName,
                          const QString& text)
{
    return project.SetComponentText(reportName + QStringLiteral(".MainPage"), componentName, text);
}
