// The keyboard reaches every control of a kit window as the user meets it: Tab row by row
// over the screen and out of grids, the keyboard in the first field when a window opens,
// picture buttons and toolbar pictures reached by Tab and run by Space or Enter, text typed
// over a grid landing in its field; and a whole-screen window kept on the screen with its
// frame, an export proposing the list's name where the last one went, a preview's tools.
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/FrmBase.h"
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/ScreenFit.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportProject.h"
#include "platform/report/ui/ReportOutput.h"
#include "support/MessageRecorder.h"
#include "support/SeenInput.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// A dialog whose controls are made in the reverse of their order on the screen:
//      [导出 picture]
//      名称 [Name]        编号 [Code]
//      [Grid, three rows of three cells            ]
//      [Kind]             [Note]
//              [保存]  [取消]
class ReachFrm : public FrmBase {
public:
    explicit ReachFrm(bool readOnlyName = false)
        : FrmBase(QStringLiteral("ReachFrm"), QStringLiteral("试验清单"))
    {
        Export = AddToolPicture(QStringLiteral("Image7"), QStringLiteral("export"), QStringLiteral("导出"),
                                [this] { ++Exports; });
        auto* g = new QGridLayout;
        PaddedOuter()->addLayout(g);
        Note = new QLineEdit(this);
        Note->setObjectName(QStringLiteral("Note"));
        Kind = new QComboBox(this);
        Kind->setObjectName(QStringLiteral("Kind"));
        Kind->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        Grid = new QTableView(this);
        Grid->setObjectName(QStringLiteral("Grid"));
        auto* model = new QStandardItemModel(3, 3, this);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                model->setItem(r, c, new QStandardItem(QStringLiteral("%1-%2").arg(r).arg(c)));
        Grid->setModel(model);
        Grid->setEditTriggers(QAbstractItemView::NoEditTriggers); // as the program's grids
        Grid->setMinimumHeight(140);
        Code = new QLineEdit(this);
        Code->setObjectName(QStringLiteral("Code"));
        Name = new QLineEdit(QStringLiteral("旧名称"), this);
        Name->setObjectName(QStringLiteral("Name"));
        Name->setReadOnly(readOnlyName);
        g->addWidget(new QLabel(QStringLiteral("名称"), this), 0, 0);
        g->addWidget(Name, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("编号"), this), 0, 2);
        g->addWidget(Code, 0, 3);
        g->addWidget(Grid, 1, 0, 1, 4);
        g->addWidget(Kind, 2, 1);
        g->addWidget(Note, 2, 3);
        QHBoxLayout* row = AddButtonRow();
        Save = AddButton(row, QStringLiteral("Button1"), QStringLiteral("保存"), [this] { ++Saves; });
        Cancel = AddButton(row, QStringLiteral("Button2"), QStringLiteral("取消"), [this] { ++Cancels; });
        KeyboardReach::TypeIntoField(Grid, Code);
    }
    void FormShow() override
    {
        if (OpenIn)
            OpenIn->setFocus();
    }

    QLabel* Export = nullptr;
    QLineEdit* Name = nullptr;
    QLineEdit* Code = nullptr;
    QTableView* Grid = nullptr;
    QComboBox* Kind = nullptr;
    QLineEdit* Note = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Cancel = nullptr;
    QWidget* OpenIn = nullptr; // where FormShow puts the keyboard (none: the kit chooses)
    int Exports = 0, Saves = 0, Cancels = 0;
};

void Open(QWidget* w)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }));
    QApplication::processEvents();
}

QWidget* Focused() { return QApplication::focusWidget(); }

QString NameOf(const QWidget* w) { return w ? w->objectName() : QStringLiteral("(none)"); }

// The controls the keyboard goes to on `count` presses of Tab (or Shift+Tab).
QStringList Walk(int count, bool back)
{
    QStringList seen;
    for (int i = 0; i < count; ++i) {
        if (back)
            QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(Focused(), Qt::Key_Tab);
        seen << NameOf(Focused());
    }
    return seen;
}

class KeyboardReachTest : public WindowTest {
protected:
    void TearDown() override
    {
        SetExportFileDialog({});
        WindowTest::TearDown();
    }
};

} // namespace

TEST_F(KeyboardReachTest, TabGoesRowByRowOverTheScreenLeavesTheGridAndComesRound)
{
    ReachFrm frm;
    Open(&frm);
    ASSERT_EQ(NameOf(Focused()), QStringLiteral("Name")) << "the first field";
    const QStringList forward = {QStringLiteral("Code"),    QStringLiteral("Grid"),    QStringLiteral("Kind"),
                                 QStringLiteral("Note"),    QStringLiteral("Button1"), QStringLiteral("Button2"),
                                 QStringLiteral("Image7"),  QStringLiteral("Name")};
    EXPECT_EQ(Walk(8, false), forward);
    QStringList backward = forward;
    std::reverse(backward.begin(), backward.end());
    backward.removeFirst();
    backward << QStringLiteral("Name");
    EXPECT_EQ(Walk(8, true), backward);
    // Into the grid and on: its cells are walked with the arrow keys, not with Tab.
    frm.Grid->setFocus(Qt::TabFocusReason);
    frm.Grid->setCurrentIndex(frm.Grid->model()->index(0, 0));
    QTest::keyClick(frm.Grid, Qt::Key_Tab);
    EXPECT_EQ(Focused(), frm.Kind);
    frm.Grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(frm.Grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), frm.Code);
}

TEST_F(KeyboardReachTest, AGroupBoxIsWalkedWholeInItsPlaceOnTheScreen)
{
    // Two group boxes side by side, two rows each, a field under them:
    //   [开始 A1] [年份 B1]
    //   [结束 A2] [月份 B2]
    //   Under
    class GroupsFrm : public FrmBase {
    public:
        GroupsFrm() : FrmBase(QStringLiteral("GroupsFrm"), QStringLiteral("分组"))
        {
            auto* row = new QHBoxLayout;
            PaddedOuter()->addLayout(row);
            for (const char* group : {"B", "A"}) { // made right to left
                auto* box = new QGroupBox(QString::fromLatin1(group), this);
                auto* form = new QFormLayout(box);
                for (int i = 1; i <= 2; ++i) {
                    auto* e = new QLineEdit(box);
                    e->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(group)).arg(i));
                    form->addRow(QStringLiteral("行%1").arg(i), e);
                }
                row->insertWidget(0, box);
            }
            auto* under = new QLineEdit(this);
            under->setObjectName(QStringLiteral("Under"));
            Outer()->addWidget(under);
        }
    } frm;
    Open(&frm);
    EXPECT_EQ(NameOf(Focused()), QStringLiteral("A1"));
    EXPECT_EQ(Walk(5, false), (QStringList{QStringLiteral("A2"), QStringLiteral("B1"), QStringLiteral("B2"),
                                          QStringLiteral("Under"), QStringLiteral("A1")}));
    EXPECT_EQ(Walk(2, true), (QStringList{QStringLiteral("Under"), QStringLiteral("B2")}));
}

TEST_F(KeyboardReachTest, AWindowOpensWithTheKeyboardInItsFirstFieldEachTimeItIsShown)
{
    struct Case {
        const char* what;
        bool readOnlyName;
        const char* openIn; // FormShow's choice
        const char* expected;
        bool chosen; // the field's text is chosen, so typing replaces it
    } cases[] = {
        {"first field, its text chosen", false, nullptr, "Name", true},
        {"a read-only first field is passed over", true, nullptr, "Code", false},
        {"the window's own choice", false, "Note", "Note", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReachFrm frm(c.readOnlyName);
        if (c.openIn)
            frm.OpenIn = frm.findChild<QWidget*>(QString::fromLatin1(c.openIn));
        for (int showing = 0; showing < 2; ++showing) {
            SCOPED_TRACE(showing);
            // (The test platform activates a window on its first showing only: the control
            // the window gives the keyboard to is read from the window.)
            frm.show();
            QApplication::processEvents();
            EXPECT_EQ(NameOf(frm.focusWidget()), QString::fromLatin1(c.expected));
            EXPECT_TRUE(frm.testAttribute(Qt::WA_KeyboardFocusChange)) << "its focus frame is drawn";
            if (c.chosen)
                EXPECT_EQ(frm.Name->selectedText(), frm.Name->text());
            // Left elsewhere: the next showing starts as the first did.
            frm.Grid->setFocus();
            frm.hide();
            QApplication::processEvents();
        }
    }
}

TEST_F(KeyboardReachTest, PictureButtonsAndToolbarPicturesTakeTabSpaceAndEnterAndShowAFrameOnlyThen)
{
    ReachFrm frm;
    Open(&frm);
    KeyboardReach::FocusFrame* cancelFrame = KeyboardReach::FocusFrameOf(frm.Cancel);
    KeyboardReach::FocusFrame* exportFrame = KeyboardReach::FocusFrameOf(frm.Export);
    ASSERT_NE(cancelFrame, nullptr);
    ASSERT_NE(exportFrame, nullptr);
    EXPECT_FALSE(cancelFrame->isVisible());
    EXPECT_FALSE(exportFrame->isVisible());

    // The mouse sees the button as before: a click runs it and leaves no frame.
    ASSERT_TRUE(ClickSeen(frm.Cancel));
    EXPECT_EQ(frm.Cancels, 1);
    EXPECT_NE(Focused(), frm.Cancel);
    EXPECT_FALSE(cancelFrame->isVisible());
    ASSERT_TRUE(ClickSeen(frm.Export));
    EXPECT_EQ(frm.Exports, 1);
    EXPECT_NE(Focused(), frm.Export);

    frm.Note->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Focused(), Qt::Key_Tab);
    QTest::keyClick(Focused(), Qt::Key_Tab);
    ASSERT_EQ(Focused(), frm.Cancel);
    EXPECT_TRUE(cancelFrame->isVisible());
    // Enter runs the button that has the keyboard, not the window's default button.
    QTest::keyClick(Focused(), Qt::Key_Return);
    QTest::keyClick(Focused(), Qt::Key_Space);
    QTest::keyClick(Focused(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(frm.Cancels, 4);
    EXPECT_EQ(frm.Saves, 0);

    QTest::keyClick(Focused(), Qt::Key_Tab);
    ASSERT_EQ(Focused(), frm.Export);
    EXPECT_FALSE(cancelFrame->isVisible());
    EXPECT_TRUE(exportFrame->isVisible());
    QTest::keyClick(Focused(), Qt::Key_Space);
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(frm.Exports, 3);
    EXPECT_EQ(frm.Saves, 0);

    // A disabled button is passed over by Tab.
    frm.Save->setEnabled(false);
    frm.Note->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Focused(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), frm.Cancel);
}

TEST_F(KeyboardReachTest, TextTypedOverAGridGoesIntoItsFieldAndTheKeypadSignsStay)
{
    ReachFrm frm;
    Open(&frm);
    frm.Grid->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(frm.Grid, QStringLiteral("10"));
    EXPECT_EQ(Focused(), frm.Code);
    QTest::keyClicks(Focused(), QStringLiteral("01"));
    EXPECT_EQ(frm.Code->text(), QStringLiteral("1001"));

    // A Chinese text from an input method goes the same way.
    frm.Code->clear();
    frm.Grid->setFocus(Qt::TabFocusReason);
    TypeIntoFocus(QStringLiteral("毛巾"));
    EXPECT_EQ(frm.Code->text(), QStringLiteral("毛巾"));

    // The keypad's + is the window's (a quantity step at the till), not text of the field.
    frm.Code->clear();
    frm.Grid->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(Focused(), frm.Grid);
    QTest::keyClick(frm.Grid, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(Focused(), frm.Grid);
    EXPECT_TRUE(frm.Code->text().isEmpty());
}

TEST_F(KeyboardReachTest, AWholeScreenWindowKeepsItsFrameOnTheAvailableArea)
{
    struct Case {
        QRect available;
        QMargins frame;
        QRect inside;
    } cases[] = {
        {QRect(0, 0, 1280, 900), QMargins(), QRect(0, 0, 1280, 900)},
        // A title bar of 20 and borders of 1 (a window manager's frame).
        {QRect(0, 0, 1280, 900), QMargins(1, 20, 1, 1), QRect(1, 20, 1278, 879)},
        // A panel of 40 at the bottom left out of the available area.
        {QRect(0, 0, 1024, 728), QMargins(4, 24, 4, 4), QRect(4, 24, 1016, 700)},
        {QRect(100, 30, 800, 600), QMargins(2, 2, 2, 2), QRect(102, 32, 796, 596)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InsideOfArea(c.available, c.frame), c.inside) << c.available.width() << "x" << c.available.height();

    QWidget w;
    FitToAvailableArea(&w);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.frameGeometry(), w.screen()->availableGeometry()) << "the frame fills the available area";
}

// While a window manager frames a window the window system may report its frame for a
// moment as 1x1 at the window's origin: margins of (0, 0, 1 - width, 1 - height), which are
// no frame. Fitted to them a whole-screen window took twice the screen's size (and a box
// centred over it stood in the screen's corner). It waits for the real frame instead: at no
// moment is it larger than the available area, and once framed its frame fills the area.
int g_framingReads = 0;
QMargins FramedAfterAMoment(const QWidget* window)
{
    if (++g_framingReads <= 6)
        return QMargins(0, 0, 1 - window->width(), 1 - window->height());
    return QMargins(1, 20, 1, 1);
}

TEST_F(KeyboardReachTest, AFittedWindowIsNeverLargerThanTheAvailableArea)
{
    struct SizeWatch : QObject {
        QSize largest;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Resize)
                largest = largest.expandedTo(static_cast<QWidget*>(watched)->size());
            return false;
        }
    } watch;
    g_framingReads = 0;
    SetFrameReaderForTests(FramedAfterAMoment);
    // The window system's own reader again for the later tests, also when an assertion
    // ends this one early.
    struct ReaderReset {
        ~ReaderReset() { SetFrameReaderForTests(nullptr); }
    } readerReset;
    QWidget w;
    w.installEventFilter(&watch);
    FitToAvailableArea(&w);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect area = w.screen()->availableGeometry();
    const QRect framed = InsideOfArea(area, QMargins(1, 20, 1, 1));
    const bool fitted = QTest::qWaitFor([&] { return w.geometry() == framed; }, 5000);
    SetFrameReaderForTests(nullptr);
    EXPECT_TRUE(fitted) << w.width() << "x" << w.height() << " at " << w.x() << "," << w.y();
    EXPECT_GT(g_framingReads, 6) << "the real frame was never read";
    EXPECT_LE(watch.largest.width(), area.width()) << watch.largest.width() << "x" << watch.largest.height();
    EXPECT_LE(watch.largest.height(), area.height()) << watch.largest.width() << "x" << watch.largest.height();
    EXPECT_TRUE(area.contains(w.geometry()));
}

// A message box (a window with controls of its own) moved past the screen's edge comes back
// inside the available area, frame included.
TEST_F(KeyboardReachTest, AWindowKeptInsideComesBackWhenMovedPastTheEdge)
{
    QWidget box;
    auto* text = new QLabel(QStringLiteral("数据库正被其他用户使用"), &box);
    text->move(10, 10);
    box.resize(300, 120);
    KeepInAvailableArea(&box);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QRect area = box.screen()->availableGeometry();
    box.move(area.right() - 50, area.bottom() - 20);
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(box.frameGeometry())) << box.frameGeometry().x() << "," << box.frameGeometry().y();
}

TEST_F(KeyboardReachTest, TheExcelSaveDialogProposesTheListsNameInTheFolderUsedLast)
{
    ReachFrm frm;
    QTemporaryDir last;
    ASSERT_TRUE(last.isValid());

    // Before any export: the list's name in the documents (or home) folder.
    const QFileInfo first(ProposedExportPath(&frm));
    EXPECT_EQ(first.fileName(), QStringLiteral("试验清单.xlsx"));
    EXPECT_TRUE(first.absoluteDir().exists());
    EXPECT_NE(first.absolutePath(), QDir(QCoreApplication::applicationDirPath()).absolutePath())
        << "not the program's folder";

    // The standard dialog opens on that file.
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_EQ(QDir(dialog->directory()).absolutePath(), first.absolutePath());
            EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("试验清单.xlsx"));
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(AskExportFileName(&frm).isEmpty());
    EXPECT_EQ(dialogs.Shown().size(), 1);

    // A workbook saved elsewhere: the next proposal is in that folder, under a name a file
    // system takes.
    SetExportFileDialog([&](QWidget*) { return last.filePath(QStringLiteral("别的名字.xlsx")); });
    EXPECT_FALSE(AskExportFileName(&frm).isEmpty());
    frm.setWindowTitle(QStringLiteral("收入/支出: 2025"));
    EXPECT_EQ(QFileInfo(ProposedExportPath(&frm)).absoluteFilePath(),
              QDir(last.path()).absoluteFilePath(QStringLiteral("收入_支出_ 2025.xlsx")));
    // A cancelled dialog leaves the folder as it was.
    SetExportFileDialog([](QWidget*) { return QString(); });
    AskExportFileName(&frm);
    EXPECT_EQ(QFileInfo(ProposedExportPath(&frm)).absolutePath(), QDir(last.path()).absolutePath());
}


TEST_F(KeyboardReachTest, ThePreviewsToolsAreReachedByTabAndRunByEnter)
{
    const ReportProject project = ReportProject::Open(QStringLiteral(VENDREL_SOURCE_DIR "/resources/rave/SellOrder.rav"));
    QStandardItemModel lines(3, 9);
    const ReportDocument document(project, QStringLiteral("SellOrder"), &lines);
    TReportPreviewFrm preview(document);
    QStringList asked;
    FileDialogs::SetSaveChooser([&](const QString& caption, const QString&, const QString&) {
        asked << caption;
        return QString(); // cancelled
    });
    Open(&preview);
    QAbstractButton* save = nullptr;
    for (QToolButton* tool : preview.findChildren<QToolButton*>())
        if (tool->text() == QStringLiteral("另存为PDF"))
            save = tool;
    ASSERT_NE(save, nullptr);
    for (int i = 0; i < 30 && Focused() != save; ++i)
        QTest::keyClick(Focused(), Qt::Key_Tab);
    ASSERT_EQ(Focused(), save) << "Tab reaches \"另存为PDF\"";
    EXPECT_TRUE(KeyboardReach::FocusFrameOf(save)->isVisible());
    QTest::keyClick(Focused(), Qt::Key_Return);
    QTest::keyClick(Focused(), Qt::Key_Space);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("另存为PDF"), QStringLiteral("另存为PDF")}));
    FileDialogs::SetSaveChooser({});
}
