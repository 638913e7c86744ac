// How the program looks to a user: readable texts on the main window's bars and on
// read-only fields (measured on the rendered pixels as well as on the palettes), Qt's
// own dialogs in Chinese, fixed-size windows that keep their size, whole help titles.
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/ui/AuthEditFrm.h"
#include "core/ui/EmployeeAuthEditFrm.h"
#include "core/ui/FindDatabaseFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/GlobalObjFrm.h"
#include "core/ui/HelpFrm.h"
#include "core/ui/LoginFrm.h"
#include "core/ui/MainFrm.h"
#include "core/ui/QtTranslations.h"
#include "core/ui/SlotOpeners.h"
#include "core/ui/kit/QryFrm.h"
#include "core/ui/kit/Theme.h"
#include "finance/ui/PeriodStatementFrm.h"
#include "sales/ui/OrderListFrm.h"
#include "support/MessageRecorder.h"
#include "support/ProgramTest.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileDialog>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <iostream>

namespace {

// What a user sees in a patch of a window: the colour most of its pixels have (the
// background) and the highest contrast any pixel reaches against it (the text).
struct Patch {
    QColor background;
    double textContrast = 1;
};

Patch Measure(QWidget* window, const QRect& rect)
{
    const QImage image = window->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    Patch p;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            p.background = QColor(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        p.textContrast = std::max(p.textContrast, Theme::ContrastRatio(QColor(it.key()), p.background));
    return p;
}

// The rectangle of `w` inside `window`, shrunk by `inset` pixels (to leave out frames).
QRect RectIn(QWidget* window, QWidget* w, int inset = 0)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size()).adjusted(inset, inset, -inset, -inset);
}

// Qt marks the access key of a caption with "&" ("是(&Y)"); the user reads "是".
QString Shown(QString caption)
{
    caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    caption.remove(QLatin1Char('&'));
    return caption;
}

// Layouts resize their windows once the posted layout requests run.
void Settle(QWidget* w)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (w->layout())
        w->layout()->activate();
}

// A program folder with the shipped database, started up, every window registered.
class LookTest : public StartedProgramTest {
protected:
    // Logs the administrator in and shows the main window as the login does.
    TMainFrm* ShowMain()
    {
        if (!LogIn(QStringLiteral("admin"), QStringLiteral("admin")))
            return nullptr;
        TMainFrm* main = Main();
        main->move(0, 0);
        main->show();
        main->FormShow();
        Settle(main);
        return main;
    }
};

TEST(ThemeTest, ContrastRatiosFollowTheGuidelinesFormula)
{
    EXPECT_NEAR(Theme::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(Theme::ContrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(Theme::ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    // Black on the main window's blue is what users could not read.
    EXPECT_LT(Theme::ContrastRatio(Qt::black, Theme::MainWindowColor()), 2.6);
    EXPECT_EQ(Theme::TextColourOn(Theme::MainWindowColor()), QColor(Qt::white));
    EXPECT_EQ(Theme::TextColourOn(Theme::SkyBlue()), QColor(Qt::black));
}

TEST_F(LookTest, MainWindowMenuAndStatusTextsReadWellOnItsBlue)
{
    TMainFrm* main = ShowMain();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->palette().color(QPalette::Window), QColor(32, 68, 142)) << "the window keeps its colour";

    // Palettes: the menu's captions and each status panel against the blue behind them.
    QMenuBar* menu = main->MainMenu();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_GE(Theme::ContrastRatio(menu->palette().color(g, QPalette::ButtonText),
                                       menu->palette().color(g, QPalette::Window)),
                  Theme::MinTextContrast);
        for (QLabel* panel : main->StatusBar()->findChildren<QLabel*>())
            EXPECT_GE(Theme::ContrastRatio(panel->palette().color(g, QPalette::WindowText),
                                           main->palette().color(g, QPalette::Window)),
                      Theme::MinTextContrast)
                << panel->objectName().toStdString();
    }
    // A drop-down menu is a window of its own and keeps the system's readable look.
    QMenu* drop = menu->actions().first()->menu();
    EXPECT_GE(Theme::ContrastRatio(drop->palette().color(QPalette::WindowText), drop->palette().color(QPalette::Window)),
              Theme::MinTextContrast);

    // Pixels: what is actually painted.
    const Patch bar = Measure(main, menu->geometry());
    EXPECT_EQ(bar.background, Theme::MainWindowColor());
    EXPECT_GE(bar.textContrast, Theme::MinTextContrast);
    QLabel* user = main->findChild<QLabel*>(QStringLiteral("Panel1"));
    ASSERT_NE(user, nullptr);
    ASSERT_FALSE(user->text().isEmpty());
    const Patch status = Measure(main, RectIn(main, user));
    EXPECT_EQ(status.background, Theme::MainWindowColor());
    EXPECT_GE(status.textContrast, Theme::MinTextContrast);
}

TEST_F(LookTest, ReadOnlySkyBlueFieldsReadWell)
{
    TAuthEditFrm rights;
    TEmployeeAuthEditFrm staff;
    for (QDialog* frm : {static_cast<QDialog*>(&rights), static_cast<QDialog*>(&staff)}) {
        SCOPED_TRACE(frm->objectName().toStdString());
        auto* edit = frm->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("系统管理员组"));
        ASSERT_FALSE(edit->isEnabled());
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            EXPECT_EQ(edit->palette().color(g, QPalette::Base), Theme::SkyBlue());
            EXPECT_GE(Theme::ContrastRatio(edit->palette().color(g, QPalette::Text), edit->palette().color(g, QPalette::Base)),
                      Theme::MinTextContrast);
        }
        frm->show();
        Settle(frm);
        const Patch field = Measure(frm, RectIn(frm, edit, 3));
        EXPECT_EQ(field.background, Theme::SkyBlue());
        EXPECT_GE(field.textContrast, Theme::MinTextContrast);
        frm->hide();
    }
    // Made editable, the rights window's field turns white and keeps dark text.
    rights.ListBox1->addItem(QStringLiteral("自定义组"));
    rights.Edit1->setEnabled(true);
    Theme::SetReadOnlyLook(rights.Edit1, false);
    EXPECT_EQ(rights.Edit1->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_GE(Theme::ContrastRatio(rights.Edit1->palette().color(QPalette::Text), Qt::white), Theme::MinTextContrast);
}

TEST(QtTranslationsTest, MessageBoxAndFileDialogSpeakChinese)
{
    QString why;
    if (!QFileInfo::exists(QtTranslations::BaseFile()))
        GTEST_SKIP() << "Qt's Chinese translations are not installed (package qt6-translations-l10n): "
                     << QtTranslations::BaseFile().toStdString();
    ASSERT_TRUE(QtTranslations::Install(&why)) << why.toStdString();
    EXPECT_TRUE(QtTranslations::Install(&why)) << "a second call only reports";

    QMessageBox box(QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("您确认要退出系统吗？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(Shown(box.button(QMessageBox::Yes)->text()), QStringLiteral("是"));
    EXPECT_EQ(Shown(box.button(QMessageBox::No)->text()), QStringLiteral("否"));
    EXPECT_EQ(Shown(box.button(QMessageBox::Ok)->text()), QStringLiteral("确定"));
    EXPECT_EQ(Shown(box.button(QMessageBox::Cancel)->text()), QStringLiteral("取消"));

    QFileDialog open(nullptr, QStringLiteral("打开数据库"), QDir::tempPath());
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.setAcceptMode(QFileDialog::AcceptOpen);
    auto* buttons = open.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Open), nullptr);
    EXPECT_EQ(Shown(buttons->button(QDialogButtonBox::Open)->text()), QStringLiteral("打开"));

    // The kind of a folder in the dialog's list ("类型" column), which Qt's file leaves out.
    const QFileIconProvider kinds;
    EXPECT_EQ(kinds.type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
}

// Dates in date boxes, their calendars and grids read Chinese whatever the machine's locale,
// while numbers keep "." and get no group separator, both shown and read back.
TEST(ProgramLocaleTest, DatesSpeakChineseAndNumbersKeepTheirPoint)
{
    const QLocale program;
    EXPECT_EQ(program.language(), QLocale::Chinese);
    EXPECT_EQ(program.territory(), QLocale::China);
    QDateEdit box(QDate(2024, 5, 3));
    EXPECT_EQ(box.text(), QStringLiteral("2024/5/3"));
    EXPECT_EQ(box.locale().monthName(5), QStringLiteral("五月"));
    QStyledItemDelegate cells;
    EXPECT_EQ(cells.displayText(QDate(2024, 5, 3), QLocale()), QStringLiteral("2024/5/3"));
    const struct {
        double value;
        const char* shown;
    } numbers[] = {{12345.5, "12345.5"}, {1234.5, "1234.5"}, {-0.25, "-0.25"}};
    for (const auto& n : numbers) {
        EXPECT_EQ(program.toString(n.value, 'f', QLocale::FloatingPointShortest), QString::fromLatin1(n.shown));
        EXPECT_EQ(cells.displayText(n.value, QLocale()), QString::fromLatin1(n.shown));
        bool ok = false;
        EXPECT_EQ(program.toDouble(QString::fromLatin1(n.shown), &ok), n.value);
        EXPECT_TRUE(ok);
    }
}

// Records the main window's size whenever a message is shown.
class SizeAtMessage : public MessageRecorder {
public:
    explicit SizeAtMessage(QWidget* w) : m_w(w) {}
    void Information(QWidget* p, const QString& text, const QString& title = QString()) override
    {
        Settle(m_w);
        sizes << m_w->size();
        MessageRecorder::Information(p, text, title);
    }
    QList<QSize> sizes;

private:
    QWidget* m_w;
};

TEST_F(LookTest, MainWindowKeepsItsSizeWhileAWindowOrRefusalIsOpen)
{
    TMainFrm* main = ShowMain();
    ASSERT_NE(main, nullptr);
    const QSize size = main->size();
    EXPECT_EQ(main->minimumSize(), main->maximumSize()) << "the main window has a fixed size";
    EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("MainMenu1"))->width(), size.width());

    // Every window of the system settings opens with its name in the status bar.
    ModalScript dialogs;
    QList<QSize> during;
    for (int s = 0; s < 8; ++s)
        dialogs.Then([&](QDialog*) {
            Settle(main);
            during << main->size();
            return 0;
        });
    for (int s = 0; s < 8; ++s)
        main->MenuItemClick(9, s);
    for (const QSize& d : during)
        EXPECT_EQ(d, size);

    // The refusal of every stock function, with the longest slot names.
    LoginInfo limited = *GetCommonInfo()->LoginInfo;
    limited.Rights.fill(false);
    GetCommonInfo()->SetLoginInfo(limited);
    SizeAtMessage probe(main);
    for (int s = 0; s < 9; ++s)
        main->MenuItemClick(3, s);
    for (int s = 0; s < 7; ++s)
        main->MenuItemClick(8, s);
    ASSERT_EQ(probe.sizes.size(), 16);
    for (const QSize& d : probe.sizes)
        EXPECT_EQ(d, size);
    Settle(main);
    EXPECT_EQ(main->size(), size);

    // Panel 6 shows the longest function name whole.
    QLabel* panel6 = main->findChild<QLabel*>(QStringLiteral("Panel6"));
    ASSERT_NE(panel6, nullptr);
    const QString longest = QStringLiteral("当前功能模块: 商品销售额统计图");
    EXPECT_GE(panel6->width(), panel6->fontMetrics().horizontalAdvance(longest));
}

TEST_F(LookTest, LoginWindowKeepsItsSizeAfterAFailedAttempt)
{
    login.show();
    Settle(&login);
    const QSize size = login.size();
    EXPECT_EQ(login.minimumSize(), login.maximumSize()) << "the login window has a fixed size";
    EXPECT_FALSE(LogIn(QStringLiteral("admin"), QStringLiteral("wrong")));
    ASSERT_TRUE(login.Label4->isVisible());
    Settle(&login);
    EXPECT_EQ(login.size(), size);
    // The status line shows its texts whole.
    for (const QString& text : {TLoginFrm::CheckingText(), TLoginFrm::FailedText(), TLoginFrm::SucceededText()})
        EXPECT_GE(login.Label4->width(), login.Label4->fontMetrics().horizontalAdvance(text)) << text.toStdString();
}

TEST(HelpLookTest, LongTopicTitlesShowWhole)
{
    THelpFrm help;
    help.show();
    help.TreeView1->expandAll();
    Settle(&help);
    QTreeWidget* tree = help.TreeView1;
    const int viewport = tree->viewport()->width();
    int checked = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QModelIndex index = tree->indexFromItem(*it);
        const QRect cell = tree->visualRect(index);
        const QString title = (*it)->text(0);
        SCOPED_TRACE(title.toStdString());
        ASSERT_TRUE(cell.isValid());
        EXPECT_LE(cell.right(), viewport) << "no title runs past the tree's edge";
        // The title, wrapped to the cell's width less the text margins, fits in the cell.
        const QRect need = tree->fontMetrics().boundingRect(QRect(0, 0, cell.width() - 6, 10000),
                                                            Qt::TextWordWrap, title);
        EXPECT_LE(need.height(), cell.height());
        EXPECT_LE(need.width(), cell.width() - 6);
        ++checked;
    }
    EXPECT_EQ(checked, THelpFrm::TopicCaptions().size());
    // The longest titles really do not fit on one line, so the check above means something.
    EXPECT_GT(tree->fontMetrics().horizontalAdvance(QStringLiteral("各采购订单状态下交易款项变化情况")), viewport);
}

// Lets the window system show and paint what was just opened.
void Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Not a check: saves what a user sees, for a person to look at. scripts/screenshots.sh
// runs it under Xvfb with the X platform; elsewhere it is skipped.
TEST_F(LookTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("VENDREL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "screenshots are taken by scripts/screenshots.sh (VENDREL_SCREENSHOT_DIR not set)";
    QString why;
    if (!QtTranslations::Install(&why))
        std::cerr << why.toStdString() << std::endl;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    auto save = [&](const QString& name) {
        Pause(600);
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(screen->grabWindow(0).save(file)) << file.toStdString();
    };

    login.move(20, 20);
    login.show();
    EXPECT_FALSE(LogIn(QStringLiteral("admin"), QStringLiteral("wrong")));
    save(QStringLiteral("1-login-failed"));
    login.hide();

    TMainFrm* main = ShowMain();
    ASSERT_NE(main, nullptr);
    save(QStringLiteral("2-main"));

    QMenu* drop = main->MainMenu()->actions().at(9)->menu();
    drop->popup(main->MainMenu()->mapToGlobal(main->MainMenu()->actionGeometry(main->MainMenu()->actions().at(9)).bottomLeft()));
    save(QStringLiteral("3-main-menu"));
    drop->hide();

    QMessageBox refusal(QMessageBox::Question, QStringLiteral("确认退出"), QStringLiteral("您确认要退出系统吗？"),
                        QMessageBox::Yes | QMessageBox::No, main);
    refusal.show();
    save(QStringLiteral("4-message-box"));
    refusal.hide();

    TAuthEditFrm rights;
    rights.move(40, 40);
    rights.show();
    save(QStringLiteral("5-rights"));
    rights.hide();

    THelpFrm help;
    help.move(40, 40);
    help.show();
    help.TreeView1->expandAll();
    help.ShowTopic(2 + 1 + 3 + 4); // a long purchase title
    save(QStringLiteral("6-help"));
    help.hide();

    QFileDialog open(main, QStringLiteral("选择数据库文件"), QDir::tempPath());
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.show();
    save(QStringLiteral("7-file-dialog"));
    open.hide();

    // Long lists with their totals row under them: the sales orders and the income per day.
    BaseDao dao;
    dao.ExecSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
        "INSERT INTO SellOrders (OrderId, OrderDate, ShopId, SellState, State, UserName, NickName, OrderPrice, "
        "AllIncome, ActuallyIncome) SELECT printf('XS%08d', i), date('now', 'localtime', '-' || (i / 7) || ' days') "
        "|| ' 10:00:00', 1, 91, 98, '买家' || (i % 50), 'nick' || (i % 50), 20 + i % 30, 20 + i % 30, 20 + i % 30 FROM n"));
    TSellOrdersFrm sell;
    sell.move(10, 10);
    sell.show();
    sell.DateTimePicker1->setDate(QDate::currentDate().addYears(-1));
    sell.QueryOrders(false);
    save(QStringLiteral("8-sales-orders"));
    sell.hide();
    TPeriodStatementFrm income(PeriodStatement::Income);
    income.move(10, 10);
    income.show();
    income.QryFrm3->DateTimePicker1->setDate(QDate::currentDate().addYears(-1));
    income.QryFrm3->RadioButton2->setChecked(true);
    income.RunQuery();
    save(QStringLiteral("9-income-per-day"));
    income.hide();
    main->hide();
}

} // namespace
