/*
 * Puts a laid-out report on screen, on paper or into a PDF. Preview and PrintDirect each build a
 * ReportDocument first, so layout errors surface as ReportError before any window or print job.
 * Both printing paths end in Print, which paints the document onto a QPrinter prepared by
 * SetUpPrinter. The preview window holds only a reference to the document, which must outlive it,
 * and paints the document onto its own printer whenever the preview widget asks. Its toolbar
 * prints through a fresh printer chosen in the print dialog or writes a PDF, and shows failures in
 * the status line and a message box.
 */
#include "platform/report/ui/ReportOutput.h"

#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportError.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void SetUpPrinter(QPrinter& printer, const ReportDocument& document)
{
    // Full page puts the origin at the paper's corner instead of the printable area's, so the
    // document's positions count from the paper edge.
    printer.setFullPage(true);
    printer.setPageLayout(document.PageLayout());
    printer.setDocName(document.ReportName());
    printer.setCreator(QStringLiteral("Vendrel"));
}

} // namespace

namespace ReportOutput {

void Preview(QWidget* parent, const ReportProject& project, const QString& reportName, QAbstractItemModel* rows,
             const QString& fileName)
{
    // The document lives in this frame for the whole modal run, which the window's reference to it
    // relies on.
    const ReportDocument document(project, reportName, rows);
    TReportPreviewFrm preview(document, parent, fileName);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    RunModal(&preview);
}

void PrintDirect(const ReportProject& project, const QString& reportName, QAbstractItemModel* rows)
{
    const ReportDocument document(project, reportName, rows);
    // A null info means no default printer is configured, and this is checked before any job is
    // started.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw ReportError(QStringLiteral("没有设置默认打印机，“%1”未能打印。").arg(reportName));
    QPrinter printer(info, QPrinter::HighResolution);
    SetUpPrinter(printer, document);
    // With no parent widget, the progress window has no owner.
    Print(nullptr, document, printer);
}

void Print(QWidget* parent, const ReportDocument& document, QPrinter& printer)
{
    QProgressDialog status(parent);
    status.setWindowTitle(QStringLiteral("报表状态"));
    status.setLabelText(QStringLiteral("正在打印“%1”，共 %2 页……").arg(document.ReportName()).arg(document.PageCount()));
    status.setCancelButton(nullptr);
    // A range of 0..0 turns the bar into a busy indicator, since painting reports no progress.
    // With no cancel button and no minimum duration it shows at once and cannot be stopped.
    status.setRange(0, 0);
    status.setMinimumDuration(0);
    status.show();
    // Paint blocks until every page is drawn. Both its result and the printer's error state are
    // checked, since either one can signal a refused job.
    const bool printed = document.Paint(printer);
    status.close();
    if (!printed || printer.printerState() == QPrinter::Error)
        throw ReportError(QStringLiteral("打印机“%1”无法打印“%2”。").arg(printer.printerName(), document.ReportName()));
}

} // namespace ReportOutput

TReportPreviewFrm::TReportPreviewFrm(const ReportDocument& document, QWidget* parent, const QString& fileName)
    : FrmBase(QStringLiteral("ReportPreviewFrm"), QStringLiteral("报表预览"), parent)
    , m_document(document)
    , m_fileName(fileName.isEmpty() ? document.ReportName() : fileName)
    , m_printer(new QPrinter(QPrinter::HighResolution))
{
    setModal(true);
    // The preview's printer gets the document's page layout, so pages are previewed at the size
    // they print.
    SetUpPrinter(*m_printer, m_document);

    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    // The widget asks for this each time it renders, first at updatePreview below, and the
    // document repaints its pages onto the printer it is handed.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { m_document.Paint(*printer); });

    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("打印"), this, [this] { Guard([this] { PrintClicked(); }); });
    bar->addAction(QStringLiteral("另存为PDF"), this, [this] { Guard([this] { SaveClicked(); }); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("放大"), m_preview, &QPrintPreviewWidget::zoomIn);
    bar->addAction(QStringLiteral("缩小"), m_preview, &QPrintPreviewWidget::zoomOut);
    bar->addAction(QStringLiteral("100%"), this, [this] {
        m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_preview->setZoomFactor(1.0);
    });
    bar->addAction(QStringLiteral("适合宽度"), m_preview, &QPrintPreviewWidget::fitToWidth);
    bar->addAction(QStringLiteral("整页"), m_preview, &QPrintPreviewWidget::fitInView);
    bar->addSeparator();
    bar->addAction(QStringLiteral("上一页"), this, [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    bar->addAction(QStringLiteral("下一页"), this, [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("关闭"), this, &QDialog::reject);
    // Tab reaches every tool (a frame shows which); Space or Enter runs it.
    for (QToolButton* tool : bar->findChildren<QToolButton*>()) {
        tool->setFocusPolicy(Qt::TabFocus);
        new KeyboardReach::FocusFrame(tool, tool);
        KeyboardReach::RunOnKey(tool, [tool] { tool->click(); });
    }

    m_status = new QLabel(QStringLiteral("共 %1 页").arg(m_document.PageCount()), this);
    m_status->setObjectName(QStringLiteral("Status"));

    QVBoxLayout* layout = Outer();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_status);

    // Starts at true size; updatePreview then raises the first paintRequested.
    m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_preview->setZoomFactor(1.0);
    m_preview->updatePreview();
}

// m_preview is a child of this window, so without this the base class would destroy it only after
// m_printer was already deleted.
TReportPreviewFrm::~TReportPreviewFrm()
{
    delete m_preview; // before the printer it paints on
    m_preview = nullptr;
    delete m_printer;
}

QString TReportPreviewFrm::StatusText() const
{
    return m_status->text();
}

void TReportPreviewFrm::PrintClicked()
{
    // A fresh printer rather than m_printer, so settings chosen in the dialog never touch the
    // preview; it starts from the document's layout.
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, m_document);
    QPrintDialog setup(&printer, this);
    setup.setWindowTitle(QStringLiteral("输出设置"));
    // Cancelling the dialog prints nothing and leaves the status line as it was.
    if (RunModal(&setup) != QDialog::Accepted)
        return;
    try {
        ReportOutput::Print(this, m_document, printer);
        m_status->setText(QStringLiteral("已送往打印机“%1”。").arg(printer.printerName()));
    } catch (const ReportError& e) {
        m_status->setText(e.UserText());
        Msg().Error(this, e.UserText());
    }
}

QString TReportPreviewFrm::ProposedPdfPath() const
{
    return FileDialogs::ProposedSavePath(QStringLiteral("pdf"), m_fileName, QStringLiteral("report"));
}

void TReportPreviewFrm::SaveClicked()
{
    QString path = FileDialogs::SaveFile(this, QStringLiteral("另存为PDF"), QStringLiteral("PDF 文件 (*.pdf)"),
                                         QDir::toNativeSeparators(ProposedPdfPath()));
    if (path.isEmpty())
        return;
    // Adds the suffix when the name lacks it: "order 12" becomes "order 12.pdf", while "A.PDF" is
    // kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    try {
        m_document.WritePdf(path);
    } catch (const ReportError& e) {
        m_status->setText(e.UserText());
        Msg().Error(this, e.UserText());
        return;
    }
    const QString saved = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Only a successful save remembers the folder, so the next proposal starts there.
    FileDialogs::RememberSaveFolder(QStringLiteral("pdf"), path);
    m_status->setText(QStringLiteral("已保存为 %1").arg(saved));
    Msg().Information(this, QStringLiteral("PDF文件已保存到:\n%1").arg(saved), QStringLiteral("另存为PDF"));
}
