/*
 * Helpers that check report output by reading PDFs back with poppler's pdftotext and pdfinfo, copy
 * a shipped report file into a program folder, and build a ModalScript step that saves the report
 * preview to a chosen PDF. Each tool run either returns its standard output or records a test
 * failure and returns an empty string, so callers only compare texts.
 */
#include "support/PdfReadBack.h"

#include "core/ui/kit/FileDialogs.h"
#include "platform/report/ui/ReportOutput.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Output of a poppler tool run on `pdf`; empty (and the test failed) when it did not work.
QString Run(const QString& tool, const QStringList& args)
{
    QProcess process;
    process.start(tool, args);
    // Waits up to two minutes; a hung tool is killed and reaped before returning empty.
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << tool.toStdString() << " did not finish: " << process.errorString().toStdString();
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash or a nonzero exit counts as failure, and the tool's error output is reported.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString PdfText(const QString& pdf)
{
    // -layout keeps the page's column positions, and "-" sends the text to standard output.
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

QString WithoutBlanks(QString text)
{
    // Only spaces and tabs go, so line breaks stay: "A  B\nC" becomes "AB\nC".
    text.remove(QRegularExpression(QStringLiteral("[ \\t]")));
    return text;
}

QString PdfTextWithoutBlanks(const QString& pdf)
{
    return WithoutBlanks(PdfText(pdf));
}

QString PdfTextWithoutSpace(const QString& pdf)
{
    QString text = PdfText(pdf);
    // \s also removes line breaks, leaving one unbroken run of text.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

PdfInfo ReadPdfInfo(const QString& pdf)
{
    PdfInfo out;
    const QString meta = Run(QStringLiteral("pdfinfo"), {pdf});
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(meta);
    // Without a "Pages:" line the count is 0.
    out.pages = pages.captured(1).toInt();
    // A line such as "Page size: 595.276 x 841.89 pts" gives widthPt 595.276 and heightPt 841.89;
    // without a match both stay 0 and the expectation fails.
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(meta);
    EXPECT_TRUE(size.hasMatch()) << meta.toStdString();
    out.widthPt = size.captured(1).toDouble();
    out.heightPt = size.captured(2).toDouble();
    return out;
}

bool InstallShippedReport(const QString& programDir, const QString& name)
{
    const QString folder = programDir + QStringLiteral("/rave");
    const QString target = folder + QStringLiteral("/") + name + QStringLiteral(".rav");
    const QString shipped = QStringLiteral(VENDREL_SOURCE_DIR "/resources/rave/") + name + QStringLiteral(".rav");
    EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(target);
    const bool copied = QFile::copy(shipped, target);
    EXPECT_TRUE(copied) << shipped.toStdString() << " -> " << target.toStdString();
    return copied;
}

ModalScript::Step SavePreviewTo(const QString& pdf, QString* proposed)
{
    return [pdf, proposed](QDialog* d) {
        auto* preview = qobject_cast<TReportPreviewFrm*>(d);
        EXPECT_NE(preview, nullptr);
        if (preview) {
            // The save chooser is replaced only around SaveClicked; it records the proposed path
            // and always answers with `pdf`.
            FileDialogs::SetSaveChooser([pdf, proposed](const QString&, const QString&, const QString& p) {
                if (proposed)
                    *proposed = p;
                return pdf;
            });
            preview->SaveClicked();
            FileDialogs::SetSaveChooser({});
        }
        // Accepted is returned even when the dialog was not a preview.
        return int(QDialog::Accepted);
    };
}

QString SavedPdfMessage(const QString& pdf)
{
    // Built from the absolute path with native separators, as the saved-file message shows it.
    return QStringLiteral("PDF文件已保存到:\n") + QDir::toNativeSeparators(QFileInfo(pdf).absoluteFilePath());
}
