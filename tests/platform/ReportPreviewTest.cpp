/*
 * Drives the report preview window and direct printing for the SellOrder report with file dialogs
 * and modal windows replaced by scripted stubs. MessageRecorder captures the messages the code
 * shows to the user. The tests cover page counts in the modal preview, saving to PDF with proposed
 * names and folders, the print setup window, and errors from broken reports or a missing default
 * printer.
 */
#include "core/ui/kit/FileDialogs.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportProject.h"
#include "platform/report/ui/ReportOutput.h"
#include "support/MessageRecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

ReportProject SellOrderProject()
{
    // The path is built from the source folder at compile time, so the tests read the real report
    // project.
    return ReportProject::Open(QStringLiteral(VENDREL_SOURCE_DIR "/resources/rave/SellOrder.rav"));
}

class ReportPreviewTest : public ::testing::Test {
protected:
    // Resets both file-dialog stubs so one test's chooser never answers another test's dialog.
    void TearDown() override
    {
        FileDialogs::SetChooser({});
        FileDialogs::SetSaveChooser({});
    }
    MessageRecorder m_messages;
    QTemporaryDir m_dir;
};

TEST_F(ReportPreviewTest, PreviewIsModalMaximisedAndShowsEveryPage)
{
    ReportProject project = SellOrderProject();
    // Eighty rows fill more than one page, which the test checks before comparing counts.
    QStandardItemModel lines(80, 9);
    for (int r = 0; r < 80; ++r)
        lines.setData(lines.index(r, 2), QStringLiteral("商品%1").arg(r));

    ModalScript script;
    int pages = -1;
    bool maximised = false, modal = false;
    QString title, status;
    // ModalScript hands the next modal dialog to this callback and uses its return value as the
    // dialog result, so the test reads the window's state without user input.
    script.Then([&](QDialog* dialog) {
        title = dialog->windowTitle();
        maximised = dialog->windowState().testFlag(Qt::WindowMaximized);
        modal = dialog->isModal();
        auto* preview = static_cast<TReportPreviewFrm*>(dialog);
        pages = preview->PreviewWidget()->pageCount();
        status = preview->StatusText();
        return int(QDialog::Rejected);
    });
    ReportOutput::Preview(nullptr, project, QStringLiteral("SellOrder"), &lines);
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(title, QStringLiteral("报表预览"));
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(modal);
    // A separately built document gives the page count the preview should show.
    const int expected = ReportDocument(project, QStringLiteral("SellOrder"), &lines).PageCount();
    EXPECT_GT(expected, 1);
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(status, QStringLiteral("共 %1 页").arg(expected));
}

TEST_F(ReportPreviewTest, SavesAsPdfAndOpensThePrintSetup)
{
    const ReportProject project = SellOrderProject();
    QStandardItemModel lines(3, 9);
    const ReportDocument document(project, QStringLiteral("SellOrder"), &lines);
    TReportPreviewFrm preview(document);

    const QString target = m_dir.filePath(QStringLiteral("订单"));
    // The chooser returns a name without extension, and the save must add ".pdf".
    FileDialogs::SetChooser([&](FileDialogs::Kind kind, const QString&, const QString& filter) {
        EXPECT_EQ(kind, FileDialogs::Kind::SaveFile);
        EXPECT_TRUE(filter.contains(QStringLiteral("*.pdf")));
        return target;
    });
    preview.SaveClicked();
    EXPECT_TRUE(QFileInfo(target + QStringLiteral(".pdf")).size() > 0);
    // The message says where the file went.
    ASSERT_EQ(m_messages.Entries().size(), 1);
    // The message gives the saved path with native separators.
    EXPECT_TRUE(m_messages.Last().contains(QDir::toNativeSeparators(target + QStringLiteral(".pdf"))));
    m_messages.Clear();

    // Cancelling the chooser writes nothing; a folder that cannot be written is an error.
    FileDialogs::SetChooser([](FileDialogs::Kind, const QString&, const QString&) { return QString(); });
    preview.SaveClicked();
    FileDialogs::SetChooser([](FileDialogs::Kind, const QString&, const QString&) {
        return QStringLiteral("/proc/no-such-folder/订单.pdf");
    });
    // Cancelling added no message, so the single entry is the write error for the folder under
    // /proc.
    preview.SaveClicked();
    ASSERT_EQ(m_messages.Entries().size(), 1);
    EXPECT_EQ(m_messages.Last(), QStringLiteral("无法写入文件“订单.pdf”。"));

    // The print button opens the setup window "输出设置"; cancelling it prints nothing.
    ModalScript script;
    QString setupTitle;
    script.Then([&](QDialog* dialog) {
        setupTitle = dialog->windowTitle();
        return int(QDialog::Rejected);
    });
    preview.PrintClicked();
    EXPECT_EQ(setupTitle, QStringLiteral("输出设置"));
    // Cancelling the print setup adds no message beyond the earlier write error.
    EXPECT_EQ(m_messages.Entries().size(), 1);
}

TEST_F(ReportPreviewTest, SaveProposesTheReportAndOrderNumberAndSaysWhereTheFileWent)
{
    const ReportProject project = SellOrderProject();
    QStandardItemModel lines(2, 9);
    const ReportDocument document(project, QStringLiteral("SellOrder"), &lines);
    const QString name = QStringLiteral("SellOrder-XS26031400000007");
    // The third argument is the proposed file name, here a report name plus order number.
    TReportPreviewFrm preview(document, nullptr, name);

    // The chooser opens on the proposed name in an existing folder; the user keeps the
    // name and picks another folder.
    QString proposed;
    // The save chooser gets a caption, something unused here, and the proposed path; returning the
    // same file name in m_dir mimics picking another folder.
    FileDialogs::SetSaveChooser([&](const QString& caption, const QString&, const QString& p) {
        EXPECT_EQ(caption, QStringLiteral("另存为PDF"));
        proposed = p;
        return m_dir.filePath(QFileInfo(p).fileName());
    });
    preview.SaveClicked();
    EXPECT_EQ(QFileInfo(proposed).fileName(), name + QStringLiteral(".pdf"));
    EXPECT_TRUE(QFileInfo(proposed).absoluteDir().exists());
    const QString saved = QDir::toNativeSeparators(m_dir.filePath(name + QStringLiteral(".pdf")));
    EXPECT_GT(QFileInfo(saved).size(), 0);
    EXPECT_EQ(m_messages.Texts(), QStringList{QStringLiteral("PDF文件已保存到:\n") + saved});
    EXPECT_TRUE(preview.StatusText().contains(saved));

    // The next report is proposed in the folder saved to; a name with characters no file
    // name may hold has them replaced; cancelling writes and says nothing.
    m_messages.Clear();
    // Slash and colon are not allowed in file names, so "SellOrder-a/b:c" should be proposed as
    // "SellOrder-a_b_c.pdf".
    TReportPreviewFrm other(document, nullptr, QStringLiteral("SellOrder-a/b:c"));
    FileDialogs::SetSaveChooser([&](const QString&, const QString&, const QString& p) {
        proposed = p;
        return QString();
    });
    other.SaveClicked();
    // The folder proposed is the one the first preview saved to, not a default.
    EXPECT_EQ(proposed, QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("SellOrder-a_b_c.pdf"))));
    EXPECT_TRUE(m_messages.Entries().isEmpty());
}

TEST_F(ReportPreviewTest, BadRunsOpenNoWindowAndPrintNothing)
{
    ReportProject project = SellOrderProject();
    // Setting component text under the name "Missing" makes building the report fail, so both
    // output paths must throw ReportError before any window opens.
    project.SetComponentText(QStringLiteral("SellOrder.MainPage"), QStringLiteral("Missing"), QStringLiteral("x"));
    QStandardItemModel lines(3, 9);
    ModalScript script;
    EXPECT_THROW(ReportOutput::Preview(nullptr, project, QStringLiteral("SellOrder"), &lines), ReportError);
    EXPECT_THROW(ReportOutput::PrintDirect(project, QStringLiteral("SellOrder"), &lines), ReportError);
    EXPECT_TRUE(script.Shown().isEmpty());

    // Without a default printer the receipt is an error, never a silent success.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    try {
        // With no default printer, a valid report must throw with a message naming the report, not
        // return quietly.
        ReportOutput::PrintDirect(SellOrderProject(), QStringLiteral("SellOrder"), &lines);
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.UserText(), QStringLiteral("没有设置默认打印机，“SellOrder”未能打印。"));
    }
}

} // namespace
