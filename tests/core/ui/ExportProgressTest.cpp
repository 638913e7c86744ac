// An export that lasts shows its progress, can be cancelled, leaves no half file under the
// user's name, keeps the windows painted and holds no lock while it runs.
#include "core/PagedSql.h"
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/ListFrm.h"
#include "core/ui/kit/ProgressDlg.h"
#include "support/LockHolder.h"
#include "support/SeenInput.h"
#include "support/WhileProgress.h"
#include "support/WindowTest.h"
#include "support/WorkbookReadBack.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// A list of `Items` rows with a totals row, paged or read whole; its page statement can be
// made to fail after the first page.
class RowsListFrm : public ListFrm {
public:
    explicit RowsListFrm(bool paged) : ListFrm(QStringLiteral("RowsListFrm"), QStringLiteral("行")), m_paged(paged)
    {
        AddToolPicture(QStringLiteral("Image1"), QStringLiteral("export"), QStringLiteral("导出到Excel"),
                       [this] { ExportClick(); });
        ArrangeList();
        resize(500, 400);
    }
    bool FailAfterFirstPage = false;

protected:
    SqlFragment ListSql() const override
    {
        return {QStringLiteral("SELECT Id, Name, Qty, '0' AS IsSum FROM Items UNION ALL "
                               "SELECT NULL, '合计', SUM(Qty), '1' FROM Items ORDER BY IsSum, Id"),
                {}};
    }
    PagedSql PagedListSql() const override
    {
        PagedSql list = PagedSql::Ordered({QStringLiteral("SELECT Id, Name, Qty, '0' AS IsSum FROM Items WHERE 1"), {}},
                                          {QStringLiteral("Id")}, {QStringLiteral("Id")}, false,
                                          {QStringLiteral("SELECT NULL AS Id, '合计' AS Name, SUM(Qty) AS Qty, "
                                                          "'1' AS IsSum FROM Items"),
                                           {}});
        if (FailAfterFirstPage) {
            const auto page = list.page;
            list.page = [page](const QVariantList& after, const QVariantList& through, int limit) {
                if (!after.isEmpty())
                    return SqlFragment{QStringLiteral("SELECT Id, Name, Qty, IsSum FROM NoSuchTable"), {}};
                return page(after, through, limit);
            };
        }
        return list;
    }
    bool Paged() const override { return m_paged; }
    QList<ListColumn> Columns() const override
    {
        return {{QStringLiteral("Name"), QStringLiteral("名称"), 120}, {QStringLiteral("Qty"), QStringLiteral("数量"), 60}};
    }
    QString KeyField() const override { return QStringLiteral("Id"); }

private:
    bool m_paged;
};

// Counts the paint events of a widget.
class Paints : public QObject {
public:
    explicit Paints(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

class ExportProgressTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ProgressDlg::SetShowAfterMs(0); // the window at once, however fast the export
        Exec(QStringLiteral("CREATE TABLE Items (Id INTEGER PRIMARY KEY, Name TEXT, Qty REAL)"));
    }
    void TearDown() override
    {
        SetExportFileDialog({});
        ProgressDlg::SetShowAfterMs(-1);
        WindowTest::TearDown();
    }
    void Fill(int rows)
    {
        Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "INSERT INTO Items SELECT i, '商品' || i, 1 FROM n"),
             {rows});
    }
    // What the folder of the export holds, beside the file `keep` has there.
    QStringList Files() const { return QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden); }
    QString Target() const { return m_out.filePath(QStringLiteral("销售单.xlsx")); }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_out;
};

// Cancelled from the progress window with the mouse or with Esc, a paged list and a list
// read whole leave no file under the chosen name and nothing else in its folder; a file
// that had the name keeps what it held. Nothing is said after a cancel.
TEST_F(ExportProgressTest, ACancelledExportLeavesNoFileAndKeepsAnEarlierOne)
{
    Fill(5000);
    const struct {
        const char* name;
        bool paged, earlier, byKey;
    } cases[] = {
        {"paged, mouse", true, false, false},
        {"paged, Esc, earlier file", true, true, true},
        {"whole, mouse, earlier file", false, true, false},
        {"whole, Esc", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Target());
        const QByteArray earlier("an earlier workbook");
        if (c.earlier) {
            QFile f(Target());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        msgs.Clear();
        SetExportFileDialog([&](QWidget*) { return Target(); });
        RowsListFrm frm(c.paged);
        frm.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
        QString shown;
        WhileProgress cancel([&](ProgressDlg* p) {
            if (!shown.isEmpty())
                return;
            shown = p->Label2->text();
            if (c.byKey) {
                ASSERT_TRUE(QTest::qWaitFor([p] { return QApplication::activeWindow() == p; }));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else {
                ClickSeen(p->Button1);
            }
        });
        EXPECT_FALSE(frm.ExportClick());
        EXPECT_FALSE(shown.isEmpty()) << "the progress window was shown";
        // 5000 rows and the totals row, read whole or counted first.
        EXPECT_TRUE(shown.contains(QStringLiteral("/ 5001 行"))) << shown.toStdString();
        EXPECT_EQ(ProgressDlg::Current(), nullptr);
        EXPECT_EQ(Files(), c.earlier ? QStringList{QStringLiteral("销售单.xlsx")} : QStringList{});
        if (c.earlier)
            EXPECT_EQ(Read(Target()), earlier);
        EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'|').toStdString();
    }
}

// While a paged list is exported the list window is painted, from before the first row on
// (the save dialog does not stay on the screen), and another workstation can save between
// pages: the export holds no read lock while the user waits. The workbook holds every row.
TEST_F(ExportProgressTest, WhileProgressTheWindowIsPaintedAndOthersCanSave)
{
    Fill(20000);
    RowsListFrm frm(true);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    Paints paints(frm.DBGrid1->viewport());
    SetExportFileDialog([&](QWidget*) {
        // The save dialog closes over the grid: that part waits to be painted again.
        frm.DBGrid1->viewport()->update();
        paints.count = 0;
        return Target();
    });
    int paintedBeforeFirstRow = -1, lockTaken = 0, lockTried = 0, repaints = 0;
    WhileProgress watch([&](ProgressDlg* p) {
        if (paintedBeforeFirstRow < 0) {
            paintedBeforeFirstRow = paints.count;
            paints.count = 0;
            frm.DBGrid1->viewport()->update();
            return;
        }
        repaints = paints.count;
        if (p->ProgressBar1->value() > 0 && lockTried < 3) {
            ++lockTried;
            LockHolder other(DataFile());
            lockTaken += other.Held() ? 1 : 0;
        }
    });
    ASSERT_TRUE(frm.ExportClick()) << msgs.Texts().join(u'|').toStdString();
    EXPECT_GT(paintedBeforeFirstRow, 0);
    EXPECT_GT(repaints, 0) << "painted while the rows were written";
    EXPECT_GT(lockTried, 0);
    EXPECT_EQ(lockTaken, lockTried);
    EXPECT_EQ(msgs.Last(), QStringLiteral("导出Excel文件成功!"));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("销售单.xlsx")});
    if (!HaveOpenpyxl())
        return;
    const QJsonArray rows = ReadBack(Target());
    ASSERT_EQ(rows.size(), 20002);
    EXPECT_EQ(rows.at(1).toArray().at(0).toString(), QStringLiteral("商品1"));
    EXPECT_EQ(rows.at(20000).toArray().at(0).toString(), QStringLiteral("商品20000"));
    EXPECT_EQ(rows.at(20001).toArray().at(0).toString(), QStringLiteral("合计"));
}

// A page that cannot be read half-way through the export ends it with the reason; the
// half-written workbook is gone and an earlier file of the name is kept.
TEST_F(ExportProgressTest, AFailureHalfWayLeavesNoHalfFile)
{
    Fill(5000);
    {
        QFile f(Target());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    SetExportFileDialog([&](QWidget*) { return Target(); });
    RowsListFrm frm(true);
    frm.FailAfterFirstPage = true;
    frm.show();
    EXPECT_FALSE(frm.ExportClick());
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_EQ(msgs.Entries().first().kind, QStringLiteral("error"));
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("导出Excel文件失败: "))) << msgs.Last().toStdString();
    EXPECT_EQ(Files(), QStringList{QStringLiteral("销售单.xlsx")});
    EXPECT_EQ(Read(Target()), QByteArray("earlier"));
}

} // namespace
