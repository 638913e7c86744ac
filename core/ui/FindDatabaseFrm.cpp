#include "core/ui/FindDatabaseFrm.h"

#include "core/AppPaths.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/IniFile.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/ScreenFit.h"
#include "core/ui/kit/WaitDlg.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TFindDatabaseFrm::TFindDatabaseFrm(QWidget* parent) : FrmBase(QStringLiteral("FindDatabaseFrm"), QStringLiteral("数据库路径设置"), parent)
{
    resize(420, 260);
    QVBoxLayout* outer = PaddedOuter();

    auto* title = new QLabel(QStringLiteral("连接数据库"), this);
    title->setObjectName(QStringLiteral("Label5"));
    title->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    outer->addWidget(title);

    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto* p1 = new QGridLayout(panel1);
    Label1 = new QLabel(QStringLiteral("无法连接到您设置的或默认路径下的数据库文件,请重新输入有效的数据库文件路径!"), panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // The reason may name up to three long paths: it wraps at the window's width, the
    // window grows for it within the screen (FitReason) and it scrolls beyond that.
    ReasonScroll = new QScrollArea(panel1);
    ReasonScroll->setObjectName(QStringLiteral("ReasonScroll"));
    ReasonScroll->setFrameShape(QFrame::NoFrame);
    ReasonScroll->setWidgetResizable(true);
    ReasonScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ReasonScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ReasonScroll->viewport()->setAutoFillBackground(false);
    ReasonLabel = new QLabel;
    ReasonLabel->setObjectName(QStringLiteral("ReasonLabel"));
    ReasonLabel->setWordWrap(true);
    ReasonLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ReasonLabel->setAutoFillBackground(false);
    ReasonScroll->setWidget(ReasonLabel);
    ReasonScroll->hide();
    Edit1 = new QLineEdit(panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("浏览"), panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    p1->addWidget(Label1, 0, 0, 1, 2);
    p1->addWidget(ReasonScroll, 1, 0, 1, 2);
    p1->addWidget(Edit1, 2, 0);
    p1->addWidget(Button1, 2, 1);
    outer->addWidget(panel1);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* p2 = new QGridLayout(Panel2);
    Edit2 = new QLineEdit(Panel2);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(Panel2);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit4 = new QLineEdit(Panel2);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setEchoMode(QLineEdit::Password);
    p2->addWidget(new QLabel(QStringLiteral("数据库服务器地址："), Panel2), 0, 0);
    p2->addWidget(Edit2, 0, 1);
    p2->addWidget(new QLabel(QStringLiteral("数据库登录名称："), Panel2), 1, 0);
    p2->addWidget(Edit3, 1, 1);
    p2->addWidget(new QLabel(QStringLiteral("数据库登陆密码："), Panel2), 2, 0);
    p2->addWidget(Edit4, 2, 1);
    p2->addWidget(new QLabel(QStringLiteral("连接数据库服务器上的数据库。"), Panel2), 3, 0, 1, 2);
    p2->addWidget(new QLabel(QStringLiteral("请向管理员索取服务器地址和登录信息。"), Panel2), 4, 0, 1, 2);
    outer->addWidget(Panel2);
    // The room the window has to spare lies above its buttons: the title and the texts
    // under it stay together at the top, however many of them show.
    outer->addStretch(1);

    auto* buttons = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("保存"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button4 = new QPushButton(QStringLiteral("测试连接"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button3 = new QPushButton(QStringLiteral("退出"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button4);
    buttons->addWidget(Button3);
    outer->addLayout(buttons);

    MakePictureButton(Button2, [this] { Button2Click(); });
    MakePictureButton(Button1, [this] { Button1Click(); });
    MakePictureButton(Button3, [this] { Button3Click(); });
    MakePictureButton(Button4, [this] { Button4Click(); });
}

int TFindDatabaseFrm::ShowFindDatabase(const QString& reason, bool locked)
{
    FormShow();
    Label1->setVisible(!locked);
    ReasonLabel->setText(reason);
    ReasonScroll->setVisible(!reason.isEmpty());
    FitReason();
    return RunModal(this);
}

void TFindDatabaseFrm::FitReason()
{
    constexpr int kWidth = 420, kHeight = 260;
    // Room a window manager's frame takes around the window.
    constexpr int kFrameRoom = 60;
    const QRect area = AvailableArea(this);
    const QSize most = area.isEmpty() ? QSize(kWidth, kHeight)
                                      : QSize(qMax(kWidth, area.width() - kFrameRoom), qMax(kHeight, area.height() - kFrameRoom));
    // The reason's height, set here anew at each showing; the panel holding it is told, as
    // the window's layout keeps the panel's sizes until then.
    auto reasonHeight = [this](int least, int most) {
        ReasonScroll->setMinimumHeight(least);
        ReasonScroll->setMaximumHeight(most);
        ReasonScroll->parentWidget()->updateGeometry();
    };
    reasonHeight(0, QWIDGETSIZE_MAX);
    ReasonScroll->setFocusPolicy(Qt::NoFocus);
    if (ReasonScroll->isHidden()) {
        resize(kWidth, kHeight);
        return;
    }
    // The window is not laid out yet: the reason's room is the window's width less the
    // margins of the window and of the panel around it.
    auto sides = [](const QWidget* w) {
        const QMargins m = w->layout()->contentsMargins() + w->contentsMargins();
        return m.left() + m.right();
    };
    const int around = sides(this) + sides(ReasonScroll->parentWidget());
    // Wider, within the screen, where a piece of the reason that cannot wrap (a long folder
    // name) is wider than its room.
    const int width = qBound(kWidth, ReasonLabel->minimumSizeHint().width() + around, most.width());
    // Taller, within the screen, for every line of the reason at that width; beyond the
    // screen the reason scrolls.
    const int lines = ReasonLabel->heightForWidth(width - around);
    reasonHeight(lines, lines);
    int height = heightForWidth(width);
    if (height < 0)
        height = sizeHint().height();
    if (height > most.height()) {
        const int shown = qMax(3 * fontMetrics().height(), lines - (height - most.height()));
        reasonHeight(shown, shown);
        ReasonScroll->setFocusPolicy(Qt::StrongFocus); // scrolled with the keys too
        height = most.height();
    }
    resize(width, qMax(kHeight, height));
}

QSqlDatabase TFindDatabaseFrm::OpenShowingWait(QWidget* owner, const QString& path, QString* why, bool* locked,
                                              bool* byNames)
{
    WaitDlg wait(owner);
    const QString text = QStringLiteral("正在打开数据文件 %1\n\n该文件正被其他用户或程序使用(已锁定),程序正在等待它被释放,"
                                        "最多等待 %2 秒。不想再等时请按“取消”。")
                             .arg(QDir::toNativeSeparators(path))
                             .arg(DBMgr::LockWaitMs() / 1000);
    DBMgr::ScopedLockWaitObserver watch([&](int waitedMs) { return wait.Poll(waitedMs, text); });
    return DBMgr::OpenDataFile(path, why, locked, byNames);
}

void TFindDatabaseFrm::FormShow()
{
    Edit1->clear();
    Connected = false;
    SelectedFile.clear();
    setWindowTitle(QStringLiteral("数据库路径设置"));
    Button4->setEnabled(false);
    Panel2->hide();
}

bool TFindDatabaseFrm::eventFilter(QObject* watched, QEvent* event)
{
    // The path is only filled by the dialog: typing is swallowed. Copying, Tab and
    // Shift+Tab and Escape (leaving the window) still work there.
    if (watched == Edit1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::InputMethod
            || !(key->matches(QKeySequence::Copy) || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
                 || key->key() == Qt::Key_Escape))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFindDatabaseFrm::Button1Click()
{
    const QString file = FileDialogs::OpenFile(this, QStringLiteral("选择数据库文件"));
    if (!file.isEmpty())
        Edit1->setText(file);
}

void TFindDatabaseFrm::Button2Click()
{
    const QString path = Edit1->text();
    if (path.isEmpty()) {
        Msg().Information(this, QStringLiteral("路径为空!"));
        return;
    }
    if (Connected && Connection.isValid()) {
        const QString name = Connection.connectionName();
        Connection.close();
        Connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QString why;
    bool locked = false;
    bool byNames = false;
    Connection = OpenShowingWait(this, path, &why, &locked, &byNames);
    Connected = Connection.isValid();
    if (!Connected) {
        // A locked file is no invalid one, nor is a file refused for its names before it
        // was read: only the reason is told.
        Msg().Information(this, locked || byNames
                                    ? why
                                    : QStringLiteral("无法打开") + path + QStringLiteral("路径上数据库文件无效! 请重新选择!")
                                          + (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
        return;
    }
    SelectedFile = path;
    IniInfo ini;
    ini.DataPath = SelectedFile;
    ini.BakDataPath = AppPaths::DefaultBackupDir();
    try {
        SaveIniInfo(ini);
    } catch (const std::exception& e) {
        Msg().Warning(this, QStringLiteral("无法保存数据库路径: ") + QString::fromUtf8(e.what()));
    }
    GetCommonInfo()->SetDataPath(ini.DataPath);
    GetCommonInfo()->SetBakDataPath(ini.BakDataPath);
    AppPaths::SetDataFilePath(ini.DataPath);
    accept();
}

void TFindDatabaseFrm::Button3Click() { reject(); }

void TFindDatabaseFrm::Button4Click()
{
    // Database servers are not supported by this program; the test always fails.
    Msg().Information(this, QStringLiteral("连接数据库服务器失败!"));
}
