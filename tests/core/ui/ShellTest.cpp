// Start-up, login, the database location windows and the main window with its module
// container, driven through their handlers with scripted messages and dialogs.
#include "core/AppPaths.h"
#include "core/BaseDao.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/DbBackup.h"
#include "core/DbError.h"
#include "core/IniFile.h"
#include "core/ModuleSlots.h"
#include "core/SysDao.h"
#include "core/ui/DatabaseSettingFrm.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/FindDatabaseFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/GlobalObjFrm.h"
#include "core/ui/LoginFrm.h"
#include "core/ui/MainFrm.h"
#include "core/ui/SlotOpeners.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/ScreenFit.h"
#include "core/ui/kit/WaitDlg.h"
#include "support/MessageRecorder.h"
#include "support/ProgramTest.h"
#include "support/LayoutCheck.h"
#include "support/FolderLockHolder.h"
#include "support/LockHolder.h"
#include "support/ShownWindow.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSqlQuery>
#include <QStatusBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

QString IntegrityOf(const QString& file)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                result = q.value(0).toString();
            QSqlQuery t(db);
            if (!(t.exec(QStringLiteral("SELECT COUNT(*) FROM LoginUser")) && t.next() && t.value(0).toInt() > 0))
                result += QStringLiteral(" (no users)");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}


TEST_F(StartUpTest, DefaultsOpenTheDataFileBesideTheProgramAndAreWrittenBack)
{
    ModalScript dialogs;
    TFindDatabaseFrm find;
    ASSERT_TRUE(GlobalObjFrm::StartUp(find));
    EXPECT_TRUE(dialogs.Shown().isEmpty()) << "the find-database window must not appear";
    EXPECT_NE(GetDBMgr(), nullptr);
    const IniInfo ini = LoadIniInfo();
    EXPECT_EQ(QDir::fromNativeSeparators(ini.DataPath), ProgramDir() + QStringLiteral("/Data/Kestal.mdb"));
    EXPECT_EQ(QDir::fromNativeSeparators(ini.BakDataPath), ProgramDir() + QStringLiteral("/数据库备份"));
    EXPECT_EQ(GetCommonInfo()->DataPath, ini.DataPath);
    EXPECT_TRUE(msgs.Entries().isEmpty());

    GlobalObjFrm::StoreButtonImages();
    const CommonInfo* ci = GetCommonInfo();
    EXPECT_EQ(ci->TreeImages.size(), 3);
    EXPECT_FALSE(ci->ButtonPictures[0].isNull());
    EXPECT_FALSE(ci->ButtonHotPictures[0].isNull());
    EXPECT_TRUE(ci->ButtonPictures[1].isNull());
    EXPECT_EQ(ci->TreeFramePicture.size(), QSize(97, 34));
}

TEST_F(StartUpTest, MissingDataFileAsksForItAndSaysWhy)
{
    IniInfo ini;
    ini.DataPath = ProgramDir() + QStringLiteral("/nowhere/Kestal.mdb");
    SaveIniInfo(ini);
    ModalScript dialogs;
    QString reason;
    dialogs.Then([&](QDialog* d) {
        auto* f = qobject_cast<TFindDatabaseFrm*>(d);
        reason = f->ReasonLabel->text();
        // A file that is not a database first, then the real one.
        const QString junk = ProgramDir() + QStringLiteral("/junk.mdb");
        QFile j(junk);
        j.open(QIODevice::WriteOnly);
        j.write("not a database at all, just text that is long enough to fill a header");
        j.close();
        f->Edit1->setText(junk);
        f->Button2Click();
        EXPECT_FALSE(f->Connected);
        f->Edit1->setText(ProgramDir() + QStringLiteral("/Data/Kestal.mdb"));
        f->Button2Click();
        return f->result();
    });
    TFindDatabaseFrm find;
    ASSERT_TRUE(GlobalObjFrm::StartUp(find));
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_FALSE(reason.isEmpty());
    ASSERT_GE(msgs.Entries().size(), 1);
    EXPECT_TRUE(msgs.Entries().first().text.startsWith(QStringLiteral("无法打开")));
    EXPECT_TRUE(msgs.Entries().first().text.contains(QStringLiteral("路径上数据库文件无效! 请重新选择!")));
    EXPECT_EQ(Ini(QStringLiteral("DataPath")), ProgramDir() + QStringLiteral("/Data/Kestal.mdb"));
    EXPECT_EQ(QDir::fromNativeSeparators(Ini(QStringLiteral("BakDataPath"))), ProgramDir() + QStringLiteral("/数据库备份"));
}

// What is left of a message once every mention of the given paths is taken out holds no
// Latin word (the driver's words are English; ours are Chinese).
bool HasLatinWord(QString text, const QStringList& paths)
{
    for (const QString& p : paths) {
        text.remove(QDir::toNativeSeparators(p));
        text.remove(QFileInfo(p).absoluteFilePath());
    }
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A real click on the picture of a push button of a shown window.
void ClickPicture(FrmBase* frm, QPushButton* button)
{
    TMyButton1* picture = frm->PictureOf(button);
    ASSERT_NE(picture, nullptr);
    QTest::mouseClick(picture->ClickArea(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
}

// Watches for the wait window and, once it shows, notes its text and presses "取消".
class CancelWhenWaiting {
public:
    CancelWhenWaiting()
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            WaitDlg* w = WaitDlg::Current();
            if (m_pressed || !w || !w->isVisible())
                return;
            m_pressed = true;
            m_text = w->Text();
            m_sincePressed.start();
            ClickPicture(w, w->Button1);
        });
        m_timer.start();
    }
    bool Pressed() const { return m_pressed; }
    QString Text() const { return m_text; }
    // Milliseconds since "取消" was pressed.
    qint64 MsSincePressed() const { return m_pressed ? m_sincePressed.elapsed() : -1; }

private:
    QTimer m_timer;
    bool m_pressed = false;
    QString m_text;
    QElapsedTimer m_sincePressed;
};

// Data files that cannot be used: the find-database window says why in Chinese, naming
// the file, and nothing else is shown. Its red request for another path shows only where
// another path is the remedy: a locked file is the right one, and "保存" on it again says
// only that it is locked. (A read-only file is told apart only for a user who is not
// root, see MultiUserTest.)
TEST_F(StartUpTest, UnusableDataFilesAreExplainedInChinese)
{
    DBMgr::SetLockWaitMs(300);
    const QString shipped = ProgramDir() + QStringLiteral("/Data/Kestal.mdb");
    QByteArray garbage;
    while (garbage.size() < 8192)
        garbage += "Lorem ipsum dolor sit amet, this is no database at all. ";
    QFile source(shipped);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    source.close();
    std::unique_ptr<LockHolder> holder;
    struct Case {
        const char* name;
        std::function<QString()> make; // the data file
        const char* says;
        bool anotherPath = true; // the red request for another path shows
    };
    const QString dir = ProgramDir() + QStringLiteral("/坏文件");
    const QList<Case> cases = {
        {"missing", [&] { return dir + QStringLiteral("/nowhere.mdb"); }, "数据文件不存在"},
        {"garbage", [&] { WriteFile(dir + QStringLiteral("/garbage.mdb"), garbage); return dir + QStringLiteral("/garbage.mdb"); }, "不是数据库文件"},
        {"empty", [&] { WriteFile(dir + QStringLiteral("/empty.mdb"), {}); return dir + QStringLiteral("/empty.mdb"); }, "不是本系统的数据库文件"},
        {"truncated", [&] { WriteFile(dir + QStringLiteral("/cut.mdb"), whole.left(whole.size() / 2)); return dir + QStringLiteral("/cut.mdb"); }, "已损坏"},
        {"foreign SQLite file",
         [&] {
             const QString other = dir + QStringLiteral("/other.db");
             sqlite3* db = nullptr;
             sqlite3_open(QFile::encodeName(other).constData(), &db);
             sqlite3_exec(db, "CREATE TABLE Notes(a); INSERT INTO Notes VALUES ('x')", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return other;
         },
         "不是本系统的数据库文件"},
        {"locked by another program",
         [&] {
             holder = std::make_unique<LockHolder>(shipped);
             return shipped;
         },
         "正被其他程序锁定", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = c.make();
        IniInfo ini;
        ini.DataPath = file;
        SaveIniInfo(ini);
        msgs.Clear();
        ModalScript dialogs;
        QString reason;
        QStringList shownAtStart;
        dialogs.Then([&](QDialog* d) {
            auto* f = qobject_cast<TFindDatabaseFrm*>(d);
            f->show();
            QCoreApplication::processEvents();
            reason = f->ReasonLabel->text();
            shownAtStart = msgs.Texts();
            EXPECT_TRUE(f->ReasonLabel->isVisible());
            EXPECT_EQ(f->Label1->isVisible(), c.anotherPath);
            EXPECT_EQ(LayoutProblems(f), QStringList());
            // The first text under the title follows it as the window spaces its rows (the
            // room the window has to spare goes below them, not around the title).
            const QLabel* title = f->findChild<QLabel*>(QStringLiteral("Label5"));
            const QLabel* first = c.anotherPath ? f->Label1 : f->ReasonLabel;
            const int titleBottom = title->mapTo(f, QPoint(0, 0)).y() + title->height() / 2
                                    + title->fontMetrics().height() / 2;
            const int firstTop = first->mapTo(f, QPoint(0, 0)).y() + (first->height() - first->sizeHint().height()) / 2;
            EXPECT_LE(firstTop - titleBottom, 24) << "empty space between the title and the text under it";
            SaveShot(f, QStringLiteral("FindDatabaseFrm-") + QString::fromUtf8(c.name));
            // "保存" on the same file.
            f->Edit1->setText(file);
            EXPECT_TRUE(PressShown(f->Button2));
            f->Button3Click();
            return f->result();
        });
        TFindDatabaseFrm find;
        EXPECT_FALSE(GlobalObjFrm::StartUp(find));
        EXPECT_EQ(dialogs.Shown().size(), 1);
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.says))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()))
                    || reason.contains(file))
            << "names the file: " << reason.toStdString();
        EXPECT_FALSE(HasLatinWord(reason, {file})) << reason.toStdString();
        EXPECT_TRUE(shownAtStart.isEmpty()) << shownAtStart.join(u'\n').toStdString();
        ASSERT_EQ(msgs.Texts().size(), 1);
        EXPECT_TRUE(msgs.Last().contains(QString::fromUtf8(c.says))) << msgs.Last().toStdString();
        EXPECT_EQ(msgs.Last().contains(QStringLiteral("无效! 请重新选择!")), c.anotherPath) << msgs.Last().toStdString();
    }
    ASSERT_TRUE(holder && holder->Held());
    DBMgr::SetLockWaitMs(15000);
}

// A data file another program holds locked: after a moment a window says what the
// program waits for and offers "取消"; pressing it ends the wait at once, and the
// find-database window says why, once.
TEST_F(StartUpTest, WaitingForALockedDataFileIsShownAndCanBeCancelled)
{
    DBMgr::SetLockWaitMs(120000);
    const QString shipped = ProgramDir() + QStringLiteral("/Data/Kestal.mdb");
    LockHolder holder(shipped);
    ASSERT_TRUE(holder.Held());
    CancelWhenWaiting cancel;
    ModalScript dialogs;
    QString reason;
    dialogs.Then([&](QDialog* d) {
        auto* f = qobject_cast<TFindDatabaseFrm*>(d);
        reason = f->ReasonLabel->text();
        f->Button3Click();
        return f->result();
    });
    TFindDatabaseFrm find;
    EXPECT_FALSE(GlobalObjFrm::StartUp(find));
    DBMgr::SetLockWaitMs(15000);
    ASSERT_TRUE(cancel.Pressed()) << "no wait window was shown";
    EXPECT_TRUE(cancel.Text().contains(QStringLiteral("正在打开数据文件"))) << cancel.Text().toStdString();
    EXPECT_TRUE(cancel.Text().contains(QStringLiteral("正被其他用户或程序使用"))) << cancel.Text().toStdString();
    EXPECT_TRUE(cancel.Text().contains(QDir::toNativeSeparators(shipped)));
    EXPECT_FALSE(WaitDlg::Current() && WaitDlg::Current()->isVisible());
    EXPECT_EQ(dialogs.Shown().size(), 1);
    EXPECT_TRUE(reason.contains(QStringLiteral("正被其他程序锁定"))) << reason.toStdString();
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
    EXPECT_TRUE(holder.Held());
}

// A data file refused for its two names (hard links) was never read: the find-database
// window tells that reason alone after "保存" on it, never that the file is invalid.
TEST_F(StartUpTest, ADataFileWithTwoNamesIsNotCalledInvalid)
{
    const QString second = ProgramDir() + QStringLiteral("/Data/副本.mdb");
    ASSERT_EQ(link(QFile::encodeName(ProgramDir() + QStringLiteral("/Data/Kestal.mdb")).constData(),
                   QFile::encodeName(second).constData()),
              0);
    ModalScript dialogs;
    QString reason;
    dialogs.Then([&](QDialog* d) {
        auto* f = qobject_cast<TFindDatabaseFrm*>(d);
        f->show();
        QCoreApplication::processEvents();
        reason = f->ReasonLabel->text();
        f->Edit1->setText(second);
        EXPECT_TRUE(PressShown(f->Button2));
        EXPECT_FALSE(f->Connected);
        f->Button3Click();
        return f->result();
    });
    TFindDatabaseFrm find;
    EXPECT_FALSE(GlobalObjFrm::StartUp(find));
    EXPECT_TRUE(reason.contains(QStringLiteral("2个名称(硬链接)"))) << reason.toStdString();
    ASSERT_EQ(msgs.Texts().size(), 1);
    EXPECT_EQ(msgs.Last(), DBMgr::SecondNameReason(second));
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("2个名称(硬链接)"))) << msgs.Last().toStdString();
    EXPECT_FALSE(msgs.Last().contains(QStringLiteral("无效"))) << msgs.Last().toStdString();
}

// Why the reason of the find-database window is not readable whole: a line wider than its
// room, a line reaching past what its view and the window show of it (the view does not
// scroll sideways), lines below the label's end or below what its view shows and scrolls
// to, or the view outside the window. Empty when it is readable.
QString UnreadReason(TFindDatabaseFrm* f)
{
    QLabel* label = f->ReasonLabel;
    QScrollArea* scroll = nullptr;
    for (QWidget* p = label->parentWidget(); p && p != f && !scroll; p = p->parentWidget())
        scroll = qobject_cast<QScrollArea*>(p);
    if (label->minimumSizeHint().width() > label->width())
        return QStringLiteral("a line of %1 px in a room of %2 px").arg(label->minimumSizeHint().width()).arg(label->width());
    // The lines as the label lays out its plain text, and the part of the label that its
    // view and the window leave visible.
    const int margin = label->margin();
    const QRect lines = label->fontMetrics().boundingRect(label->contentsRect().adjusted(margin, margin, -margin, -margin),
                                                          int(label->alignment()) | Qt::TextWordWrap, label->text());
    QRect shown = label->rect();
    for (QWidget* p = label->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        shown &= QRect(label->mapFrom(p, QPoint(0, 0)), p->size());
    if (lines.left() < shown.left() || lines.right() > shown.right())
        return QStringLiteral("lines from %1 to %2 px of a reason shown from %3 to %4 px")
            .arg(lines.left()).arg(lines.right()).arg(shown.left()).arg(shown.right());
    if (label->height() < label->heightForWidth(label->width()))
        return QStringLiteral("%1 px of lines in a label of %2 px").arg(label->heightForWidth(label->width())).arg(label->height());
    QWidget* view = scroll ? static_cast<QWidget*>(scroll) : label;
    if (scroll && label->height() - scroll->viewport()->height() > scroll->verticalScrollBar()->maximum())
        return QStringLiteral("%1 px of lines in a view of %2 px that scrolls %3 px")
            .arg(label->height())
            .arg(scroll->viewport()->height())
            .arg(scroll->verticalScrollBar()->maximum());
    const QRect seen(view->mapTo(f, QPoint(0, 0)), view->size());
    if (!f->rect().contains(seen))
        return QStringLiteral("the reason at %1,%2 %3x%4 outside the window of %5x%6")
            .arg(seen.x()).arg(seen.y()).arg(seen.width()).arg(seen.height()).arg(f->width()).arg(f->height());
    return QString();
}

// A data file with two names deep in a shared folder is refused with a reason that names
// three paths (the name to keep, the journal beside it and the file): the find-database
// window shows the whole reason, its paths of 58 and of 140 characters wrapped within the
// window, the window within the screen. Cut off before: the window kept its 420x260. A
// folder name that cannot wrap widens the window; a reason taller than the screen scrolls.
TEST_F(StartUpTest, AReasonWithLongPathsIsReadableWhole)
{
    const struct {
        int length;
        QString folder; // the folders the path goes down
    } cases[] = {
        {58, QStringLiteral("前台收银电脑的数据")},
        {140, QStringLiteral("前台收银电脑的数据")},
        {140, QStringLiteral("FrontDeskComputerOfTheShopWithTheDataOfEveryYearSinceItOpened")},
        {1200, QStringLiteral("前台收银电脑的数据")},
    };
    for (const auto& c : cases) {
        const int length = c.length;
        SCOPED_TRACE(testing::Message() << "paths of " << length << " characters down " << c.folder.toStdString());
        auto deep = [&](const QString& top, const QString& name) {
            QString dir = ProgramDir() + QLatin1Char('/') + top + QString::number(length) + c.folder.left(1);
            for (int i = 1; dir.size() + 1 + name.size() < length; ++i)
                dir += QStringLiteral("/%1%2").arg(c.folder).arg(i);
            dir.chop(qMax(0, int(dir.size() + 1 + name.size() - length)));
            while (dir.endsWith(QLatin1Char('/')))
                dir.chop(1);
            EXPECT_TRUE(QDir().mkpath(dir));
            return dir + QLatin1Char('/') + name;
        };
        const QString first = deep(QStringLiteral("共享"), QStringLiteral("Kestal.mdb"));
        const QString second = QFileInfo(first).absolutePath() + QStringLiteral("/副本.mdb");
        EXPECT_LE(qAbs(first.size() - length), 1);
        CopyShippedDatabase(first);
        ASSERT_EQ(link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);
        QFile journal(second + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("a save a program left");
        journal.close();
        IniInfo ini;
        ini.DataPath = first;
        SaveIniInfo(ini);
        msgs.Clear();
        ModalScript dialogs;
        QString reason, unread;
        QSize size;
        dialogs.Then([&](QDialog* d) {
            auto* f = qobject_cast<TFindDatabaseFrm*>(d);
            f->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
            QCoreApplication::processEvents();
            reason = f->ReasonLabel->text();
            unread = UnreadReason(f);
            size = f->size();
            // A reason that scrolls is scrolled with the keys: Shift+Tab from the path goes
            // to it, Page Down goes on to its last line.
            if (QScrollBar* bar = f->ReasonScroll->verticalScrollBar(); bar->maximum() > 0) {
                f->Edit1->setFocus(Qt::TabFocusReason);
                QTest::keyClick(f->Edit1, Qt::Key_Backtab, Qt::ShiftModifier);
                EXPECT_EQ(QApplication::focusWidget(), f->ReasonScroll);
                for (int page = 0; page < 100 && bar->value() < bar->maximum(); ++page)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
                EXPECT_EQ(bar->value(), bar->maximum());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), f->Edit1) << "Tab leaves the reason";
            }
            EXPECT_EQ(LayoutProblems(f).join(QLatin1Char('|')).toStdString(), "");
            SaveShot(f, QStringLiteral("FindDatabaseFrm-paths-%1-%2").arg(length).arg(c.folder.left(1)));
            f->Button3Click();
            return f->result();
        });
        TFindDatabaseFrm find;
        EXPECT_FALSE(GlobalObjFrm::StartUp(find));
        ASSERT_EQ(dialogs.Shown().size(), 1);
        for (const QString& path : {second, second + QStringLiteral("-journal"), first})
            EXPECT_TRUE(reason.contains(path)) << path.toStdString() << " in " << reason.toStdString();
        EXPECT_EQ(unread.toStdString(), "") << reason.toStdString();
        const QRect area = AvailableArea(&find);
        EXPECT_LE(size.width(), area.width());
        EXPECT_LE(size.height(), area.height());
    }
}

TEST_F(StartUpTest, LeavingTheFindDatabaseWindowEndsQuietly)
{
    IniInfo ini;
    ini.DataPath = ProgramDir() + QStringLiteral("/nowhere.mdb");
    SaveIniInfo(ini);
    ModalScript dialogs;
    dialogs.Then([](QDialog* d) {
        auto* f = qobject_cast<TFindDatabaseFrm*>(d);
        f->Edit1->clear();
        f->Button2Click(); // empty path
        f->Button3Click();
        return f->result();
    });
    TFindDatabaseFrm find;
    EXPECT_FALSE(GlobalObjFrm::StartUp(find));
    EXPECT_EQ(GetDBMgr(), nullptr);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("路径为空!")});
}

// The data-file path takes no typing, but the keyboard still leaves it backwards with
// Shift+Tab, and Escape closes the window from it as from its buttons.
TEST_F(StartUpTest, FindDatabasePathLetsShiftTabAndEscapeThrough)
{
    TFindDatabaseFrm frm;
    frm.FormShow();
    frm.show();
    frm.Edit1->setFocus();
    QTest::keyClick(frm.Edit1, Qt::Key_A);
    EXPECT_TRUE(frm.Edit1->text().isEmpty()) << "typing is refused";
    QTest::keyClick(frm.Edit1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(frm.focusWidget(), frm.Edit1) << "Shift+Tab stays in the path";
    frm.Edit1->setFocus();
    QTest::keyClick(frm.Edit1, Qt::Key_Escape);
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(frm.result(), QDialog::Rejected);
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

using LoginTest = StartedProgramTest;

TEST_F(LoginTest, FirstStartOffersTheDefaultLoginAndAdministratorLogsIn)
{
    login.FormShow();
    EXPECT_EQ(login.Edit1->text(), TLoginFrm::DefaultLoginName());
    EXPECT_TRUE(login.Edit2->text().isEmpty());
    EXPECT_FALSE(LogIn(QStringLiteral("admin"), QStringLiteral("wrong"), false));
    EXPECT_EQ(login.Label4->text(), TLoginFrm::FailedText());
    EXPECT_FALSE(LogIn(QStringLiteral("nobody"), QStringLiteral("admin"), false));
    EXPECT_EQ(login.Label4->text(), TLoginFrm::FailedText());
    EXPECT_EQ(FormRegistry::Find(QStringLiteral("TMainFrm")), nullptr);

    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    const LoginInfo* info = GetCommonInfo()->LoginInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->AuthGroupId, 1);
    EXPECT_TRUE(info->HasRight(30));
    EXPECT_FALSE(GetCommonInfo()->GetCodeList(10).isEmpty()) << "code lists loaded";
    ASSERT_NE(Main(), nullptr);
    EXPECT_NE(FormRegistry::Find(QStringLiteral("TDatabaseSettingFrm")), nullptr);

    const QString before = ProgramDir() + QStringLiteral("/数据库备份/数据库备份_运行前.data");
    WaitForBackgroundBackups(); // the login's backup runs on a thread of its own
    ASSERT_TRUE(QFile::exists(before));
    EXPECT_EQ(IntegrityOf(before), QStringLiteral("ok"));

    // Not remembered: empty name and password, "0".
    const LastLoginInfo last = LoadLastLoginInfo();
    EXPECT_TRUE(last.LastLoginUser.isEmpty());
    EXPECT_TRUE(last.LastLoginPass.isEmpty());
    EXPECT_EQ(last.RememberLastLogin, QStringLiteral("0"));
}

TEST_F(LoginTest, RememberedLoginFillsBothFieldsNextTime)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), true));
    const LastLoginInfo last = LoadLastLoginInfo();
    EXPECT_EQ(last.LastLoginUser, QStringLiteral("admin"));
    EXPECT_EQ(last.LastLoginPass.size() % 24, 0);
    EXPECT_NE(last.LastLoginPass, QStringLiteral("admin")) << "the remembered password is enciphered";
    TLoginFrm next;
    next.FormShow();
    EXPECT_EQ(next.Edit1->text(), QStringLiteral("admin"));
    EXPECT_EQ(next.Edit2->text(), QStringLiteral("admin"));
    EXPECT_TRUE(next.CheckBox1->isChecked());
}

TEST_F(LoginTest, BackupFolderWithoutParentIsReportedAndLoginGoesOn)
{
    GetCommonInfo()->SetBakDataPath(ProgramDir() + QStringLiteral("/no/such/parent/备份"));
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    EXPECT_NE(Main(), nullptr);
    WaitForBackgroundBackups(); // reported when the backup's thread ends
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("数据库备份失败")));
}

// A list that cannot be loaded ends the attempt with its message and nobody logged in;
// a password the settings file cannot carry is not remembered, and the login goes on.
TEST_F(LoginTest, FailedLoadingLeavesNobodyLoggedInAndOddPasswordIsNotRemembered)
{
    const InfoListLoader previous = CommonInfo::RegisterInfoListLoader(
        InfoListIndex::Client, [](InfoListBase&) { throw DbError(QStringLiteral("客户列表读取失败")); });
    EXPECT_FALSE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    CommonInfo::RegisterInfoListLoader(InfoListIndex::Client, previous);
    EXPECT_EQ(GetCommonInfo()->LoginInfo, nullptr);
    EXPECT_EQ(FormRegistry::Find(QStringLiteral("TMainFrm")), nullptr);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("加载基础数据失败: 客户列表读取失败")});

    msgs.Clear();
    SysDao().UpdateAdmin([] {
        AdminInfo a = SysDao().GetAdmins().first();
        a.LoginPass = QString::fromUtf8("admin😀");
        return a;
    }());
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QString::fromUtf8("admin😀"), true));
    ASSERT_NE(GetCommonInfo()->LoginInfo, nullptr);
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("无法保存的字符"))) << msgs.Last().toStdString();
    EXPECT_NE(LoadLastLoginInfo().RememberLastLogin, QStringLiteral("1"));
}

// The login does not wait for its backup; the exit does, and the copy is whole.
TEST_F(LoginTest, ExitWaitsForTheLoginBackup)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    GlobalObjFrm::FreeGlobals();
    EXPECT_EQ(PendingBackgroundBackups(), 0);
    const QString before = ProgramDir() + QStringLiteral("/数据库备份/数据库备份_运行前.data");
    ASSERT_TRUE(QFile::exists(before));
    EXPECT_EQ(IntegrityOf(before), QStringLiteral("ok"));
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Last().toStdString();
}

TEST_F(LoginTest, MainWindowShowsModulesMenuAndStatus)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    TMainFrm* main = Main();
    main->FormShow();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Brisa电商进销存系统V30"));
    EXPECT_EQ(main->PanelText(1), QStringLiteral("当前用户: ") + GetCommonInfo()->LoginInfo->UserName);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("所在用户组: ") + GetCommonInfo()->LoginInfo->AuthGroupName);
    const QDate d = QDate::currentDate();
    EXPECT_EQ(main->PanelText(3), QStringLiteral("当前日期: %1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day()));
    EXPECT_EQ(main->PanelText(5), QStringLiteral("当前主模块: 商品管理"));

    const QList<QAction*> tops = main->MainMenu()->actions();
    ASSERT_EQ(tops.size(), 11);
    EXPECT_EQ(tops[3]->text(), QStringLiteral("库存管理"));
    EXPECT_EQ(tops[3]->menu()->actions().size(), 9);
    QAction* test = main->findChild<QAction*>(QStringLiteral("N68"));
    ASSERT_NE(test, nullptr);
    EXPECT_FALSE(test->isVisible());

    // The left bar: 43-pixel rows below a 43-pixel head.
    main->LeftBarMouseMove(100, 43);
    main->LeftBarMouseMove(100, 44 + 43 * 3);
    EXPECT_EQ(main->HoveredIndex(), 3);
    main->HighlightPress();
    main->HighlightRelease();
    EXPECT_EQ(main->CurrentMainModule(), 3);
    EXPECT_EQ(main->Container()->CurrentModule(), 3);
    EXPECT_EQ(main->PanelText(5), QStringLiteral("当前主模块: 库存管理"));
    for (int s = 0; s < 11; ++s)
        EXPECT_EQ(main->Container()->Caption(s)->isVisibleTo(main->Container()), s < 9) << s;
    EXPECT_EQ(main->Container()->Caption(0)->text(), QStringLiteral("库存查询"));
}

TEST_F(LoginTest, MissingRightIsRefusedFromIconAndMenuAndOpenSlotsOpen)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    TMainFrm* main = Main();
    LoginInfo limited = *GetCommonInfo()->LoginInfo;
    limited.Rights.fill(false);
    limited.Rights[2] = true;
    GetCommonInfo()->SetLoginInfo(limited);

    ModalScript dialogs;
    // Icon road: module 3, slot 0 "库存查询" needs right 12.
    main->Container()->ShowModule(3);
    main->Container()->HoverSlot(0);
    main->Container()->PressSlot();
    main->Container()->ReleaseSlot();
    // Menu road.
    main->MenuItemClick(3, 0);
    EXPECT_EQ(msgs.Texts(), QStringList({QStringLiteral("您所在的用户组没有权限访问该模块!"),
                                         QStringLiteral("您所在的用户组没有权限访问该模块!")}));
    EXPECT_TRUE(main->PanelText(6).isEmpty());
    EXPECT_TRUE(dialogs.Shown().isEmpty());

    // Right 0 slots open for everybody: "数据库设置" needs 30, "帮助" is open.
    msgs.Clear();
    main->MenuItemClick(9, 6);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您所在的用户组没有权限访问该模块!")});
    limited.Rights[30] = true;
    GetCommonInfo()->SetLoginInfo(limited);
    msgs.Clear();
    main->MenuItemClick(9, 6);
    EXPECT_TRUE(msgs.Texts().isEmpty());
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(dialogs.Shown().first()->objectName(), QStringLiteral("DatabaseSettingFrm"));

    // A slot whose window is not built opens nothing; a registered opener is used.
    int opened = 0;
    SlotOpeners::Register(ModuleSlots::SlotId(9, 6), [&](QWidget*) { ++opened; });
    main->MenuItemClick(9, 6);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(dialogs.Shown().size(), 1);
}

TEST_F(LoginTest, ExitAsksWritesModuleAndBacksUp)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    TMainFrm* main = Main();
    main->LeftBarMouseMove(100, 44 + 43 * 7);
    main->HighlightPress();

    msgs.Script({MessageService::No});
    QCloseEvent no;
    QCoreApplication::sendEvent(main, &no);
    EXPECT_FALSE(no.isAccepted());
    EXPECT_EQ(GetMainModuleId(), 0);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您确认要退出系统吗？")});

    msgs.Script({MessageService::Yes});
    QCloseEvent yes;
    QCoreApplication::sendEvent(main, &yes);
    EXPECT_TRUE(yes.isAccepted());
    EXPECT_EQ(GetMainModuleId(), 7);
    const QString after = ProgramDir() + QStringLiteral("/数据库备份/数据库备份_运行后.data");
    ASSERT_TRUE(QFile::exists(after));
    EXPECT_EQ(IntegrityOf(after), QStringLiteral("ok"));
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The two kinds of damage a backup must not copy over a good backup: a page of a table
// overwritten, and one digit changed inside an order row whose index entries still hold
// the old number (every page reads well; only a comparison of the index with its table
// finds it).
enum class Damage { Page, RowAgainstIndex };

struct DamageCase {
    Damage damage;
    const char* name;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// The page of the data file (1-based) that holds `offset`, and its b-tree page type.
int PageTypeAt(const QByteArray& file, qint64 offset, int pageSize)
{
    const qint64 page = offset / pageSize;
    const qint64 header = page * pageSize + (page == 0 ? 100 : 0);
    return header < file.size() ? int(uchar(file.at(header))) : -1;
}

// Prepares the damage through the program's connection (rows the damage needs); the bytes
// are changed later by Apply, behind the program's back.
class DamagedFile {
public:
    DamagedFile(Damage kind, const QString& data) : m_kind(kind), m_data(data) {}

    void Prepare()
    {
        BaseDao dao;
        if (m_kind == Damage::Page) {
            dao.ExecSql(QStringLiteral("CREATE TABLE Filler(a TEXT)"));
            dao.ExecSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                       "INSERT INTO Filler SELECT printf('%0500d', i) FROM n"));
        } else {
            dao.ExecSql(QStringLiteral("INSERT INTO SellOrders(OrderId, OrderDate, State, SellState, AllIncome) "
                                       "VALUES(?, '2026-03-01 10:00:00', 98, 91, 120)"),
                        {QString::fromLatin1(kOrder)});
        }
    }

    // Changes the file's bytes; says what it did in *what.
    void Apply(QString* what)
    {
        QFile f(m_data);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const int pageSize = BaseDao().Scalar(QStringLiteral("PRAGMA page_size")).toInt();
        if (m_kind == Damage::Page) {
            const int root = BaseDao().Scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Filler'")).toInt();
            ASSERT_GT(root, 1);
            ASSERT_TRUE(f.seek(qint64(root - 1) * pageSize + 12));
            f.write(QByteArray(pageSize - 12, char(0xAB)));
            *what = QStringLiteral("page %1 overwritten").arg(root);
            return;
        }
        // The number stands in the table's row once and in two indexes (order number,
        // salesperson's sales); only the row's copy (on a table leaf page, type 13) changes.
        const QByteArray bytes = f.readAll();
        int found = 0, rowsChanged = 0;
        for (qint64 at = bytes.indexOf(kOrder); at >= 0; at = bytes.indexOf(kOrder, at + 1)) {
            ++found;
            if (PageTypeAt(bytes, at, pageSize) != 13)
                continue;
            const qint64 digit = at + qstrlen(kOrder) - 1; // the last digit: 7 -> 8
            ASSERT_TRUE(f.seek(digit));
            f.write("8", 1);
            ++rowsChanged;
        }
        ASSERT_EQ(rowsChanged, 1) << "the order row was found " << rowsChanged << " times";
        ASSERT_GE(found, 2) << "the order number stands in its indexes too";
        *what = QStringLiteral("one digit of an order row changed");
    }

private:
    static constexpr const char* kOrder = "XS26030100000777";
    Damage m_kind;
    QString m_data;
};

// What SQLite's two checks say of a file, read on a connection of their own.
QString CheckOf(const QString& file, const char* pragma)
{
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, pragma, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else
            result = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// The temporary copies of backups in `folder`.
QStringList TemporaryCopies(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.tmp-journal")}, QDir::Files);
}

class DamagedDataFileTest : public LoginTest, public ::testing::WithParamInterface<DamageCase> {};

// A damaged data file: the login and the exit each say so once, in Chinese and naming the
// file, both backups keep their last good copy, and the exit ends.
TEST_P(DamagedDataFileTest, KeepsTheLastGoodBackupsAndTellsTheUser)
{
    const QString data = ProgramDir() + QStringLiteral("/Data/Kestal.mdb");
    DamagedFile damage(GetParam().damage, data);
    damage.Prepare();
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    const QString before = folder + QStringLiteral("/数据库备份_运行前.data");
    const QString after = folder + QStringLiteral("/数据库备份_运行后.data");
    QDir().mkpath(folder);
    for (const QString& copy : {before, after}) {
        QString why;
        ASSERT_TRUE(BackupDataFile(data, copy, &why)) << why.toStdString();
    }
    const QByteArray goodBefore = Bytes(before), goodAfter = Bytes(after);

    QString what;
    damage.Apply(&what);
    if (HasFatalFailure())
        return;
    SCOPED_TRACE(what.toStdString());
    EXPECT_NE(CheckOf(data, "PRAGMA integrity_check"), QStringLiteral("ok"));
    if (GetParam().damage == Damage::RowAgainstIndex)
        EXPECT_EQ(CheckOf(data, "PRAGMA quick_check"), QStringLiteral("ok")) << "the pages read well";

    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    WaitForBackgroundBackups();
    EXPECT_EQ(msgs.Texts().size(), 1) << msgs.Texts().join(QStringLiteral(" | ")).toStdString();
    const QString told = msgs.Texts().value(0);
    EXPECT_EQ(msgs.Entries().value(0).kind, QStringLiteral("warning"));
    EXPECT_TRUE(told.startsWith(QStringLiteral("数据库备份失败: 数据文件已损坏"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(data))) << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("。"))) << "every sentence ends with its full stop: " << told.toStdString();
    EXPECT_EQ(Bytes(before), goodBefore) << "the login's backup was replaced";

    msgs.Clear();
    msgs.Script({MessageService::Yes});
    QCloseEvent yes;
    QCoreApplication::sendEvent(Main(), &yes);
    EXPECT_TRUE(yes.isAccepted()) << "the exit ends";
    EXPECT_EQ(msgs.Texts().size(), 2) << msgs.Texts().join(QStringLiteral(" | ")).toStdString();
    const QString said = msgs.Texts().value(1);
    EXPECT_TRUE(said.startsWith(QStringLiteral("数据库备份失败: 数据文件已损坏"))) << said.toStdString();
    EXPECT_EQ(said.count(QStringLiteral("失败")), 1) << "reported once: " << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(data)));
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(after))) << "names the backup kept: " << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("。"))) << said.toStdString();
    EXPECT_EQ(Bytes(after), goodAfter) << "the exit's backup was replaced";
    for (const QString& copy : {before, after})
        EXPECT_EQ(IntegrityOf(copy), QStringLiteral("ok")) << copy.toStdString();
    EXPECT_TRUE(TemporaryCopies(folder).isEmpty()) << TemporaryCopies(folder).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(PendingBackgroundBackups(), 0);
}

// Waits (handling events) until `done` holds, at most `ms`; whether it came to hold.
bool WaitUntil(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

// Closes the main window as its close button does and answers "是" to the exit question;
// whether the window let itself be closed.
bool CloseMainAnsweringYes(QWidget* main, MessageRecorder& msgs)
{
    msgs.Script({MessageService::Yes});
    QCloseEvent yes;
    QCoreApplication::sendEvent(main, &yes);
    return yes.isAccepted();
}

// The exit's check hands over at once, as it does on a large data file.
class ExitCheckHandedOver {
public:
    ExitCheckHandedOver() : m_previous(ExitCheckWaitMs()) { SetExitCheckWaitMs(0); }
    ~ExitCheckHandedOver() { SetExitCheckWaitMs(m_previous); }

private:
    int m_previous;
};

// The exit's check is kept in the program, as where it cannot be handed over.
class ExitCheckKeptHere {
public:
    ExitCheckKeptHere() : m_previous(ExitCheckWaitMs()) { SetExitCheckWaitMs(3600 * 1000); }
    ~ExitCheckKeptHere() { SetExitCheckWaitMs(m_previous); }

private:
    int m_previous;
};

// The program started again and logged in, as the user does after an exit, its backups
// ended; false (and the test failed) when it did not start or log in.
bool StartAgainAndLogIn(MessageRecorder& msgs)
{
    msgs.Clear();
    TFindDatabaseFrm find;
    if (!GlobalObjFrm::StartUp(find)) {
        ADD_FAILURE() << "the program did not start again";
        return false;
    }
    TLoginFrm next;
    next.FormShow();
    next.Edit1->setText(QStringLiteral("admin"));
    next.Edit2->setText(QStringLiteral("admin"));
    if (!next.Button1Click(false)) {
        ADD_FAILURE() << "the login failed";
        return false;
    }
    WaitForBackgroundBackups();
    return true;
}

// The program started again and logged in, as the user does after an exit: what it told
// of a backup of the run before ("上次退出时..."; empty, and the test failed, unless once).
QString ToldOfTheLastRunAtTheNextStart(MessageRecorder& msgs)
{
    if (!StartAgainAndLogIn(msgs))
        return QString();
    const QStringList earlier = msgs.Texts().filter(QStringLiteral("上次退出时"));
    if (earlier.size() != 1) {
        ADD_FAILURE() << "told " << earlier.size() << " times: " << msgs.Texts().join(QStringLiteral(" | ")).toStdString();
        return QString();
    }
    return earlier.first();
}

// A check of the exit's copy that would keep the user waiting goes on after the program
// has ended, and the exit says nothing of it. The copy of a damaged file does not replace
// the last good copy there either: the next login says so, once, naming the data file and
// the copy kept.
TEST_P(DamagedDataFileTest, FoundAfterTheProgramEndedIsToldAtTheNextLogin)
{
    const QString data = ProgramDir() + QStringLiteral("/Data/Kestal.mdb");
    DamagedFile damage(GetParam().damage, data);
    damage.Prepare();
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    const QString after = folder + QStringLiteral("/数据库备份_运行后.data");
    QDir().mkpath(folder);
    QString why;
    ASSERT_TRUE(BackupDataFile(data, after, &why)) << why.toStdString();
    const QByteArray goodAfter = Bytes(after);
    QString what;
    damage.Apply(&what);
    if (HasFatalFailure())
        return;
    SCOPED_TRACE(what.toStdString());

    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    WaitForBackgroundBackups(); // its own warning is the other test's
    msgs.Clear();
    {
        ExitCheckHandedOver handedOver;
        EXPECT_TRUE(CloseMainAnsweringYes(Main(), msgs));
    }
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您确认要退出系统吗？")});
    GlobalObjFrm::FreeGlobals();
    const auto notes = [&folder] {
        return QDir(folder).entryList({QStringLiteral("数据库备份_运行后.data.*.备份失败.txt")}, QDir::Files);
    };
    ASSERT_TRUE(WaitUntil([&] { return !notes().isEmpty(); })) << "the check after the exit left no word";
    EXPECT_EQ(Bytes(after), goodAfter) << "the exit's backup was replaced";
    EXPECT_TRUE(WaitUntil([&] { return TemporaryCopies(folder).isEmpty(); }))
        << TemporaryCopies(folder).join(QLatin1Char(' ')).toStdString();

    // The next start of the program.
    const QString told = ToldOfTheLastRunAtTheNextStart(msgs);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.startsWith(QStringLiteral("数据库备份失败: "))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("数据文件已损坏"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(data))) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(after))) << "names the backup kept: " << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("。"))) << told.toStdString();
    EXPECT_TRUE(notes().isEmpty()) << "told once";
    EXPECT_EQ(Bytes(after), goodAfter);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedDataFileTest,
                         ::testing::Values(DamageCase{Damage::Page, "Page"},
                                           DamageCase{Damage::RowAgainstIndex, "RowAgainstIndex"}),
                         [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

// On a file whose check would keep the user waiting, the exit hands the check over and
// the program ends; the copy, checked after it has ended, then replaces the last one and
// holds what was saved before the exit.
TEST_F(LoginTest, ExitsCopyCheckedAfterTheProgramEndedReplacesTheLastOne)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    WaitForBackgroundBackups();
    const QString data = ProgramDir() + QStringLiteral("/Data/Kestal.mdb");
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    const QString after = folder + QStringLiteral("/数据库备份_运行后.data");
    ASSERT_TRUE(BackupDataFile(data, after));
    const QByteArray last = Bytes(after);
    BaseDao().ExecSql(QStringLiteral("UPDATE SysSetting SET SettingValue = 'shop@example.com' WHERE SettingType = 'MailAddr'"));
    msgs.Clear();
    {
        ExitCheckHandedOver handedOver;
        EXPECT_TRUE(CloseMainAnsweringYes(Main(), msgs));
    }
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您确认要退出系统吗？")});
    GlobalObjFrm::FreeGlobals();
    ASSERT_TRUE(WaitUntil([&] { return Bytes(after) != last && TemporaryCopies(folder).isEmpty(); }))
        << "the copy was not put in place; left: " << TemporaryCopies(folder).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(IntegrityOf(after), QStringLiteral("ok"));
    QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
    copy.setDatabaseName(after);
    ASSERT_TRUE(copy.open());
    {
        QSqlQuery q(copy);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT SettingValue FROM SysSetting WHERE SettingType = 'MailAddr'")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("shop@example.com"));
    }
    copy.close();
    copy = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.备份失败.txt")}, QDir::Files).isEmpty());
}

// The finisher of a handed-over check is stopped before its end (as when the computer is
// shut down right after the exit), while the exiting program held on to nothing.
class FinisherStopped {
public:
    FinisherStopped() { qputenv("VENDREL_TESTS_STOP_FINISHER", "1"); }
    ~FinisherStopped() { qunsetenv("VENDREL_TESTS_STOP_FINISHER"); }
};

// Whether a backup (or a finisher) still works on a temporary copy in `folder`: it holds
// the copy's lock.
bool ACopyIsWorkedOn(const QString& folder)
{
    for (const QString& name : TemporaryCopies(folder)) {
        const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + name).constData(),
                              O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
        ::close(fd);
        if (held)
            return true;
    }
    return false;
}

// The last exit's backup in the program's backup folder, made afresh once the login's own
// backup has ended; `last`: what it holds.
QString MadeLastExitBackup(QByteArray* last)
{
    WaitForBackgroundBackups();
    const QString after = AppPaths::ProgramDir() + QStringLiteral("/数据库备份/数据库备份_运行后.data");
    EXPECT_TRUE(BackupDataFile(AppPaths::ProgramDir() + QStringLiteral("/Data/Kestal.mdb"), after));
    *last = Bytes(after);
    return after;
}

// The last exit's backup made (MadeLastExitBackup) and another process holding a lock on
// its folder for up to 40 s.
struct LockedBackupFolder {
    QByteArray last;
    const QString after = MadeLastExitBackup(&last);
    const QString folder = QFileInfo(after).path();
    FolderLockHolder holder{folder, 40};
};

// How long the exit took, from the close button to the window's end, answering "是" to its
// question (messages recorded afresh); the window must let itself be closed.
qint64 ExitTakesMs(QWidget* main, MessageRecorder& msgs)
{
    msgs.Clear();
    QElapsedTimer exit;
    exit.start();
    EXPECT_TRUE(CloseMainAnsweringYes(main, msgs));
    return exit.elapsed();
}

// What the next login told of an exit's backup that did not come to its end: said so (not
// that a check failed), naming the backup kept, once.
void ExpectToldAsNotFinished(const QString& told, const QString& after)
{
    EXPECT_TRUE(told.startsWith(QStringLiteral("数据库备份失败: 上次退出时所做的备份没有完成: "))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("检查未通过"))) << "told as a failed check: " << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(after))) << "names the backup kept: " << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("。"))) << told.toStdString();
    const QString folder = QFileInfo(after).path();
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.备份失败.txt")}, QDir::Files).isEmpty()) << "told once";
}

// A handed-over check whose finisher never came to its end: the exit's backup was not
// made, and the next login says so once, naming the backup kept, which stays.
TEST_F(LoginTest, AnExitsCheckThatNeverEndedIsToldAtTheNextLogin)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    QByteArray last;
    const QString after = MadeLastExitBackup(&last);
    const QString folder = QFileInfo(after).path();
    msgs.Clear();
    {
        FinisherStopped stopped;
        ExitCheckHandedOver handedOver;
        EXPECT_TRUE(CloseMainAnsweringYes(Main(), msgs));
    }
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您确认要退出系统吗？")});
    GlobalObjFrm::FreeGlobals();
    ASSERT_TRUE(WaitUntil([&] { return !ACopyIsWorkedOn(folder); })) << "the finisher was not stopped";

    // The next start of the program.
    const QString told = ToldOfTheLastRunAtTheNextStart(msgs);
    ASSERT_FALSE(told.isEmpty());
    ExpectToldAsNotFinished(told, after);
    EXPECT_EQ(Bytes(after), last);
}

// The exit's backup waits for a lock another workstation holds: a window says so, the
// main window stays responsive, "取消" stops the backup, the last backup stays, and the
// cancellation is told once.
TEST_F(LoginTest, ExitBackupWaitingForALockIsShownAndCanBeCancelled)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    WaitForBackgroundBackups();
    const QString data = ProgramDir() + QStringLiteral("/Data/Kestal.mdb");
    const QString after = ProgramDir() + QStringLiteral("/数据库备份/数据库备份_运行后.data");
    ASSERT_TRUE(BackupDataFile(data, after));
    const QByteArray good = Bytes(after);
    DBMgr::SetLockWaitMs(120000);
    LockHolder holder(data);
    ASSERT_TRUE(holder.Held());
    CancelWhenWaiting cancel;
    msgs.Clear();
    msgs.Script({MessageService::Yes});
    QCloseEvent yes;
    QCoreApplication::sendEvent(Main(), &yes);
    DBMgr::SetLockWaitMs(15000);
    EXPECT_TRUE(yes.isAccepted());
    ASSERT_TRUE(cancel.Pressed()) << "no wait window was shown";
    EXPECT_TRUE(cancel.Text().contains(QStringLiteral("正在备份数据库"))) << cancel.Text().toStdString();
    EXPECT_TRUE(cancel.Text().contains(QStringLiteral("数据文件正被其他用户使用"))) << cancel.Text().toStdString();
    EXPECT_EQ(msgs.Texts(), QStringList({QStringLiteral("您确认要退出系统吗？"), BackupCancelledText()}));
    EXPECT_EQ(PendingBackgroundBackups(), 0);
    EXPECT_EQ(Bytes(after), good);
    EXPECT_TRUE(holder.Held());
}

// The exit's backup replaces the last one also when that one is dated ahead (a clock that
// ran ahead and was set right, a restore that keeps file times). The user's own files in
// the backup folder, named much like a copy or a note of the program's, stay as they are,
// and neither the exit nor the next start says a word of them.
TEST_F(LoginTest, ExitRenewsABackupDatedAheadAndLeavesTheUsersFiles)
{
    const QString data = ProgramDir() + QStringLiteral("/Data/Kestal.mdb");
    const QString folder = ProgramDir() + QStringLiteral("/数据库备份");
    const QString after = folder + QStringLiteral("/数据库备份_运行后.data");
    QDir().mkpath(folder);
    ASSERT_TRUE(BackupDataFile(data, after));
    {
        QFile f(after);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addYears(1), QFileDevice::FileModificationTime));
    }
    const QStringList users{QStringLiteral("report.data.tmp"), QStringLiteral("thesis.data.7-7.tmp"),
                            QStringLiteral("notes.data.final.tmp"), QStringLiteral("客户.备份失败.txt")};
    for (const QString& name : users) {
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("用户自己的文件 " + name).toUtf8());
        ASSERT_TRUE(f.flush()); // dated after the write, not by it: a file left long ago
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    }

    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    WaitForBackgroundBackups();
    BaseDao().ExecSql(QStringLiteral("UPDATE SysSetting SET SettingValue = 'renewed@example.com' WHERE SettingType = 'MailAddr'"));
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(QStringLiteral(" | ")).toStdString();
    msgs.Clear();
    EXPECT_TRUE(CloseMainAnsweringYes(Main(), msgs));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您确认要退出系统吗？")});
    GlobalObjFrm::FreeGlobals();
    const char* mail = "SELECT SettingValue FROM SysSetting WHERE SettingType = 'MailAddr'";
    EXPECT_TRUE(WaitUntil([&] { return CheckOf(after, mail) == QStringLiteral("renewed@example.com"); }))
        << "the backup dated ahead was kept: " << CheckOf(after, mail).toStdString();

    ASSERT_TRUE(StartAgainAndLogIn(msgs));
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(QStringLiteral(" | ")).toStdString();
    for (const QString& name : users)
        EXPECT_EQ(Bytes(folder + QLatin1Char('/') + name), ("用户自己的文件 " + name).toUtf8()) << name.toStdString();
}

// Another program holds a lock on the backup folder (a program reading the folder may):
// the exit ends within seconds all the same, as it hands its backup over; that backup
// waits for the folder a few seconds at most, after the program has ended, and leaves the
// last backup as it was. The next login says the exit's backup did not come to its end,
// and why (not that a check failed), once.
TEST_F(LoginTest, ExitWithTheBackupFolderLockedElsewhereEndsAndTheNextLoginTells)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    LockedBackupFolder locked;
    ASSERT_TRUE(locked.holder.Held());
    const QString &after = locked.after, &folder = locked.folder;
    const QByteArray& last = locked.last;
    EXPECT_LT(ExitTakesMs(Main(), msgs), 12000) << "the exit waited for the folder";
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您确认要退出系统吗？")});
    GlobalObjFrm::FreeGlobals();
    ASSERT_TRUE(WaitUntil([&] { return !ACopyIsWorkedOn(folder); })) << "the backup after the exit never gave up";
    EXPECT_EQ(Bytes(after), last);
    locked.holder.Release();

    const QString told = ToldOfTheLastRunAtTheNextStart(msgs);
    ASSERT_FALSE(told.isEmpty());
    ExpectToldAsNotFinished(told, after);
    EXPECT_TRUE(told.contains(QStringLiteral("备份文件夹"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("正被其他程序占用"))) << told.toStdString();
}

// Where the exit keeps its backup's check (it cannot hand it over), a lock another program
// holds on the backup folder is waited for in the exit's wait window, and its "取消" ends
// the wait at once: the last backup stays, and the cancellation is told.
TEST_F(LoginTest, ExitWaitingForALockedBackupFolderEndsOnCancel)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    LockedBackupFolder locked;
    ASSERT_TRUE(locked.holder.Held());
    const QString &after = locked.after, &folder = locked.folder;
    const QByteArray& last = locked.last;
    ExitCheckKeptHere keptHere;
    CancelWhenWaiting cancel;
    EXPECT_LT(ExitTakesMs(Main(), msgs), 12000) << "取消 did not end the wait";
    ASSERT_TRUE(cancel.Pressed()) << "no wait window was shown";
    // Well within the folder's wait of a few seconds, which ends the exit on its own.
    EXPECT_LT(cancel.MsSincePressed(), 2000) << "取消 did not end the wait";
    EXPECT_TRUE(cancel.Text().contains(QStringLiteral("正在备份数据库"))) << cancel.Text().toStdString();
    EXPECT_EQ(msgs.Texts(), QStringList({QStringLiteral("您确认要退出系统吗？"), BackupCancelledText()}));
    EXPECT_EQ(PendingBackgroundBackups(), 0);
    EXPECT_EQ(Bytes(after), last);
    EXPECT_TRUE(TemporaryCopies(folder).isEmpty()) << TemporaryCopies(folder).join(QLatin1Char(' ')).toStdString();
}

// A backup folder set as a relative path lies below the program folder, as the default
// one does, wherever the program was started from: the login's and the exit's backups go
// there.
TEST_F(LoginTest, ARelativeBackupFolderLiesBelowTheProgramFolder)
{
    const QString startedFrom = ProgramDir() + QStringLiteral("/启动位置");
    ASSERT_TRUE(QDir().mkpath(startedFrom));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedFrom));
    GetCommonInfo()->SetBakDataPath(QStringLiteral("我的备份"));
    const bool in = LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false);
    WaitForBackgroundBackups();
    const QString folder = ProgramDir() + QStringLiteral("/我的备份");
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/数据库备份_运行前.data")));
    if (in) {
        EXPECT_TRUE(CloseMainAnsweringYes(Main(), msgs));
        GlobalObjFrm::FreeGlobals();
        EXPECT_TRUE(WaitUntil([&] { return QFile::exists(folder + QStringLiteral("/数据库备份_运行后.data")); }));
    }
    EXPECT_FALSE(QFileInfo::exists(startedFrom + QStringLiteral("/我的备份"))) << "a backup folder below the working folder";
    QDir::setCurrent(previous);
    EXPECT_TRUE(in);
}

TEST_F(LoginTest, OutOfRangeModuleIdShowsModuleZero)
{
    for (int bad : {11, -3, 99}) {
        SetMainModuleId(bad);
        TMainFrm main;
        EXPECT_EQ(main.CurrentMainModule(), 0) << bad;
        EXPECT_EQ(main.Container()->CurrentModule(), 0) << bad;
    }
    SetMainModuleId(10);
    TMainFrm help;
    EXPECT_EQ(help.Container()->CurrentModule(), 10);
}

TEST_F(LoginTest, DatabaseSettingsDefaultsAndNotice)
{
    TDatabaseSettingFrm frm;
    frm.FormShow();
    frm.Button2Click();
    EXPECT_EQ(QDir::fromNativeSeparators(frm.Edit1->text()), AppPaths::DefaultDataFilePath());
    frm.Button4Click();
    frm.Button5Click();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(QDir::fromNativeSeparators(LoadIniInfo().DataPath), ProgramDir() + QStringLiteral("/Data/Kestal.mdb"));

    msgs.Clear();
    FileDialogs::SetChooser([this](FileDialogs::Kind, const QString&, const QString&) {
        return ProgramDir() + QStringLiteral("/其他/Kestal.mdb");
    });
    frm.FormShow();
    frm.Button1Click();
    frm.Button5Click();
    EXPECT_EQ(msgs.Texts(), QStringList({QStringLiteral("保存成功!"), QStringLiteral("您改变了数据库文件的路径,将在下次启动时生效!")}));
    EXPECT_EQ(LoadIniInfo().DataPath, ProgramDir() + QStringLiteral("/其他/Kestal.mdb"));
    // The running program keeps its data file.
    EXPECT_EQ(QDir::fromNativeSeparators(GetCommonInfo()->DataPath), ProgramDir() + QStringLiteral("/Data/Kestal.mdb"));
}

// A new backup folder is stored and used from the next start, which "确定" says as it says
// for a new data file; the default folder chosen again where none was set is no change.
TEST_F(LoginTest, DatabaseSettingsSayANewBackupFolderIsUsedFromTheNextStart)
{
    const QString running = GetCommonInfo()->BakDataPath;
    const QString folder = ProgramDir() + QStringLiteral("/其他备份");
    const QString file = ProgramDir() + QStringLiteral("/其他/Kestal.mdb");
    FileDialogs::SetChooser([&](FileDialogs::Kind kind, const QString&, const QString&) {
        return kind == FileDialogs::Kind::Folder ? folder + QLatin1Char('/') : file;
    });
    TDatabaseSettingFrm frm;
    const QString backupOnly = QStringLiteral("您改变了数据库备份路径,将在下次启动时生效!");
    const struct {
        const char* what;
        std::function<void()> change;
        QStringList told;
    } cases[] = {
        {"the default folder again", [&] { ASSERT_TRUE(PressShown(frm.Button4)); }, {QStringLiteral("保存成功!")}},
        {"another folder", [&] { ASSERT_TRUE(PressShown(frm.Button3)); }, {QStringLiteral("保存成功!"), backupOnly}},
        {"the same folder again", [&] { ASSERT_TRUE(PressShown(frm.Button3)); }, {QStringLiteral("保存成功!")}},
        {"the default folder and another data file",
         [&] {
             ASSERT_TRUE(PressShown(frm.Button4));
             ASSERT_TRUE(PressShown(frm.Button1));
         },
         {QStringLiteral("保存成功!"), QStringLiteral("您改变了数据库文件的路径和数据库备份路径,将在下次启动时生效!")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frm.show();
        QCoreApplication::processEvents();
        c.change();
        msgs.Clear();
        ASSERT_TRUE(PressShown(frm.Button5));
        EXPECT_EQ(msgs.Texts(), c.told);
        EXPECT_FALSE(frm.isVisible());
    }
    EXPECT_EQ(LoadIniInfo().DataPath, file);
    EXPECT_EQ(AppPaths::BackupDirFromSetting(LoadIniInfo().BakDataPath), AppPaths::DefaultBackupDir() + QLatin1Char('/'));
    // The running program keeps the folder it started with.
    EXPECT_EQ(GetCommonInfo()->BakDataPath, running);
}

// "默认路径" of the data file followed by "确定" says that the next start opens another file
// when the stored path names another one, and says nothing more when it names the default
// file already (an empty path is the default file). "重新选择" says it for any file chosen;
// the button pressed last decides.
TEST_F(LoginTest, DatabaseSettingsSayTheDefaultDataFileIsUsedFromTheNextStart)
{
    const QString other = ProgramDir() + QStringLiteral("/其他/Kestal.mdb");
    const QString folder = ProgramDir() + QStringLiteral("/其他备份");
    const QString defaultFile = QDir::toNativeSeparators(AppPaths::DefaultDataFilePath());
    FileDialogs::SetChooser([&](FileDialogs::Kind kind, const QString&, const QString&) {
        return kind == FileDialogs::Kind::Folder ? folder : other;
    });
    const QString saved = QStringLiteral("保存成功!");
    const QString dataOnly = QStringLiteral("您改变了数据库文件的路径,将在下次启动时生效!");
    TDatabaseSettingFrm frm;
    const struct {
        const char* what;
        QString stored; // the data path stored before
        std::function<void()> change;
        QStringList told;
        QString storedAfter;
    } cases[] = {
        {"the default instead of another file", other, [&] { ASSERT_TRUE(PressShown(frm.Button2)); },
         {saved, dataOnly}, defaultFile},
        {"the default again", defaultFile, [&] { ASSERT_TRUE(PressShown(frm.Button2)); }, {saved}, defaultFile},
        {"the default where none was set", QString(), [&] { ASSERT_TRUE(PressShown(frm.Button2)); }, {saved},
         defaultFile},
        {"the default instead of another file and another backup folder", other,
         [&] {
             ASSERT_TRUE(PressShown(frm.Button2));
             ASSERT_TRUE(PressShown(frm.Button3));
         },
         {saved, QStringLiteral("您改变了数据库文件的路径和数据库备份路径,将在下次启动时生效!")}, defaultFile},
        {"the same file chosen again", other, [&] { ASSERT_TRUE(PressShown(frm.Button1)); }, {saved, dataOnly}, other},
        {"another file chosen, then the default that is stored", defaultFile,
         [&] {
             ASSERT_TRUE(PressShown(frm.Button1));
             ASSERT_TRUE(PressShown(frm.Button2));
         },
         {saved}, defaultFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IniInfo ini = LoadIniInfo();
        ini.DataPath = c.stored;
        ini.BakDataPath.clear();
        SaveIniInfo(ini);
        frm.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(frm.Edit1->text(), c.stored);
        c.change();
        msgs.Clear();
        ASSERT_TRUE(PressShown(frm.Button5));
        EXPECT_EQ(msgs.Texts().join(QLatin1Char('|')).toStdString(), c.told.join(QLatin1Char('|')).toStdString());
        EXPECT_FALSE(frm.isVisible());
        EXPECT_EQ(LoadIniInfo().DataPath, c.storedAfter);
    }
    // The running program keeps its data file.
    EXPECT_EQ(QDir::fromNativeSeparators(GetCommonInfo()->DataPath), AppPaths::DefaultDataFilePath());
}

// A data file with two names (hard links), which the next start would refuse, is refused
// by "确定" with the start's reason: nothing is stored, the window stays with the path
// focused. With one name again the same path is stored.
TEST_F(LoginTest, DatabaseSettingsRefuseADataFileWithTwoNames)
{
    const QString before = LoadIniInfo().DataPath;
    const QString first = ProgramDir() + QStringLiteral("/其他/Kestal.mdb");
    const QString second = ProgramDir() + QStringLiteral("/其他/副本.mdb");
    CopyShippedDatabase(first);
    ASSERT_EQ(link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);
    FileDialogs::SetChooser([second](FileDialogs::Kind, const QString&, const QString&) { return second; });
    TDatabaseSettingFrm frm;
    frm.FormShow();
    ASSERT_TRUE(PressShown(frm.Button1));
    ASSERT_EQ(frm.Edit1->text(), second);
    ASSERT_TRUE(PressShown(frm.Button5));
    EXPECT_EQ(msgs.Texts(), QStringList{DBMgr::SecondNameReason(second)});
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("2个名称(硬链接)"))) << msgs.Last().toStdString();
    EXPECT_EQ(LoadIniInfo().DataPath, before);
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(frm.focusWidget(), frm.Edit1);

    msgs.Clear();
    ASSERT_EQ(unlink(QFile::encodeName(first).constData()), 0);
    ASSERT_TRUE(PressShown(frm.Button5));
    EXPECT_EQ(msgs.Texts(), QStringList({QStringLiteral("保存成功!"), QStringLiteral("您改变了数据库文件的路径,将在下次启动时生效!")}));
    EXPECT_EQ(LoadIniInfo().DataPath, second);
}

// The path edits take no typing, but Escape still closes the window and changes nothing.
TEST_F(LoginTest, DatabaseSettingsCloseOnEscapeFromThePathEdits)
{
    const QString before = LoadIniInfo().DataPath;
    TDatabaseSettingFrm frm;
    frm.show();
    frm.Edit1->setFocus();
    QTest::keyClick(frm.Edit1, Qt::Key_A);
    EXPECT_EQ(frm.Edit1->text(), QDir::toNativeSeparators(before)) << "typing is refused";
    QTest::keyClick(frm.Edit1, Qt::Key_Escape);
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(frm.result(), QDialog::Rejected);
    EXPECT_EQ(LoadIniInfo().DataPath, before);
    EXPECT_TRUE(msgs.Texts().isEmpty());
}

} // namespace
