/*
 * Builds the login dialog, fills it from the last remembered login each time it is shown, and runs
 * a login attempt when the button is pressed. FormShow creates a fresh LoginInfo that Button1Click
 * passes to SysDao::CheckLogIn and then to LoginLoader::LoadForUser. After a successful check, the
 * login is remembered, the user's data is loaded, a background database backup is started and all
 * forms are created. The main window is then run modally while the login window is hidden, and the
 * login dialog is accepted only once that window returns.
 */
#include "core/ui/LoginFrm.h"

#include "core/AppPaths.h"
#include "core/Cipher.h"
#include "core/DBMgr.h"
#include "core/DbBackup.h"
#include "core/DbError.h"
#include "core/IniFile.h"
#include "core/LoginLoader.h"
#include "core/SysDao.h"
#include "core/ui/Artwork.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TLoginFrm::TLoginFrm(QWidget* parent) : FrmBase(QStringLiteral("LoginFrm"), QStringLiteral("用户登录"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image3"));
    image->setPixmap(Artwork::LoginPicture(180));
    image->setFixedSize(180, 180);

    auto* title = new QLabel(QStringLiteral("Brisa电商进销存"), this);
    title->setObjectName(QStringLiteral("Label3"));
    QFont tf = title->font();
    tf.setPixelSize(29);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: maroon;"));
    title->setAlignment(Qt::AlignCenter);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    auto* label1 = new QLabel(QStringLiteral("登录名称："), panel);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label2 = new QLabel(QStringLiteral("登录密码："), panel);
    label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(panel);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    CheckBox1 = new QCheckBox(QStringLiteral("记住登录信息"), panel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(CheckBox1, 2, 1);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    // The status line keeps its place while hidden and is as wide as its longest text,
    // so showing it or changing its text never changes the window's size.
    {
        QSizePolicy sp(QSizePolicy::Ignored, QSizePolicy::Fixed);
        sp.setRetainSizeWhenHidden(true);
        Label4->setSizePolicy(sp);
        int widest = 0;
        for (const QString& text : {CheckingText(), FailedText(), SucceededText()})
            widest = std::max(widest, Label4->fontMetrics().horizontalAdvance(text));
        Label4->setMinimumWidth(widest + 8);
        Label4->setFixedHeight(Label4->fontMetrics().height() + 4);
    }
    Label4->hide();

    Button1 = new QPushButton(QStringLiteral("登录"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    // The button always passes true. The path that does not show the main window is reached only
    // by calling Button1Click directly.
    connect(Button1, &QPushButton::clicked, this, [this] { Guard([&] { Button1Click(true); }); });

    auto* right = new QVBoxLayout;
    right->setSpacing(10); // its own spacing, not the 60 pixels between picture and fields
    right->addWidget(title);
    right->addWidget(panel);
    right->addWidget(Label4);
    right->addWidget(Button1, 0, Qt::AlignHCenter);
    auto* outer = new QHBoxLayout;
    Outer()->addLayout(outer, 1);
    outer->setContentsMargins(0, 0, 60, 12);
    outer->setSpacing(60);
    outer->addWidget(image, 0, Qt::AlignTop);
    outer->addLayout(right);
    // A fixed single border: the window keeps the size its contents give it.
    Outer()->setSizeConstraint(QLayout::SetFixedSize);
}

void TLoginFrm::FormShow()
{
    // A new LoginInfo on each show means values filled in by an earlier failed check are not
    // carried into the next attempt.
    m_loginInfo = std::make_unique<::LoginInfo>();
    LastLoginInfo last = LoadLastLoginInfo();
    // A remembered user of "0" counts as no user: the default name is offered and the password
    // field is emptied.
    if (!last.LastLoginUser.isEmpty() && last.LastLoginUser != QStringLiteral("0")) {
        Edit1->setText(last.LastLoginUser);
        Edit2->setText(DecryptText(last.LastLoginPass));
    } else {
        Edit1->setText(DefaultLoginName());
        Edit2->clear();
    }
    // The box is ticked only when the stored flag is exactly "1"; any other value, empty included,
    // leaves it unticked.
    CheckBox1->setChecked(last.RememberLastLogin == QStringLiteral("1"));
}

void TLoginFrm::SetStatus(const QString& text)
{
    Label4->setText(text);
    Label4->show();
    // repaint paints at once instead of waiting for the event loop, so the status text is visible
    // before the blocking database calls that follow.
    Label4->repaint();
}

bool TLoginFrm::Button1Click(bool showMain)
{
    // Button1Click can run without FormShow having been called first, and m_loginInfo is null
    // again after a successful attempt. It is therefore created here when missing.
    if (!m_loginInfo)
        m_loginInfo = std::make_unique<::LoginInfo>();
    SetStatus(CheckingText());
    int result = 1;
    try {
        SysDao dao;
        result = dao.CheckLogIn(Edit1->text(), Edit2->text(), *m_loginInfo);
    } catch (const DbError& e) {
        SetStatus(FailedText());
        Msg().Error(this, QStringLiteral("读取用户信息失败: ") + e.UserText());
        return false;
    }
    // Any nonzero result from CheckLogIn is treated as a wrong name or password. It is reported
    // only in the status line, with no message box, and the user can try again.
    if (result != 0) {
        SetStatus(FailedText());
        return false;
    }
    SetStatus(SucceededText());

    // Failing to remember the login gives only a warning; the login goes on.
    try {
        LoginLoader::RememberLogin(Edit1->text(), Edit2->text(), CheckBox1->isChecked());
    } catch (const std::exception& e) {
        Msg().Warning(this, QStringLiteral("无法保存登录信息: ") + QString::fromUtf8(e.what()));
    }

    // If the user's base data cannot be loaded, the attempt returns false and the login window
    // stays open.
    try {
        LoginLoader::LoadForUser(*m_loginInfo);
    } catch (const AppError& e) {
        Msg().Error(this, QStringLiteral("加载基础数据失败: ") + e.UserText());
        return false;
    }
    m_loginInfo.reset();

    // The backup runs in the background. Its callback reports only failures, and skips a
    // cancellation because that is reported where it happened.
    LoginLoader::StartLoginBackup([](bool ok, const QString& why) {
        // A backup stopped by the user (waiting at exit) is reported there, once.
        if (!ok && why != BackupCancelledText())
            Msg().Warning(nullptr, QStringLiteral("数据库备份失败: ") + why);
    });

    FormRegistry::CreateAllForms();
    // With showMain false, the method returns once the forms exist and no window is shown.
    if (!showMain)
        return true;
    hide();
    // If no TMainFrm is registered, or it is not a QDialog, the login window is accepted at once.
    // Otherwise accept runs only after the main window's modal loop has ended.
    if (auto* main = qobject_cast<QDialog*>(FormRegistry::Find(QStringLiteral("TMainFrm"))))
        RunModal(main);
    accept();
    return true;
}
