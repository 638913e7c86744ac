/*
 * Tests the report code end to end. Each test opens a shipped or hand-written report project,
 * fills its text components and lays it out over a generated model of order lines. It then writes
 * a PDF and reads back its text and page size. The fixture keeps one temporary folder for the
 * projects and PDFs it writes. Print calls SetReportText, then builds the ReportDocument, takes
 * its page count and writes the PDF, so texts must be set before the document exists. Other tests
 * check where projects are looked up, that broken or unknown input throws ReportError with Chinese
 * text naming the file, and how a region band splits rows across pages.
 */
#include "core/AppPaths.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportProject.h"
#include "platform/report/ReportText.h"
#include "support/PdfReadBack.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString ShippedProject(const QString& name)
{
    // VENDREL_SOURCE_DIR is pasted as a string literal, so this reads the source tree, not the
    // program folder: "SellOrder" gives ".../resources/rave/SellOrder.rav".
    return QStringLiteral(VENDREL_SOURCE_DIR "/resources/rave/") + name + QStringLiteral(".rav");
}

// The order line query's columns: line number, code, name, style, unit, count, price,
// amount, remark.
std::unique_ptr<QStandardItemModel> OrderLines(int count)
{
    // Nine columns whatever the row count; a layout that reads a column past these throws, as the
    // narrow model test shows.
    auto model = std::make_unique<QStandardItemModel>(count, 9);
    for (int r = 0; r < count; ++r) {
        // The quantity cycles 1 to 4 and the price rises by one per row: row 0 is 1 x 10.5 = 10.5,
        // row 5 is 2 x 15.5 = 31.
        const double qty = 1 + r % 4, price = 10.5 + r;
        // Row 0 gets code "P00001" and name "商品第001号"; the zero-padded names are what the order
        // checks search for, and they stay distinct for each row.
        const QVariant values[9] = {QString::number(r + 1), QStringLiteral("P%1").arg(r + 1, 5, 10, QLatin1Char('0')),
                                    QStringLiteral("商品第%1号").arg(r + 1, 3, 10, QLatin1Char('0')),
                                    QStringLiteral("红色/XL"), QStringLiteral("件"), qty, price, qty * price,
                                    QString()};
        for (int c = 0; c < 9; ++c)
            model->setData(model->index(r, c), values[c]);
    }
    return model;
}

struct ReadBack {
    QString text;  // pages separated by form feeds
    // Page count and page size in points, as ReadPdfInfo reports them.
    int pages = 0;
    double widthPt = 0, heightPt = 0;
};

ReadBack ReadPdf(const QString& path)
{
    const PdfInfo info = ReadPdfInfo(path);
    // The PDF is opened twice, once for its text and once for its page data.
    return {PdfText(path), info.pages, info.widthPt, info.heightPt};
}

using Fields = QList<QPair<QString, QString>>;

class ReportTest : public ::testing::Test {
protected:
    // A failed open is recorded without stopping the test; the QFile closes when it leaves scope,
    // so the content is on disk before the caller opens the path.
    QString WriteProject(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Only builds the path; nothing is created.
    QString PdfPath(const QString& name) const { return m_dir.filePath(name); }

    // Fills the report's texts, lays it out over `lineCount` order lines, writes it as a
    // PDF and reads that back; `pages` gets the laid-out page count.
    ReadBack Print(ReportProject& project, const QString& report, const Fields& fields, int lineCount, int& pages)
    {
        // An unknown component is reported by name but the loop goes on, so the document below is
        // still built.
        for (const auto& [component, text] : fields)
            EXPECT_TRUE(SetReportText(project, report, component, text)) << component.toStdString();
        auto lines = OrderLines(lineCount);
        // The model is owned by `lines`, which lives until after WritePdf.
        const ReportDocument document(project, report, lines.get());
        pages = document.PageCount();
        const QString pdf = PdfPath(report + QStringLiteral(".pdf"));
        document.WritePdf(pdf);
        return ReadPdf(pdf);
    }

    // Removed with everything in it when each test's fixture is destroyed.
    QTemporaryDir m_dir;
};

// What the order printouts fill, per shipped project.
struct ShippedCase {
    const char* project;
    QStringList components;
    // Whether the report's page is expected to carry a region.
    bool region;
};

TEST_F(ReportTest, BuildLaysTheProjectsOutBesideTheProgram)
{
    // The test program is built into the program's folder.
    for (const char* name : {"SellOrder", "BuyOrder", "PosOrder", "TaobaoOrder"}) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/rave/%1.rav").arg(QLatin1String(name));
        EXPECT_TRUE(QFileInfo::exists(beside)) << beside.toStdString();
    }
    // Points the program folder at the temporary folder; ProjectPath need not find a file there,
    // it only joins the path. The empty string below undoes it before the test ends.
    AppPaths::SetProgramDirForTests(m_dir.path());
    EXPECT_EQ(ReportProject::ProjectPath(QStringLiteral("PosOrder")), m_dir.path() + QStringLiteral("/rave/PosOrder.rav"));
    AppPaths::SetProgramDirForTests(QString());
}

TEST_F(ReportTest, ShippedProjectsOfferEveryComponentThePrintoutsFill)
{
    const QStringList orderFields = {"ShopName", "OrderId", "OrderDate", "Warehouse", "Addr", "Discount", "OtherPay",
                                     "Total", "TotalU", "TotalL", "Rem", "Charge", "Operator"};
    const ShippedCase cases[] = {
        {"SellOrder", orderFields + QStringList{"UserName"}, true},
        {"BuyOrder", orderFields + QStringList{"Supplier"}, true},
        {"PosOrder", {"ShopName", "OrderId", "DateTime", "Count", "Total", "Income", "Pay"}, true},
        {"TaobaoOrder",
         {"ShopName", "OrderId", "OrderDate", "UserName", "Tel", "Addr", "Discount", "TotalPrice", "TotalU", "TotalL",
          "Rem", "Rem2", "Rem3"},
         true},
    };
    for (const ShippedCase& c : cases) {
        const QString name = QString::fromLatin1(c.project);
        SCOPED_TRACE(c.project);
        // Each shipped project is expected to hold exactly one report, named after the file.
        ReportProject project = ReportProject::Open(ShippedProject(name));
        EXPECT_EQ(project.ReportNames(), QStringList{name});
        for (const QString& component : c.components) {
            // The text is set through the report name and read back through the page name
            // "<report>.MainPage".
            EXPECT_TRUE(SetReportText(project, name, component, component + QStringLiteral("值"))) << component.toStdString();
            EXPECT_EQ(project.ComponentText(name + QStringLiteral(".MainPage"), component), component + QStringLiteral("值"));
        }
        // Runs once every listed component has been filled.
        EXPECT_NO_THROW(project.CheckTexts());
        EXPECT_EQ(project.Report(name).page.region.has_value(), c.region);
        // Every shipped page's region is expected to be named DataView1Region.
        EXPECT_EQ(project.Report(name).page.region->name, QStringLiteral("DataView1Region"));
    }
}

TEST_F(ReportTest, LongOrderRunsOverPagesWithEveryFieldAndLineInOrder)
{
    ReportProject project = ReportProject::Open(ShippedProject(QStringLiteral("SellOrder")));
    const Fields fields = {
        {"ShopName", "旗舰店一号"}, {"OrderId", "XS2026121400000042"}, {"OrderDate", "2026年12月14日"},
        {"Warehouse", "南区仓库"}, {"UserName", "张三丰"}, {"Addr", "杭州市西湖区文三路100号"},
        {"Discount", "12.5"}, {"OtherPay", "3"}, {"Total", "21234.5"}, {"TotalU", "贰万壹仟贰佰叁拾肆元伍角"},
        {"TotalL", "21234.5"}, {"Rem", "请在周五前发货"}, {"Charge", "李四"}, {"Operator", "王五"}};
    int pages = 0;
    // 200 lines must need more than two pages.
    const ReadBack read = Print(project, QStringLiteral("SellOrder"), fields, 200, pages);
    ASSERT_GT(pages, 2);
    EXPECT_EQ(read.pages, pages);
    // A4 in points: 210 mm / 25.4 x 72 = 595.3 and 297 mm gives 841.9.
    EXPECT_NEAR(read.widthPt, 595.3, 1.0);  // A4
    EXPECT_NEAR(read.heightPt, 841.9, 1.0);

    for (const auto& [component, text] : fields)
        EXPECT_TRUE(read.text.contains(text)) << component.toStdString();
    // Every line, in order, each once.
    qsizetype at = 0;
    for (int r = 1; r <= 200; ++r) {
        const QString name = QStringLiteral("商品第%1号").arg(r, 3, 10, QLatin1Char('0'));
        // Each search starts past the previous line's name, so a line printed out of order is not
        // found.
        const qsizetype found = read.text.indexOf(name, at);
        ASSERT_GE(found, 0) << "line " << r << " missing or out of order";
        // A count of one catches a line printed twice, for example on both sides of a page break.
        EXPECT_EQ(read.text.count(name), 1) << "line " << r;
        at = found + name.size();
    }
    // The totals follow the last line; every page repeats the column header and the
    // page texts.
    EXPECT_GT(read.text.indexOf(QStringLiteral("贰万壹仟贰佰叁拾肆元伍角")), at);
    // SkipEmptyParts drops the empty part after a trailing form feed, so the parts must match the
    // PDF's page count.
    const QStringList pageTexts = read.text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), read.pages);
    for (int p = 0; p < pageTexts.size(); ++p) {
        const QString& page = pageTexts[p];
        EXPECT_TRUE(page.contains(QStringLiteral("XS2026121400000042"))) << "page " << p + 1;
        // Blanks are removed because the footer's spacing in the printout is not fixed; page 2 of
        // 3 must read "第2页/共3页".
        EXPECT_TRUE(WithoutBlanks(page).contains(QStringLiteral("第%1页/共%2页").arg(p + 1).arg(pageTexts.size())))
            << page.right(300).toStdString();
        // Only pages that carry lines must repeat the column header; a page holding only the
        // totals is exempt.
        if (page.contains(QStringLiteral("商品第")))
            EXPECT_TRUE(page.contains(QStringLiteral("商品名称"))) << "page " << p + 1;
    }
    // Decimal columns print as "0.##": line 1 is 1 x 10.5.
    EXPECT_TRUE(read.text.contains(QStringLiteral("10.5"))) << read.text.left(2000).toStdString();
}

TEST_F(ReportTest, ReceiptOfThreeLinesIsOneShortPage)
{
    ReportProject project = ReportProject::Open(ShippedProject(QStringLiteral("PosOrder")));
    // 3 x 0.178 + 1.998 = 2.532 for the region, and the page gets 3.532, which the height check
    // below expects as 3.532 x 72 points.
    const double region = 3 * 0.178 + 1.998;
    project.SetRegionHeight(QStringLiteral("PosOrder.MainPage"), QStringLiteral("DataView1Region"), region);
    project.SetPageHeight(QStringLiteral("PosOrder.MainPage"), region + 1.0);
    const Fields fields = {{"ShopName", "旗舰店一号"}, {"OrderId", "XS2026121400000043"},
                                                   {"DateTime", "2026-12-14   11:20"}, {"Count", "共计3件商品"},
                                                   {"Total", "82.5"}, {"Income", "100"}, {"Pay", "17.5"}};
    int pages = 0;
    const ReadBack read = Print(project, QStringLiteral("PosOrder"), fields, 3, pages);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(read.pages, 1);
    EXPECT_NEAR(read.widthPt, 3.15 * 72, 1.0);      // 80 mm roll
    EXPECT_NEAR(read.heightPt, 3.532 * 72, 1.0);    // the height the till set
    for (const auto& [component, text] : fields)
        EXPECT_TRUE(WithoutBlanks(read.text).contains(WithoutBlanks(text)))
            << component.toStdString() << read.text.toStdString();
    qsizetype at = 0;
    for (int r = 1; r <= 3; ++r) {
        const qsizetype found = read.text.indexOf(QStringLiteral("商品第%1号").arg(r, 3, 10, QLatin1Char('0')), at);
        // `at` is not moved past the name, but the next name is searched from it, so the three
        // lines must still come in order.
        ASSERT_GE(found, at) << r;
        at = found;
    }
    // The closing text must come after the last line.
    EXPECT_GT(read.text.indexOf(QStringLiteral("谢谢光临，请妥善保存好此收银条")), at);
}

TEST_F(ReportTest, MissingOrDamagedProjectsAreClearErrors)
{
    const QByteArray head = "vendrel-report 1\nreport R\npage R.MainPage\n";
    struct Case {
        const char* what;
        QByteArray content;
        const char* expect; // part of the user text
    };
    const Case cases[] = {
        {"empty file", "", "缺少文件头"},
        {"binary", QByteArray("\x00\x01\xff\xfe garbage", 14), "不是 UTF-8"},
        {"other header", "vendrel-report 2\n", "缺少文件头"},
        {"unknown statement", head + "picture x=1\n", "第 4 行"},
        {"open quote", head + "label \"abc x=1 y=1 w=1 h=1\n", "第 4 行"},
        {"missing box", head + "text A x=1 y=1 w=1\n", "缺少属性“h”"},
        {"bad number", head + "text A x=1 y=one w=1 h=1\n", "第 4 行"},
        {"duplicate name", head + "text A x=1 y=1 w=1 h=1\ntext A x=1 y=2 w=1 h=1\n", "重复"},
        {"column outside a region", head + "column 0 \"a\" 10\n", "第 4 行"},
        {"region without end", head + "region D x=1 y=1 w=1 h=1 row=1\ncolumn 0 \"a\" 1\n", "end"},
        {"report without page", "vendrel-report 1\nreport R\n", "没有页面"},
        {"no report", "vendrel-report 1\nunits mm\n", "没有报表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file, whose name the user text must contain.
        const QString path = WriteProject(QStringLiteral("Broken.rav"), c.content);
        try {
            ReportProject::Open(path);
            // Reached only if Open returned instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.UserText().contains(QStringLiteral("Broken.rav"))) << e.UserText().toStdString();
            EXPECT_TRUE(e.UserText().contains(QString::fromUtf8(c.expect))) << e.UserText().toStdString();
        }
    }
    try {
        // Nothing was written to the temporary folder, so this path does not exist; the message
        // names the path relative to the program folder.
        ReportProject::Open(m_dir.filePath(QStringLiteral("rave/SellOrder.rav")));
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.UserText(), QStringLiteral("找不到报表文件“rave/SellOrder.rav”，无法打印。"));
    }
}

TEST_F(ReportTest, UnknownNamesStopTheRunBeforeAnythingIsWritten)
{
    ReportProject project = ReportProject::Open(ShippedProject(QStringLiteral("SellOrder")));
    EXPECT_TRUE(SetReportText(project, QStringLiteral("SellOrder"), QStringLiteral("OrderId"), QStringLiteral("X1")));
    // An unknown component or report makes SetReportText return false.
    EXPECT_FALSE(SetReportText(project, QStringLiteral("SellOrder"), QStringLiteral("NoSuchField"), QStringLiteral("x")));
    EXPECT_FALSE(SetReportText(project, QStringLiteral("Other"), QStringLiteral("OrderId"), QStringLiteral("x")));
    auto lines = OrderLines(3);
    const QString pdf = PdfPath(QStringLiteral("never.pdf"));
    try {
        // The earlier unknown name must still stop the run, with a message naming the component,
        // before any PDF file is created.
        ReportDocument document(project, QStringLiteral("SellOrder"), lines.get());
        document.WritePdf(pdf);
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.UserText(), QStringLiteral("报表文件“rave/SellOrder.rav”中没有组件“NoSuchField”，无法打印。"));
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // A freshly opened project, without the failed name, is used for the remaining error checks.
    const ReportProject clean = ReportProject::Open(ShippedProject(QStringLiteral("SellOrder")));
    EXPECT_THROW(ReportDocument(clean, QStringLiteral("BuyOrder"), lines.get()), ReportError);
    // A copy, so the height edits below leave `clean` untouched.
    ReportProject heights = clean;
    EXPECT_THROW(heights.SetRegionHeight(QStringLiteral("SellOrder.MainPage"), QStringLiteral("Nope"), 2), ReportError);
    EXPECT_THROW(heights.SetPageHeight(QStringLiteral("Nope.MainPage"), 2), ReportError);
    // A zero page height is refused.
    EXPECT_THROW(heights.SetPageHeight(QStringLiteral("SellOrder.MainPage"), 0), ReportError);
    // A line query with fewer columns than the layout reads.
    QStandardItemModel narrow(2, 3);
    EXPECT_THROW(ReportDocument(clean, QStringLiteral("SellOrder"), &narrow), ReportError);
}

TEST_F(ReportTest, EmptyBandStillPrintsHeaderAndFooterOnOnePage)
{
    // A 100 x 60 mm page whose 40 mm band has a 6 mm header, 5 mm rows and a 10 mm footer.
    const QString path = WriteProject(QStringLiteral("Small.rav"), R"(vendrel-report 1
units mm
paper 100 60
report Small
page Small.MainPage
text Title x=5 y=2 w=90 h=8 value="小票标题"
region Lines x=5 y=12 w=90 h=40 row=5 header=6 footer=10
  column # "序号" 20
  column 0 "名称" 70
  footer
  label "合计行" x=5 y=1 w=40 h=6
end
)");
    const ReportProject project = ReportProject::Open(path);
    // Zero rows and a null model must both give one page with the title and the footer.
    QStandardItemModel none(0, 1);
    const ReportDocument empty(project, QStringLiteral("Small"), &none);
    EXPECT_EQ(empty.PageCount(), 1);
    const ReportDocument noModel(project, QStringLiteral("Small"), nullptr);
    EXPECT_EQ(noModel.PageCount(), 1);
    noModel.WritePdf(PdfPath(QStringLiteral("small.pdf")));
    const ReadBack read = ReadPdf(PdfPath(QStringLiteral("small.pdf")));
    EXPECT_TRUE(read.text.contains(QStringLiteral("小票标题")));
    EXPECT_TRUE(read.text.contains(QStringLiteral("合计行")));
    // Four rows and the footer fit the 40 mm band (6 + 4 x 5 + 10); with five rows the
    // 10 mm footer no longer fits below them and moves to a page of its own.
    QStandardItemModel four(4, 1);
    EXPECT_EQ(ReportDocument(project, QStringLiteral("Small"), &four).PageCount(), 1);
    QStandardItemModel five(5, 1);
    EXPECT_EQ(ReportDocument(project, QStringLiteral("Small"), &five).PageCount(), 2);
    QStandardItemModel more(7, 1);
    // These counts fit at most six rows a page with the header on each (6 + 6 x 5 = 36): seven
    // rows split 6 + 1 with the footer after the last row.
    EXPECT_EQ(ReportDocument(project, QStringLiteral("Small"), &more).PageCount(), 2);
    QStandardItemModel many(14, 1);
    // Fourteen rows split 6 + 6 + 2, with the footer on the third page.
    EXPECT_EQ(ReportDocument(project, QStringLiteral("Small"), &many).PageCount(), 3);
}

} // namespace
