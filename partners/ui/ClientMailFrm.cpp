/*
 * Modal mail dialog. OpenMailForm loads the sender settings into m_setting through PrepareMail,
 * fills the recipient list and default texts, and runs the window. Image3Click sends the subject
 * and body to every listed address with MailSender and writes one status line per address.
 * m_opening and m_tellIncomplete hold back the warning about incomplete settings until the window
 * is exposed on screen. Text that GBK cannot carry is refused before sending.
 */
#include "partners/ui/ClientMailFrm.h"

#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/MailSettingFrm.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "platform/mail/MailSender.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVBoxLayout>
#include <QTimer>
#include <QWindow>
#include <QtDebug>

namespace {
// The right of the mail-settings function.
constexpr int kMailSettingRight = 30;
} // namespace

TClientMailFrm::TClientMailFrm(QWidget* parent)
    : FrmBase(QStringLiteral("ClientMailFrm"), QStringLiteral("邮件发送"), parent)
{
    resize(720, 520);
    Panel4 = AddHeader(QStringLiteral("Panel4"));
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("send"), QStringLiteral("发送邮件"), [this] { Image3Click(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("setting"), QStringLiteral("邮件发送设置"),
                            [this] { Image1Click(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { Image4Click(); });

    // The left pane (address list, entry field and buttons) and the right pane (subject, body with
    // format choice, read-only status) share the width 2:3.
    auto* body = new QHBoxLayout;
    body->setContentsMargins(9, 9, 9, 9);
    Outer()->addLayout(body, 1);

    auto* listBox = new QGroupBox(QStringLiteral("发送邮件地址列表"), this);
    auto* listLayout = new QVBoxLayout(listBox);
    ListBox1 = new QListWidget(listBox);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    listLayout->addWidget(ListBox1, 1);
    Edit1 = new QLineEdit(listBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    InstallKeyFilter(Edit1, KeyFilterKind::Email);
    listLayout->addWidget(Edit1);
    QHBoxLayout* buttons = AddButtonRow(listLayout);
    Button2 = AddButton(buttons, QStringLiteral("Button2"), QStringLiteral("增加邮件地址"), [this] { Button2Click(); }, 110);
    Button3 = AddButton(buttons, QStringLiteral("Button3"), QStringLiteral("删除邮件地址"), [this] { Button3Click(); }, 110);
    body->addWidget(listBox, 2);

    auto* right = new QVBoxLayout;
    body->addLayout(right, 3);
    auto* subjectBox = new QGroupBox(QStringLiteral("邮件标题"), this);
    auto* subjectLayout = new QVBoxLayout(subjectBox);
    Edit2 = new QLineEdit(subjectBox);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    subjectLayout->addWidget(Edit2);
    right->addWidget(subjectBox);
    auto* textBox = new QGroupBox(QStringLiteral("邮件正文"), this);
    auto* textLayout = new QVBoxLayout(textBox);
    Memo1 = new QPlainTextEdit(textBox);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    textLayout->addWidget(Memo1, 1);
    auto* format = new QHBoxLayout;
    RadioButton3 = new QRadioButton(QStringLiteral("文本格式"), textBox);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton4 = new QRadioButton(QStringLiteral("HTML格式"), textBox);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    format->addWidget(RadioButton3);
    format->addWidget(RadioButton4);
    format->addStretch();
    textLayout->addLayout(format);
    right->addWidget(textBox, 3);
    auto* statusBox = new QGroupBox(QStringLiteral("发送状态信息"), this);
    auto* statusLayout = new QVBoxLayout(statusBox);
    Memo2 = new QPlainTextEdit(statusBox);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    statusLayout->addWidget(Memo2);
    right->addWidget(statusBox, 2);
    // Plain text is the default format; PrepareMail resets to it at every opening.
    RadioButton3->setChecked(true);
}

void TClientMailFrm::PrepareMail(const QStringList& addresses)
{
    // Clearing first means that a failed read leaves empty settings, which SettingsComplete
    // rejects.
    m_setting = SendMailInfo{};
    Guard([this] { m_setting = SysDao().GetMailSetting(); }, QStringLiteral("读取邮件发送设置失败: "));
    // During OpenMailForm the warning is only flagged; a direct call to PrepareMail shows it at
    // once.
    if (!SettingsComplete()) {
        if (m_opening)
            m_tellIncomplete = true; // told once the window is on the screen (OpenMailForm)
        else
            Msg().Information(this, IncompleteText());
    }
    ListBox1->clear();
    ListBox1->addItems(addresses);
    // The address field is left as it is: an address typed at an earlier opening is
    // offered again, and reaches the list only through "增加邮件地址".
    Edit2->setText(QStringLiteral("邮件标题"));
    Memo1->setPlainText(QStringLiteral("邮件正文"));
    Memo2->clear();
    RadioButton3->setChecked(true);
}

int TClientMailFrm::OpenMailForm(const QStringList& addresses)
{
    // The warning of incomplete settings opens centred over this window: it is told once the
    // window is on the screen, not before it was placed (it would be centred over where the
    // window stood at its last showing, or at the screen's corner at the first).
    m_tellIncomplete = false;
    // m_opening is set only around PrepareMail, so any later PrepareMail call warns immediately.
    m_opening = true;
    PrepareMail(addresses);
    m_opening = false;
    if (m_tellIncomplete) {
        m_tellIncomplete = false;
        // A zero-delay timer fires from the event loop, so the warning check runs only once
        // RunModal is under way.
        QTimer::singleShot(0, this, [this] { TellIncompleteWhenShown(100); });
    }
    return RunModal(this);
}

void TClientMailFrm::TellIncompleteWhenShown(int tries)
{
    if (!isVisible())
        return; // closed before it was on the screen
    const QWindow* handle = windowHandle();
    // While the window has no native handle or is not exposed, the check retries every 20 ms. 100
    // tries allow about two seconds, after which the warning is shown anyway.
    if ((!handle || !handle->isExposed()) && tries > 0) {
        QTimer::singleShot(20, this, [this, tries] { TellIncompleteWhenShown(tries - 1); });
        return;
    }
    Msg().Information(this, IncompleteText());
}

bool TClientMailFrm::SettingsComplete() const
{
    // Only the address, user name, password and server address are checked; any one of them empty
    // blocks sending.
    return !m_setting.MailAddr.isEmpty() && !m_setting.MailUserName.isEmpty() && !m_setting.MailPass.isEmpty() &&
           !m_setting.SendServerAddr.isEmpty();
}

// Returns each character of text that does not survive a round trip through GBK, each listed once.
// For example, "ab😀😀" gives "😀", since GBK has no characters outside the Basic Multilingual Plane.
QString TClientMailFrm::UncarriedCharacters(const QString& text)
{
    QString bad;
    // toUcs4 walks whole code points, so a surrogate pair is tested as one character.
    for (const char32_t cp : text.toUcs4()) {
        const QString ch = QString::fromUcs4(&cp, 1);
        // Carried when it comes back unchanged (a converter may put in a stand-in without
        // reporting an error).
        QStringEncoder encoder("GBK");
        // A fresh encoder and decoder for each character keep one character's error from marking
        // the next.
        QStringDecoder decoder("GBK");
        const QByteArray bytes = encoder.encode(ch);
        // An invalid converter, as when GBK is unavailable, makes every character count as
        // uncarried.
        const bool carried = encoder.isValid() && decoder.isValid() && !encoder.hasError() && QString(decoder.decode(bytes)) == ch;
        if (!carried && !bad.contains(ch))
            bad += ch;
    }
    return bad;
}

void TClientMailFrm::Button2Click()
{
    // Emptiness is checked on the trimmed text, but the address is listed as typed. The field is
    // not cleared, and an address already listed can be added again.
    const QString address = Edit1->text();
    if (address.trimmed().isEmpty()) {
        Msg().Information(this, QStringLiteral("新增邮件地址不能为空！"));
        return;
    }
    if (!IsValidEmail(address) || !MailSender::IsSafeAddress(address)) {
        Msg().Information(this, QStringLiteral("邮件地址格式不正确!"));
        return;
    }
    ListBox1->addItem(address);
}

void TClientMailFrm::Button3Click()
{
    QListWidgetItem* item = ListBox1->currentItem();
    // A current item that is not also selected stays in the list.
    if (item && item->isSelected())
        delete ListBox1->takeItem(ListBox1->row(item));
}

void TClientMailFrm::Image3Click()
{
    // m_setting holds the settings read by PrepareMail at opening.
    if (!SettingsComplete()) {
        Msg().Information(this, IncompleteText());
        return;
    }
    // The subject is trimmed, the body is sent as typed, and the HTML flag comes from
    // RadioButton4.
    MailMessage message{Edit2->text().trimmed(), Memo1->toPlainText(), RadioButton4->isChecked()};
    const QString bad = UncarriedCharacters(message.subject + message.body);
    if (!bad.isEmpty()) {
        Msg().Information(this, QStringLiteral("邮件标题或正文中含有无法发送的字符:") + bad + QStringLiteral(",请修改后再发送!"));
        return;
    }
    // Recipients are sent in list order, covering both the addresses PrepareMail loaded and those
    // added by hand.
    QStringList recipients;
    for (int i = 0; i < ListBox1->count(); ++i)
        recipients << ListBox1->item(i)->text();
    Memo2->clear();
    MailSender sender(m_setting);
    // The callback writes one status line per result; the error and detail go only to the debug
    // log.
    sender.Send(recipients, message, [this](const MailResult& r) {
        // One line per address, whatever control characters a stored address holds.
        QString shown = r.recipient;
        for (QChar& c : shown)
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char(' ');
        if (r.sent) {
            Memo2->appendPlainText(QStringLiteral("发送邮件至") + shown + QStringLiteral("成功!"));
        } else {
            Memo2->appendPlainText(QStringLiteral("发送邮件至") + shown +
                                   QStringLiteral("失败!请检查发送邮箱设置是否正确!"));
            qWarning().noquote() << "mail not sent:" << r.error << r.detail;
        }
        // repaint draws the new line at once rather than waiting until control returns to the
        // event loop.
        Memo2->repaint();
    });
    // These lines follow Send's return, whatever the outcome for each address.
    Memo2->appendPlainText(QStringLiteral("发送完毕!"));
    Msg().Information(this, QStringLiteral("发送完毕!"));
}

void TClientMailFrm::Image1Click()
{
    // Without right 30 the settings dialog is not opened.
    if (!GetCommonInfo()->HasRight(kMailSettingRight)) {
        Msg().Information(this, QStringLiteral("您所在的用户组没有权限使用此功能模块!"));
        return;
    }
    RunModal(Sub<TMailSettingFrm>(QStringLiteral("TMailSettingFrm")));
}
