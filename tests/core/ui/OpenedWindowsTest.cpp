// Windows as they open, seen and typed into at once: the work-time settings take what is
// typed first, the style picker's first box shows it has the keyboard, the line editor's
// header band carries its caption, the profit table shows its twelve months whole and the
// stock chart fills its page.
#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/SysRecords.h"
#include "finance/ui/PdtCountChartFrm.h"
#include "finance/ui/ProfitTblFrm.h"
#include "finance/ui/StatChart.h"
#include "partners/ui/WorktimeSettingFrm.h"
#include "products/PdtStyleDao.h"
#include "products/ui/PdtStyleSelFrm.h"
#include "core/ui/kit/QryFrm.h"
#include "sales/ui/OrderItemFrm.h"
#include "sales/ui/OrderLinesModel.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Before each test the fixture logs in as administrator and loads the common lists, so every
// window built in a test finds them.
class OpenedWindowsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        LogInAsAdmin();
        GetCommonInfo()->LoadCommonLists();
    }
    // Shows and activates `w`, then waits until it is the active window, so keys typed next reach
    // its focus. It returns false if the window never becomes active within QTest's default wait.
    static bool Open(QWidget* w)
    {
        w->show();
        w->activateWindow();
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
    }
    static QWidget* Focused() { return QApplication::focusWidget(); }
};

} // namespace

TEST_F(OpenedWindowsTest, TheWorkTimeSettingsTakeTheHoursTypedAsSoonAsTheyOpen)
{
    TWorktimeSettingFrm frm;
    ASSERT_TRUE(Open(&frm));
    // Typed at once, over the stored 09:00, then Tab, the end, Tab to "确定" and Enter.
    QTest::keyClicks(Focused(), QStringLiteral("08:30"));
    QTest::keyClick(Focused(), Qt::Key_Tab);
    QTest::keyClicks(Focused(), QStringLiteral("17:30"));
    QTest::keyClick(Focused(), Qt::Key_Tab);
    // Two Tabs from the start time reach the OK button, so the end-time field comes between them
    // in the tab order.
    EXPECT_EQ(Focused(), frm.Button1);
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(msgs.Last(), QStringLiteral("保存成功!"));
    // The times are read back from the database, not from the window, so the test shows they were
    // saved.
    const EmployeeSettingInfo stored = SysDao().GetWorkTimeSetting();
    EXPECT_EQ(stored.WorkTime, QTime(8, 30));
    EXPECT_EQ(stored.OffWorkTime, QTime(17, 30));
}

TEST_F(OpenedWindowsTest, TheStylePickersFirstBoxShowsItHasTheKeyboard)
{
    // One style with two items is tied to a new product 10002. The common lists are then loaded
    // again so the picker sees the new rows.
    Exec(QStringLiteral("INSERT INTO StyleDefine (StyleName) VALUES ('颜色')"));
    const int colour = Value(QStringLiteral("SELECT Id FROM StyleDefine WHERE StyleName = '颜色'")).toInt();
    Exec(QStringLiteral("INSERT INTO AllStyle (StyleId, ItemName) VALUES (?, '红'), (?, '蓝')"), {colour, colour});
    Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, QryCode) "
                        "VALUES ('水杯', '水杯', 'P', '10002', 0, 'P-2')"));
    Exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleId) VALUES ('10002', ?)"), {colour});
    GetCommonInfo()->LoadCommonLists();
    PdtDefineInfo cup;
    cup.PdtCode = QStringLiteral("10002");
    cup.Pdt_Name = QStringLiteral("水杯");
    cup.Styles = PdtStyleDao().GetStyles(cup.PdtCode);

    TPdtStyleSelFrm picker;
    QImage framed, plain;
    ModalScript dialogs;
    // This runs when the picker's dialog opens. It grabs the first style box while it has focus,
    // grabs it again with the keyboard-focus flag cleared, then rejects the dialog so PickStyle
    // returns.
    dialogs.Then([&](QDialog* d) {
        if (!Open(d))
            return int(QDialog::Rejected);
        QComboBox* first = picker.QryFrm->StyleCombo(0);
        EXPECT_EQ(Focused(), first);
        QApplication::processEvents();
        framed = first->grab().toImage();
        // The same box without the frame a key draws.
        picker.setAttribute(Qt::WA_KeyboardFocusChange, false);
        first->update();
        QApplication::processEvents();
        plain = first->grab().toImage();
        return int(QDialog::Rejected);
    });
    picker.PickStyle(cup);
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_NE(framed, plain) << "the box draws its focus frame";
}

TEST_F(OpenedWindowsTest, TheLineEditorsHeaderBandCarriesItsCaption)
{
    SellOrderLinesModel lines;
    TOrderItemFrm editor;
    // Row -1 prepares the editor to add a line. Row 0, after a line is added to the model,
    // prepares it to change that line, and the title differs between the two.
    for (int row : {-1, 0}) {
        if (row == 0) {
            SellOrderItemInfo line;
            line.PdtCode = QStringLiteral("10001");
            lines.Add(line);
        }
        editor.PrepareItem(&lines, row, 1);
        editor.show();
        QApplication::processEvents();
        const QString caption = row < 0 ? QStringLiteral("销售订单商品添加") : QStringLiteral("销售订单商品修改");
        EXPECT_EQ(editor.windowTitle(), caption);
        // The band across the top shows that caption.
        QLabel* band = nullptr;
        // The band is a visible label carrying the caption whose top lies within 10 pixels of the
        // window's top; if several labels match, the last one found is kept.
        for (QLabel* l : editor.findChildren<QLabel*>())
            if (l->isVisible() && l->text() == caption && l->mapTo(&editor, QPoint(0, 0)).y() < 10)
                band = l;
        ASSERT_NE(band, nullptr) << caption.toStdString();
        // Being wider than half the window shows that the label spans the top rather than sitting
        // there as a small caption.
        EXPECT_GT(band->width(), editor.width() / 2);
        editor.hide();
    }
}

TEST_F(OpenedWindowsTest, TheProfitTableShowsItsTwelveMonthsWhole)
{
    TProfitTblFrm table;
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QApplication::processEvents();
    QTableView* grid = table.DBGrid1;
    // Twelve rows, one for each month.
    ASSERT_EQ(grid->model()->rowCount(), 12);
    EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0) << "no month scrolled out of sight";
    const QRect december = grid->visualRect(grid->model()->index(11, 0));
    EXPECT_TRUE(grid->viewport()->rect().contains(december)) << "December shown whole";
}

TEST_F(OpenedWindowsTest, TheStockChartFillsItsPage)
{
    TPdtCountChartFrm frm;
    frm.resize(1200, 800);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    QApplication::processEvents();
    // Each page is made current and events are processed before its sizes are read. At 1200 by 800
    // the chart widget must fill its viewport exactly.
    for (QScrollArea* page : {frm.ScrollBox2, frm.ScrollBox1}) {
        frm.PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
        ASSERT_GT(page->viewport()->width(), 700);
        EXPECT_EQ(page->widget()->size(), page->viewport()->size()) << page->objectName().toStdString();
    }
    // A window smaller than the chart's least size scrolls instead of cutting it.
    frm.resize(640, 420);
    QApplication::processEvents();
    EXPECT_GE(frm.ScrollBox1->widget()->width(), 700);
}
