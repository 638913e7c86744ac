#pragma once
#include "core/ui/kit/FrmBase.h"
#include <QString>

class QAbstractItemModel;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class ReportDocument;
class ReportProject;

// Output of reports on screen and on paper. A run lays the report out first
// (ReportDocument), so a missing report or component is reported before any window opens
// or any page goes to the printer.
namespace ReportOutput {
// Shows the report in the modal, maximised preview ("报表预览"), from which it can be
// printed (setup "输出设置", progress "报表状态") and saved as PDF. `fileName` is the
// name the PDF is proposed under (the report and the order number; the report's name
// when empty). Throws ReportError.
void Preview(QWidget* parent, const ReportProject& project, const QString& reportName, QAbstractItemModel* rows,
             const QString& fileName = QString());
// Prints the report on the default printer without a preview (the till's receipt).
// Throws ReportError when the report cannot be laid out, there is no default printer or
// the printer refuses the job.
void PrintDirect(const ReportProject& project, const QString& reportName, QAbstractItemModel* rows);
// Sends a laid-out report to a printer set up by the caller, with the "报表状态" progress
// window. Throws ReportError when the printer refuses the job.
void Print(QWidget* parent, const ReportDocument& document, QPrinter& printer);
}

// The preview window of one laid-out report.
class TReportPreviewFrm : public FrmBase {
    Q_OBJECT
public:
    // `fileName`: the PDF's proposed name without folder and suffix (the report's name
    // when empty).
    explicit TReportPreviewFrm(const ReportDocument& document, QWidget* parent = nullptr,
                               const QString& fileName = QString());
    ~TReportPreviewFrm() override;

    QPrintPreviewWidget* PreviewWidget() const { return m_preview; }
    QString StatusText() const;

    // Toolbar handlers (public so tests can run them).
    void PrintClicked();     // print dialog "输出设置", then the printer
    // Save as PDF through the file chooser, which proposes the file name in the folder
    // saved to last (else the documents folder); the message says where it was saved.
    void SaveClicked();
    QString ProposedPdfPath() const;

private:
    const ReportDocument& m_document;
    QString m_fileName;
    QPrinter* m_printer = nullptr;         // the preview's own printer (never printed on)
    QPrintPreviewWidget* m_preview = nullptr;
    QLabel* m_status = nullptr;
};
