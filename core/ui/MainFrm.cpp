#include "core/ui/MainFrm.h"

#include "core/AppPaths.h"
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/DbBackup.h"
#include "core/IniFile.h"
#include "core/ModuleSlots.h"
#include "core/ui/Artwork.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ScreenFit.h"
#include "core/ui/kit/Theme.h"
#include "core/ui/kit/WaitDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kClientWidth = 1004;
constexpr int kBannerHeight = 96;
constexpr int kLeftBarWidth = 234;
constexpr int kLeftBarHeight = 43 * 11 + 70;

QString DateText(const QDate& d)
{
    return QStringLiteral("当前日期: %1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

// The menu bar's look from the program's style, with the keyboard's way in that desktop
// programs have: Alt pressed and released alone marks the first menu (the arrow keys then
// go over the menus, Enter or Down opens one, Esc leaves).
class MenuKeysStyle : public QProxyStyle {
public:
    MenuKeysStyle() : QProxyStyle(QApplication::style()->name()) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

TMainFrm::TMainFrm(QWidget* parent) : FrmBase(QStringLiteral("MainFrm"), QString(), parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::MainWindowColor());
    setPalette(pal);
    setAutoFillBackground(true);

    QVBoxLayout* outer = Outer();

    m_menu = new QMenuBar(this);
    m_menu->setObjectName(QStringLiteral("MainMenu1"));
    auto* menuStyle = new MenuKeysStyle;
    menuStyle->setParent(m_menu);
    m_menu->setStyle(menuStyle);
    Theme::DressBarOnDark(m_menu);
    outer->setMenuBar(m_menu);

    auto* body = new QWidget(this);
    body->setFixedSize(kClientWidth, kBannerHeight + kLeftBarHeight);
    outer->addWidget(body);

    m_banner = new QLabel(body);
    m_banner->setObjectName(QStringLiteral("Image2"));
    m_banner->setGeometry(0, 0, kClientWidth, kBannerHeight);
    m_banner->setPixmap(Artwork::Banner(kClientWidth, kBannerHeight));

    m_leftBar = new QLabel(body);
    m_leftBar->setObjectName(QStringLiteral("Image3"));
    m_leftBar->setGeometry(0, kBannerHeight, kLeftBarWidth, kLeftBarHeight);
    m_leftBar->setPixmap(Artwork::LeftBar(kLeftBarWidth, kLeftBarHeight));
    m_leftBar->setMouseTracking(true);
    m_leftBar->installEventFilter(this);
    // Tab reaches the left bar (a click gives it no focus): Up and Down choose a module.
    m_leftBar->setFocusPolicy(Qt::TabFocus);

    for (int i = 0; i < 10; ++i) {
        auto* h = new QLabel(m_leftBar);
        h->setObjectName(QStringLiteral("Image%1").arg(8 + i));
        h->setPixmap(Artwork::LeftBarHighlight(207, 43, ModuleSlots::ModuleName(i)));
        h->setGeometry(9, 43 + 43 * i, 207, 43);
        h->installEventFilter(this);
        h->hide();
        m_highlights << h;
    }
    m_leftFrame = new KeyboardReach::FocusFrame(m_leftBar, m_highlights.first());

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    Theme::DressBarOnDark(m_statusBar);
    // The panels together are wider than the window: panel 4, which stays empty, gives up
    // what is missing. No panel's text may change the bar's size, or the fixed-size
    // window would widen while a function's name shows in panel 6.
    const int widths[8] = {100, 140, 130, 150, 150, 140, 200, 50};
    for (int i = 0; i < 8; ++i) {
        auto* l = new QLabel(m_statusBar);
        l->setObjectName(QStringLiteral("Panel%1").arg(i));
        if (i == 4) {
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            l->setMaximumWidth(widths[i]);
        } else if (i == 3) {
            // The date is shown whole in the font in use (digits are all as wide).
            l->setText(DateText(QDate(2000, 12, 30)));
            l->setFixedWidth(std::max(widths[i], l->sizeHint().width()));
            l->clear();
        } else {
            l->setFixedWidth(widths[i]);
        }
        m_statusBar->addWidget(l, i == 4 ? 1 : 0);
        m_panels << l;
    }
    outer->addWidget(m_statusBar);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    // Nearly as tall as a 1024x768 screen: placed by the system, it opened with its title
    // bar above the screen.
    OpenInAvailableArea(this);

    // Current main module from the settings; an out-of-range value shows module 0.
    int module = GetMainModuleId();
    if (module < 0 || module >= ModuleSlots::kModuleCount)
        module = 0;
    m_currentModule = module;

    m_container = new TFrmContainer(body);
    m_container->setGeometry(kLeftBarWidth, kBannerHeight, kClientWidth - kLeftBarWidth, kLeftBarHeight);
    m_container->Init(m_statusBar);
    m_container->ShowModule(m_currentModule);
    m_container->installEventFilter(this);
    m_hovered = m_currentModule;

    const QList<ModuleSlots::MenuTop>& menu = ModuleSlots::MainMenu();
    for (int t = 0; t < menu.size(); ++t) {
        QMenu* top = m_menu->addMenu(menu[t].caption);
        top->setObjectName(menu[t].objectName);
        for (const ModuleSlots::MenuItem& item : menu[t].items) {
            QAction* a = top->addAction(item.caption);
            a->setObjectName(item.objectName);
            a->setVisible(!item.hidden);
            const int s = item.slotIndex;
            connect(a, &QAction::triggered, this, [this, t, s] { Guard([&] { MenuItemClick(t, s); }); });
        }
    }

    // F10 opens the first menu (the arrow keys then go over the menus and their items,
    // Esc closes the menu and then leaves the bar).
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] {
        if (!m_menu->actions().isEmpty())
            m_menu->setActiveAction(m_menu->actions().first());
    });

    m_panels[0]->setText(QStringLiteral("Brisa电商进销存"));
    setWindowTitle(QStringLiteral("Brisa电商进销存系统V30"));
}

QWidget* TMainFrm::LeftBar() const { return m_leftBar; }

void TMainFrm::ShowKeyboardChoice()
{
    for (QLabel* h : m_highlights)
        h->hide();
    if (m_hovered < 0 || m_hovered > 9)
        m_hovered = std::clamp(m_currentModule, 0, 9);
    m_highlights[m_hovered]->show();
    m_leftFrame->DrawOn(m_highlights[m_hovered]);
}

void TMainFrm::StepModule(int step)
{
    if (m_hovered < 0 || m_hovered > 9)
        m_hovered = std::clamp(m_currentModule, 0, 9);
    else
        m_hovered = std::clamp(m_hovered + step, 0, 9);
    ShowKeyboardChoice();
}

void TMainFrm::EnterModule()
{
    ShowKeyboardChoice();
    HighlightPress();
    HighlightRelease();
    if (ModuleSlots::SlotCount(m_currentModule) > 0) {
        m_container->HoverSlot(0);
        m_container->setFocus(Qt::TabFocusReason);
    }
}

QString TMainFrm::PanelText(int panel) const { return m_panels.value(panel) ? m_panels[panel]->text() : QString(); }

void TMainFrm::SetPanel(int panel, const QString& text)
{
    if (QLabel* l = m_panels.value(panel))
        l->setText(text);
}

void TMainFrm::FormShow()
{
    for (QLabel* h : m_highlights)
        h->hide();
    // The keyboard starts on the current module of the left bar.
    m_hovered = std::clamp(m_currentModule, 0, 9);
    m_leftBar->setFocus(Qt::OtherFocusReason);
    const LoginInfo* info = GetCommonInfo()->LoginInfo;
    SetPanel(1, QStringLiteral("当前用户: ") + (info ? info->UserName : QString()));
    SetPanel(2, QStringLiteral("所在用户组: ") + (info ? info->AuthGroupName : QString()));
    const QDate today = QDate::currentDate();
    SetPanel(3, DateText(today));
    SetPanel(5, QStringLiteral("当前主模块: ") + ModuleSlots::ModuleName(m_hovered));
}

void TMainFrm::LeftBarMouseMove(int x, int y)
{
    for (QLabel* h : m_highlights)
        h->hide();
    if (y > 43 && x < 216) {
        const int i = (y - 43) / 43;
        if (i >= 0 && i <= 9) {
            m_highlights[i]->show();
            m_hovered = i;
        }
    }
}

void TMainFrm::HighlightPress()
{
    if (m_hovered < 0 || m_hovered > 9)
        return;
    m_highlights[m_hovered]->move(m_highlights[m_hovered]->pos() + QPoint(0, 1));
    m_container->ShowModule(m_hovered);
    m_currentModule = m_hovered;
    SetPanel(5, QStringLiteral("当前主模块: ") + ModuleSlots::ModuleName(m_currentModule));
    SetPanel(6, QString());
}

void TMainFrm::HighlightRelease()
{
    if (m_hovered < 0 || m_hovered > 9)
        return;
    m_highlights[m_hovered]->move(m_highlights[m_hovered]->pos() - QPoint(0, 1));
}

void TMainFrm::MenuItemClick(int topIndex, int itemIndex)
{
    SetPanel(5, QStringLiteral("当前主模块: ") + ModuleSlots::ModuleName(topIndex));
    SetPanel(6, QStringLiteral("当前功能模块: ")
                    + ModuleSlots::SlotAt(ModuleSlots::SlotId(topIndex, itemIndex)).name);
    m_container->OpenModulForm(topIndex, itemIndex);
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_leftBar || watched == m_container) {
        const QEvent::Type t = event->type();
        if (watched == m_leftBar && t == QEvent::FocusIn) {
            ShowKeyboardChoice();
        } else if (watched == m_leftBar && t == QEvent::FocusOut) {
            // A window opened from here borrows the keyboard; any other move leaves the bar.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                for (QLabel* h : m_highlights)
                    h->hide();
        } else if (t == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            if (plain && watched == m_container && key->key() == Qt::Key_Left) {
                m_leftBar->setFocus(Qt::BacktabFocusReason);
                return true;
            }
            if (plain && watched == m_leftBar) {
                switch (key->key()) {
                case Qt::Key_Up: Guard([this] { StepModule(-1); }); return true;
                case Qt::Key_Down: Guard([this] { StepModule(1); }); return true;
                case Qt::Key_Right:
                case Qt::Key_Return:
                case Qt::Key_Enter:
                case Qt::Key_Space:
                    if (!key->isAutoRepeat())
                        Guard([this] { EnterModule(); });
                    return true;
                default: break;
                }
            }
        }
    }
    if (watched == m_leftBar && event->type() == QEvent::MouseMove) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        LeftBarMouseMove(p.x(), p.y());
    } else if (auto* h = qobject_cast<QLabel*>(watched); h && m_highlights.contains(h)) {
        if (event->type() == QEvent::MouseButtonPress) {
            HighlightPress();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            HighlightRelease();
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            const QPoint p = h->mapTo(m_leftBar, static_cast<QMouseEvent*>(event)->position().toPoint());
            LeftBarMouseMove(p.x(), p.y());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TMainFrm::SaveOnExit()
{
    try {
        SetMainModuleId(m_currentModule);
    } catch (const std::exception& e) {
        Msg().Warning(this, QStringLiteral("无法保存当前主模块: ") + QString::fromUtf8(e.what()));
    }
    DBMgr* mgr = GetDBMgr();
    if (!mgr) {
        Msg().Warning(this, QStringLiteral("数据库备份失败: 数据库未连接"));
        return;
    }
    // The copy is made on a thread of its own, so the window stays responsive; when it
    // takes a while (a lock held by another workstation, a large file) a window says what
    // the program waits for and lets the user stop it. The login's backup, when it is
    // still running, is waited for (and stopped) together with it. Once the exit has
    // waited ExitCheckWaitMs, the checks of the copies are handed over to a process that
    // finishes them after the program has ended (on a large file the whole check takes
    // several times as long as the copy); the next login tells a copy that failed it.
    const QString folder = AppPaths::BackupDirFromSetting(GetCommonInfo()->BakDataPath);
    bool ok = false;
    QString why;
    QElapsedTimer waited;
    waited.start();
    StartBackgroundBackup(
        mgr->GetConnection().databaseName(), folder, BackupNameAtExit(),
        [&ok, &why](bool done, const QString& reason) {
            ok = done;
            why = reason;
        },
        -1, BackupWait::UserWaits);
    const bool cancelled = WaitDlg::RunUntil(
        this,
        [&waited] {
            if (waited.elapsed() >= ExitCheckWaitMs())
                HandOverBackupChecks();
            return !BackgroundBackupsRunning();
        },
        [&folder] {
            QString text = QStringLiteral("正在备份数据库到 %1,请稍候…").arg(QDir::toNativeSeparators(folder));
            if (BackgroundBackupWaitsForLock())
                text += QStringLiteral("\n\n数据文件正被其他用户使用,正在等待其完成当前操作(最多等待 %1 秒)。不想再等时请按“取消”,上次的备份保留不变。")
                            .arg(DBMgr::LockWaitMs() / 1000);
            return text;
        },
        [] { CancelBackgroundBackups(); });
    WaitForBackgroundBackups(); // hands over this backup's result (and the login's)
    if (cancelled)
        Msg().Information(this, BackupCancelledText());
    else if (!ok)
        Msg().Warning(this, QStringLiteral("数据库备份失败: ") + why);
}

void TMainFrm::closeEvent(QCloseEvent* event)
{
    if (m_exiting) {
        event->accept();
        return;
    }
    if (Msg().YesNo(this, QStringLiteral("您确认要退出系统吗？"), QStringLiteral("确认退出")) != MessageService::Yes) {
        event->ignore();
        return;
    }
    SaveOnExit();
    m_exiting = true;
    event->accept();
    QDialog::done(QDialog::Accepted);
}

void TMainFrm::reject()
{
    // Escape and the window's close button both go through the exit question.
    close();
}

void TMainFrm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
}
