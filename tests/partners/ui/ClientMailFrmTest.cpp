// The mail window against a local SMTP server with a login.
#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/ui/MailSettingFrm.h"
#include "partners/ui/ClientMailFrm.h"
#include "support/SmtpServer.h"
#include "support/WindowTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// The same address is the SMTP login, and the From and Reply-To that the received mails are
// checked against.
const QString kUser = QStringLiteral("shop@example.com");
// The password mixes a colon, a space and non-ASCII characters, so the login must carry it
// unaltered. The first test also checks that it never appears in a message or in the status memo.
const QString kPassword = QStringLiteral("pa55:窗口 word");
// The surrounding spaces are typed into the subject, and the server must receive it trimmed.
const QString kSubject = QStringLiteral("  新品到货通知  ");
// A multi-line Chinese body, compared after the server decodes the gb2312, base64 part.
const QString kBody = QStringLiteral("尊敬的客户：\n本店新品已经到货。\n谢谢！");

class ClientMailFrmTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // GTEST_SKIP in SetUp skips every test of this fixture, including the address-list test
        // that needs no server.
        if (!HaveAiosmtpd())
            GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/deps.sh installs it)";
        LoginInfo admin;
        admin.UserId = 1;
        admin.AuthGroupId = 1;
        // All rights are granted here. The last test replaces this login with one whose rights are
        // not set, then grants a single entry.
        admin.Rights.fill(true);
        GetCommonInfo()->SetLoginInfo(admin);
    }
    // Passing an empty password stores incomplete settings, which the second test uses to provoke
    // the warning.
    void SaveSettings(int port, const QString& password = kPassword)
    {
        SendMailInfo info;
        info.MailAddr = kUser;
        info.MailUserName = kUser;
        info.MailPass = password;
        info.SendServerAddr = QStringLiteral("127.0.0.1");
        info.SendServerPort = port;
        SysDao().SaveMailSetting(info);
    }
    static QStringList Lines(const TClientMailFrm& frm)
    {
        // SkipEmptyParts drops blank lines, so the comparison sees only status lines.
        return frm.Memo2->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }
    static QString Ok(const QString& a) { return QStringLiteral("发送邮件至") + a + QStringLiteral("成功!"); }
    static QString Failed(const QString& a)
    {
        return QStringLiteral("发送邮件至") + a + QStringLiteral("失败!请检查发送邮箱设置是否正确!");
    }
    // The directory is handed to SmtpServer, which writes into it.
    QTemporaryDir m_dir;
};

TEST_F(ClientMailFrmTest, EachAddressGetsItsStatusLineAndOneMessageInGb2312)
{
    SmtpServer server(m_dir.path(), kUser, kPassword);
    ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
    SaveSettings(server.Port());
    // The CR/LF would append a second RCPT command if written to the connection raw. The expected
    // status line shows CR and LF each as one space.
    const QString bad = QStringLiteral("x@example.com\r\nRCPT TO:<evil@example.com>");
    const QStringList to{QStringLiteral("a@example.com"), QStringLiteral("refused@example.com"),
                         QStringLiteral("c@example.org"), bad, QString()};
    TClientMailFrm frm;
    // PrepareMail fills the default subject and body, selects plain text, and lists every address,
    // blank ones included.
    frm.PrepareMail(to);
    EXPECT_TRUE(msgs.Texts().isEmpty()) << "complete settings: no warning";
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("邮件标题"));
    EXPECT_EQ(frm.Memo1->toPlainText(), QStringLiteral("邮件正文"));
    EXPECT_TRUE(frm.RadioButton3->isChecked());
    EXPECT_EQ(frm.ListBox1->count(), 5) << "empty entries included";
    frm.Edit2->setText(kSubject);
    frm.Memo1->setPlainText(kBody);
    frm.Image3Click();

    EXPECT_EQ(Lines(frm), (QStringList{Ok(to[0]), Failed(to[1]), Ok(to[2]),
                                       Failed(QStringLiteral("x@example.com  RCPT TO:<evil@example.com>")),
                                       Failed(QString()), QStringLiteral("发送完毕!")}));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("发送完毕!")});
    const QJsonArray received = server.Received();
    ASSERT_EQ(received.size(), 2) << "one message per accepted address; the CR/LF address never reaches the server";
    const QStringList arrived{to[0], to[2]};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject mail = received[i].toObject();
        EXPECT_EQ(mail[QStringLiteral("envelope_to")].toArray(), QJsonArray{arrived[i]});
        EXPECT_EQ(mail[QStringLiteral("subject")].toString(), kSubject.trimmed());
        EXPECT_EQ(mail[QStringLiteral("from")].toString(), kUser);
        EXPECT_EQ(mail[QStringLiteral("reply_to")].toString(), kUser);
        const QJsonArray parts = mail[QStringLiteral("parts")].toArray();
        ASSERT_EQ(parts.size(), 1);
        const QJsonObject part = parts[0].toObject();
        EXPECT_EQ(part[QStringLiteral("type")].toString(), QStringLiteral("text/plain"));
        EXPECT_EQ(part[QStringLiteral("charset")].toString(), QStringLiteral("gb2312"));
        EXPECT_EQ(part[QStringLiteral("cte")].toString(), QStringLiteral("base64"));
        EXPECT_EQ(part[QStringLiteral("body")].toString(), kBody);
        const QString raw = mail[QStringLiteral("raw")].toString();
        // The raw header carries the subject as a gb2312 base64 encoded word, not as raw bytes.
        EXPECT_TRUE(raw.contains(QStringLiteral("\r\nSubject: =?gb2312?B?")));
        EXPECT_FALSE(raw.contains(QStringLiteral("evil")));
    }
    // The message boxes and the status memo are both searched for the password.
    for (const QString& t : msgs.Texts() + QStringList{frm.Memo2->toPlainText()})
        EXPECT_FALSE(t.contains(kPassword));
}

TEST_F(ClientMailFrmTest, HtmlEmptySubjectEmptyListAndIncompleteSettings)
{
    SmtpServer server(m_dir.path(), kUser, kPassword);
    ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
    SaveSettings(server.Port());
    TClientMailFrm frm;
    frm.PrepareMail({QStringLiteral("h@example.com")});
    // RadioButton4 switches the body to HTML, and a subject of only spaces is sent as an empty
    // subject.
    frm.RadioButton4->setChecked(true);
    frm.Edit2->setText(QStringLiteral("   "));
    frm.Memo1->setPlainText(QStringLiteral("<p>新品</p>"));
    frm.Image3Click();
    EXPECT_EQ(Lines(frm), (QStringList{Ok(QStringLiteral("h@example.com")), QStringLiteral("发送完毕!")}));

    // An empty list contacts no server and still ends.
    msgs.Clear();
    // An empty list contacts no server, yet the completion line and message still appear.
    frm.PrepareMail({});
    frm.Image3Click();
    EXPECT_EQ(Lines(frm), QStringList{QStringLiteral("发送完毕!")});
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("发送完毕!")});

    // Characters code page 936 cannot carry: refused before anything is sent.
    msgs.Clear();
    frm.PrepareMail({QStringLiteral("u@example.com")});
    // Code page 936 cannot encode the emoji, so the send is refused with one message naming it,
    // and no status line is written.
    frm.Edit2->setText(QStringLiteral("周末特惠😀"));
    frm.Image3Click();
    ASSERT_EQ(msgs.Texts().size(), 1);
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("😀"))) << msgs.Last().toStdString();
    EXPECT_TRUE(frm.Memo2->toPlainText().isEmpty());

    // Incomplete settings: warned at opening and at sending, nothing sent.
    SaveSettings(server.Port(), QString());
    msgs.Clear();
    frm.PrepareMail({QStringLiteral("i@example.com")});
    EXPECT_EQ(frm.ListBox1->count(), 1) << "the window still lists the addresses";
    frm.Image3Click();
    EXPECT_EQ(msgs.Texts(), (QStringList{TClientMailFrm::IncompleteText(), TClientMailFrm::IncompleteText()}));
    EXPECT_TRUE(frm.Memo2->toPlainText().isEmpty());

    const QJsonArray received = server.Received();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject mail = received[0].toObject();
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QString());
    const QJsonObject part = mail[QStringLiteral("parts")].toArray()[0].toObject();
    EXPECT_EQ(part[QStringLiteral("type")].toString(), QStringLiteral("text/html"));
    EXPECT_EQ(part[QStringLiteral("body")].toString(), QStringLiteral("<p>新品</p>"));
}

TEST_F(ClientMailFrmTest, AddressListEditsAndTheSettingsPictureNeedsItsRight)
{
    TClientMailFrm frm;
    frm.PrepareMail({});
    struct Case {
        const char* text;
        const char* message; // null: added
    };
    // A blank address and a malformed one are each refused with their own message. The valid one
    // is added twice, showing that duplicates are allowed.
    const Case cases[] = {{"  ", "新增邮件地址不能为空！"}, {"abc", "邮件地址格式不正确!"}, {"a@example.com", nullptr}, {"a@example.com", nullptr}};
    for (const Case& c : cases) {
        msgs.Clear();
        frm.Edit1->setText(QString::fromUtf8(c.text));
        frm.Button2Click();
        EXPECT_EQ(msgs.Texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{}) << c.text;
        EXPECT_EQ(frm.Edit1->text(), QString::fromUtf8(c.text)) << "the edit keeps its text";
    }
    EXPECT_EQ(frm.ListBox1->count(), 2) << "the same address may be added twice";
    // Button3 removes only the selected entry, so without a current row it does nothing.
    frm.Button3Click();
    EXPECT_EQ(frm.ListBox1->count(), 2) << "nothing selected, nothing removed";
    frm.ListBox1->setCurrentRow(0);
    frm.Button3Click();
    EXPECT_EQ(frm.ListBox1->count(), 1);

    ModalScript dialogs;
    // A login with only UserId set. The refusal expected below relies on its default Rights not
    // including entry 30.
    LoginInfo limited;
    limited.UserId = 1;
    GetCommonInfo()->SetLoginInfo(limited);
    msgs.Clear();
    frm.Image1Click();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您所在的用户组没有权限使用此功能模块!")});
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    // Granting entry 30 of Rights lets Image1Click open the mail settings dialog instead of
    // refusing.
    limited.Rights[30] = true;
    GetCommonInfo()->SetLoginInfo(limited);
    frm.Image1Click();
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_NE(qobject_cast<TMailSettingFrm*>(dialogs.Shown().first()), nullptr);
}

} // namespace
