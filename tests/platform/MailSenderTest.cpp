/*
 * Sends a plain message, an HTML message and messages in several character sets through MailSender
 * to a local Python SMTP server, which stores each message it receives as JSON for the checks. The
 * tests cover per-recipient results and progress, encoding and header folding, and credential,
 * connection and time-out failures. They also cover address and account validation, and refusing
 * to fall back to clear text when a STARTTLS upgrade fails. Each test starts its own server on a
 * fresh temporary folder and reads back what arrived with Received().
 */
#include "platform/mail/MailSender.h"
#include "support/SmtpServer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("shop@example.com");
// Mixes a colon, punctuation, a space and a non-ASCII character so the login encoding is
// exercised; the first test also checks it never shows in a raw message.
const QString kPassword = QStringLiteral("s3cr:et! 密");

// The shared local server with this test's account.
class TestServer : public SmtpServer {
public:
    // Certificate and key stay empty for plain-text tests; the STARTTLS test passes both so the
    // server offers encryption.
    explicit TestServer(const QString& folder, const QString& certificate = QString(), const QString& key = QString())
        : SmtpServer(folder, kUser, kPassword, certificate, key)
    {
    }
};

// Uses the one test account as both sender address and login name, on loopback; the password can
// be overridden to provoke a login failure.
SendMailInfo Account(int port, const QString& password = kPassword)
{
    SendMailInfo info;
    info.MailAddr = kUser;
    info.MailUserName = kUser;
    info.MailPass = password;
    info.SendServerAddr = QStringLiteral("127.0.0.1");
    info.SendServerPort = port;
    return info;
}

// A TCP socket on 127.0.0.1 bound to a free port; listening when asked. The kernel
// takes connections on a listening socket that nobody accepts or answers.
class LocalSocket {
public:
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back into
    // m_port; without listen() the port stays taken but connections to it are refused.
    explicit LocalSocket(bool listening)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
        m_port = ntohs(addr.sin_port);
        if (listening)
            EXPECT_EQ(::listen(m_fd, 8), 0);
    }
    // Closing the descriptor releases the port, so each socket must outlive the sends that target
    // it.
    ~LocalSocket() { ::close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

class MailSenderTest : public ::testing::Test {
protected:
    // Skips every test in the fixture when the Python SMTP server package the helper needs is
    // absent, rather than failing.
    void SetUp() override
    {
        if (!HaveAiosmtpd())
            GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/deps.sh installs it)";
    }
    // A fresh folder per test, so Received() only sees this test's messages.
    QTemporaryDir m_dir;
};

// The leading and trailing spaces are deliberate: the tests expect the subject to arrive trimmed.
const QString kSubject = QStringLiteral("  十二月新品到货通知：冬季外套，全场八折  ");
const QString kBody = QStringLiteral("尊敬的客户：\n您好！本店冬季新品已经到货，欢迎选购。\n\n谢谢！\n旗舰店一号 敬上");

// Three recipients, with the middle one refused by the server with reply code 550; each must still
// get its own result and the others their own message.
TEST_F(MailSenderTest, EachRecipientGetsItsOwnMessageAndARefusalStopsOnlyItsOwn)
{
    TestServer server(m_dir.path());
    ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
    MailSender sender(Account(server.Port()));
    const QStringList to{QStringLiteral("a@example.com"), QStringLiteral("refused@example.com"),
                         QStringLiteral("c@example.org")};
    QStringList progress;
    // The callback fires once per recipient, in list order, after that recipient's outcome is
    // known.
    const QList<MailResult> results = sender.Send(to, MailMessage{kSubject, kBody, false},
                                                  [&](const MailResult& r) { progress << r.recipient; });
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(progress, to);
    EXPECT_TRUE(results[0].sent) << results[0].detail.toStdString();
    EXPECT_FALSE(results[1].sent);
    // The user-facing error names the 550 reply code, while detail holds the server's own text.
    EXPECT_EQ(results[1].error, QStringLiteral("发送邮件服务器拒绝了此邮件（回复码 550）。"));
    EXPECT_TRUE(results[2].sent) << results[2].detail.toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(results[i].recipient, to[i]);

    // Only the two accepted recipients arrive, each message with a single envelope recipient,
    // which shows one message is sent per address.
    const QJsonArray received = server.Received();
    ASSERT_EQ(received.size(), 2);
    const QStringList arrivedTo{QStringLiteral("a@example.com"), QStringLiteral("c@example.org")};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject m = received[i].toObject();
        EXPECT_EQ(m[QStringLiteral("envelope_to")].toArray(), QJsonArray{arrivedTo[i]});
        EXPECT_TRUE(m[QStringLiteral("authenticated")].toBool());
        // False here because this server was started without a certificate.
        EXPECT_FALSE(m[QStringLiteral("tls")].toBool());
        EXPECT_EQ(m[QStringLiteral("subject")].toString(), kSubject.trimmed());
        EXPECT_EQ(m[QStringLiteral("from")].toString(), kUser);
        EXPECT_EQ(m[QStringLiteral("reply_to")].toString(), kUser);
        EXPECT_EQ(m[QStringLiteral("to")].toString(), arrivedTo[i]);
        EXPECT_EQ(m[QStringLiteral("type")].toString(), QStringLiteral("multipart/mixed"));
        const QJsonArray parts = m[QStringLiteral("parts")].toArray();
        ASSERT_EQ(parts.size(), 1);
        const QJsonObject part = parts[0].toObject();
        EXPECT_EQ(part[QStringLiteral("type")].toString(), QStringLiteral("text/plain"));
        // The text fits GB2312, so that charset is chosen and the body is base64 encoded.
        EXPECT_EQ(part[QStringLiteral("charset")].toString(), QStringLiteral("gb2312"));
        EXPECT_EQ(part[QStringLiteral("cte")].toString(), QStringLiteral("base64"));
        EXPECT_EQ(part[QStringLiteral("body")].toString(), kBody);
        // The subject travels as GB2312 encoded words, the text nowhere in clear.
        const QString raw = m[QStringLiteral("raw")].toString();
        // B encoding in the header shows the subject is not sent as raw bytes; the password check
        // covers the AUTH exchange recorded in raw.
        EXPECT_TRUE(raw.contains(QStringLiteral("\r\nSubject: =?gb2312?B?"))) << raw.toStdString();
        EXPECT_FALSE(raw.contains(kPassword));
    }
}

// Checks that HTML bodies, folded subjects and text outside GB2312 all round-trip through the
// server intact.
TEST_F(MailSenderTest, HtmlTextsLongSubjectsAndRareCharactersArriveUnchanged)
{
    TestServer server(m_dir.path());
    ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
    MailSender sender(Account(server.Port()));
    const QString html = QStringLiteral("<html><body><p>新品<b>到货</b>，欢迎选购！</p></body></html>");
    // Six copies of a 15-character phrase make 90 characters, 180 GB2312 bytes and 240 base64
    // characters, too long for one header line, so the subject must be split into several encoded
    // words.
    QString longSubject;
    for (int i = 0; i < 6; ++i)
        longSubject += QStringLiteral("冬季新品外套全场八折优惠进行中");
    // Characters GB2312 lacks must not become "?": the dash a Chinese input method types
    // and a traditional character travel as GBK, an emoji or a euro sign as UTF-8.
    const QString gbk = QStringLiteral("價格——100元");
    const QString other = QStringLiteral("谢谢😀 100€");
    const QList<MailResult> results = sender.Send(
        {QStringLiteral("a@example.com")}, MailMessage{longSubject, html, true});
    ASSERT_TRUE(results[0].sent) << results[0].detail.toStdString();
    for (const QString& text : {gbk, other})
        ASSERT_TRUE(sender.Send({QStringLiteral("b@example.com")}, MailMessage{text, text, false})[0].sent);

    const QJsonArray received = server.Received();
    ASSERT_EQ(received.size(), 3);
    const QJsonObject first = received[0].toObject();
    EXPECT_EQ(first[QStringLiteral("subject")].toString(), longSubject);
    const QJsonObject htmlPart = first[QStringLiteral("parts")].toArray()[0].toObject();
    EXPECT_EQ(htmlPart[QStringLiteral("type")].toString(), QStringLiteral("text/html"));
    EXPECT_EQ(htmlPart[QStringLiteral("charset")].toString(), QStringLiteral("gb2312"));
    EXPECT_EQ(htmlPart[QStringLiteral("body")].toString(), html);
    // Paired by index with texts: the traditional text with the long dash needs gbk, the emoji and
    // euro sign need utf-8.
    const QString charsets[] = {QStringLiteral("gbk"), QStringLiteral("utf-8")};
    const QString texts[] = {gbk, other};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject m = received[i + 1].toObject();
        const QJsonObject part = m[QStringLiteral("parts")].toArray()[0].toObject();
        EXPECT_EQ(m[QStringLiteral("subject")].toString(), texts[i]);
        EXPECT_EQ(part[QStringLiteral("body")].toString(), texts[i]);
        EXPECT_EQ(part[QStringLiteral("charset")].toString(), charsets[i]);
    }
    // Every header line stays within the line length mail allows.
    for (const QString& line : first[QStringLiteral("raw")].toString().split(QStringLiteral("\r\n")))
        EXPECT_LE(line.size(), 78) << line.toStdString();
}

// Login refusal, a refused connection and a silent server each fail every recipient with its own
// user-facing error, and nothing reaches the mail store.
TEST_F(MailSenderTest, WrongPasswordClosedPortAndSilentServerAreReportedPerRecipient)
{
    TestServer server(m_dir.path());
    ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
    const QStringList to{QStringLiteral("a@example.com"), QStringLiteral("b@example.com")};
    const MailMessage message{kSubject, kBody, false};

    const QList<MailResult> denied = MailSender(Account(server.Port(), QStringLiteral("wrong"))).Send(to, message);
    ASSERT_EQ(denied.size(), 2);
    for (const MailResult& r : denied) {
        EXPECT_FALSE(r.sent);
        EXPECT_EQ(r.error, QStringLiteral("发送邮箱的用户名或密码不正确。"));
        // Detail must not echo the password that was supplied.
        EXPECT_FALSE(r.detail.contains(QStringLiteral("wrong")));
    }

    // A port held by a socket that does not listen: connections are refused.
    LocalSocket notListening(false);
    const int closed = notListening.Port();
    const QList<MailResult> refused = MailSender(Account(closed)).Send(to, message);
    for (const MailResult& r : refused) {
        EXPECT_FALSE(r.sent);
        // The message names the host and port that were tried.
        EXPECT_EQ(r.error, QStringLiteral("无法连接发送邮件服务器“127.0.0.1:%1”。").arg(closed));
    }

    // A server that takes the connection and never answers: the time-out ends the wait.
    LocalSocket silent(true);
    MailSender slow(Account(silent.Port()));
    // Short time-outs keep this case to a few seconds while the listening socket never sends a
    // greeting.
    slow.SetTimeouts(2000, 3000);
    const QList<MailResult> timedOut = slow.Send(to, message);
    for (const MailResult& r : timedOut) {
        EXPECT_FALSE(r.sent);
        EXPECT_EQ(r.error, QStringLiteral("发送邮件服务器“127.0.0.1:%1”在限定时间内没有响应。").arg(silent.Port()));
    }
    // Not one of the three attempts produced a stored message.
    EXPECT_EQ(server.Received().size(), 0);
}

// IsSafeAddress accepts only a plain ASCII address with a dotted domain; line breaks, spaces,
// brackets, doubled @ or dots, lists and non-ASCII are refused before any connection.
TEST_F(MailSenderTest, UnsafeAddressesAndIncompleteSettingsNeverReachTheServer)
{
    TestServer server(m_dir.path());
    ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
    struct Case {
        const char* address;
        bool safe;
    };
    const Case cases[] = {
        {"first.last+tag@sub.example.com", true},
        {"", false},
        {"a@b", false},
        {"x@y.com\r\nRCPT TO:<evil@z.com>", false},
        {"x@y.com\nBcc: evil@z.com", false},
        {"a b@c.com", false},
        {"<a@b.com>", false},
        {"a@@b.com", false},
        {"a@b.com,c@d.com", false},
        {".a@b.com", false},
        {"a@b..com", false},
        {"张三@例子.中国", false},
    };
    QStringList unsafe;
    for (const Case& c : cases) {
        const QString address = QString::fromUtf8(c.address);
        // IsSafeAddress is static, so it is checked here without an account.
        EXPECT_EQ(MailSender::IsSafeAddress(address), c.safe) << c.address;
        if (!c.safe)
            unsafe << address;
    }
    // All unsafe addresses together are sent in one call, and each must be rejected with the same
    // format error.
    const QList<MailResult> results = MailSender(Account(server.Port())).Send(unsafe, MailMessage{kSubject, kBody, false});
    ASSERT_EQ(results.size(), unsafe.size());
    for (const MailResult& r : results) {
        EXPECT_FALSE(r.sent);
        EXPECT_EQ(r.error, QStringLiteral("邮件地址格式不正确，邮件未发送。"));
    }

    // Fields 0 to 3 empty one text setting each, and field 4 zeroes the port, so every required
    // setting is tested alone.
    for (int field = 0; field < 5; ++field) {
        SendMailInfo account = Account(server.Port());
        QString* texts[] = {&account.MailAddr, &account.MailUserName, &account.MailPass, &account.SendServerAddr};
        if (field < 4)
            texts[field]->clear();
        else
            account.SendServerPort = 0;
        MailSender sender(account);
        EXPECT_FALSE(sender.AccountComplete()) << field;
        const QList<MailResult> r = sender.Send({QStringLiteral("a@example.com")}, MailMessage{kSubject, kBody, false});
        EXPECT_FALSE(r[0].sent);
        EXPECT_EQ(r[0].error, QStringLiteral("发送邮箱设置不完整，邮件未发送。"));
    }
    // A server address that would change the request is refused as well.
    SendMailInfo badHost = Account(server.Port());
    // Path and query characters in the host are refused even though the account is otherwise
    // complete.
    badHost.SendServerAddr = QStringLiteral("127.0.0.1/evil?x");
    EXPECT_FALSE(MailSender(badHost).Send({QStringLiteral("a@example.com")}, MailMessage{kSubject, kBody, false})[0].sent);
    // None of the refused sends in this test reached the server.
    EXPECT_EQ(server.Received().size(), 0);
}

// Checks the STARTTLS server: an unverifiable certificate stops the send, and trusting it via
// SetCaFile lets the message go encrypted.
TEST_F(MailSenderTest, ServerOfferingStartTlsIsOnlySpokenToEncrypted)
{
    if (QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("version")}) != 0)
        GTEST_SKIP() << "openssl is not installed (scripts/deps.sh installs it)";
    const QString cert = m_dir.filePath(QStringLiteral("cert.pem")), key = m_dir.filePath(QStringLiteral("key.pem"));
    QProcess make;
    make.start(QStringLiteral("openssl"),
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Key generation can be slow, so the wait is generous.
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    // A subfolder keeps stored mail apart from the certificate and key files in the same temporary
    // folder.
    const QString mails = m_dir.filePath(QStringLiteral("mails"));
    ASSERT_TRUE(QDir().mkpath(mails));
    TestServer server(mails, cert, key);
    ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();

    // A certificate the program cannot check: the message is not sent at all, in
    // particular not in clear after the failed switch.
    const QList<MailResult> untrusted =
        MailSender(Account(server.Port())).Send({QStringLiteral("a@example.com")}, MailMessage{kSubject, kBody, false});
    EXPECT_FALSE(untrusted[0].sent);
    EXPECT_EQ(untrusted[0].error,
              QStringLiteral("无法与发送邮件服务器“127.0.0.1:%1”建立加密连接，邮件未发送。").arg(server.Port()));
    EXPECT_EQ(server.Received().size(), 0);

    MailSender trusted(Account(server.Port()));
    // Using the server's own certificate as the CA lets verification succeed.
    trusted.SetCaFile(cert);
    const QList<MailResult> sent = trusted.Send({QStringLiteral("a@example.com")}, MailMessage{kSubject, kBody, false});
    ASSERT_TRUE(sent[0].sent) << sent[0].detail.toStdString();
    const QJsonArray received = server.Received();
    ASSERT_EQ(received.size(), 1);
    // The message arrived over TLS and the login happened after the upgrade.
    EXPECT_TRUE(received[0].toObject()[QStringLiteral("tls")].toBool());
    EXPECT_TRUE(received[0].toObject()[QStringLiteral("authenticated")].toBool());
    EXPECT_EQ(received[0].toObject()[QStringLiteral("subject")].toString(), kSubject.trimmed());
}

} // namespace
