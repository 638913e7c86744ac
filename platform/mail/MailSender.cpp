/*
 * Sends a plain-text or HTML mail over SMTP with libcurl, using a fresh handle for each recipient.
 * SendOne checks the account, both addresses and the server host. It then builds the whole message
 * in memory with BuildMessage: headers, and a base64 body in the first of GB2312, GBK and UTF-8
 * that holds it, inside a single-part multipart/mixed. ReadMessage uploads that message. A failure
 * yields a user message from UserTextFor plus a libcurl detail. Send runs SendOne over a list and
 * hands each result to an optional callback.
 */
#include "platform/mail/MailSender.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTimeZone>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

// curl_global_init must run before any handle is made and only once per process. call_once does
// that on the first send.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The message text in the charset it travels in: GB2312 when it holds every character,
// else GBK (its superset: the "——" of Chinese input methods, traditional characters),
// else UTF-8, so that no character ever turns into a question mark.
struct Encoded {
    QByteArray charset;
    QByteArray bytes;
};

Encoded Encode(const QString& text)
{
    // The euro sign is GBK's one single byte above 0x7F, which not every reader of GBK
    // knows: a text holding it goes as UTF-8.
    const bool euro = text.contains(QChar(0x20AC));
    // Each charset is tried in order, and the first encoder that exists and reports no error wins.
    // "你好" goes as gb2312, a character GB2312 lacks falls to gbk, and an emoji falls to utf-8.
    for (const char* charset : {"gb2312", "gbk"}) {
        if (euro && qstrcmp(charset, "gbk") == 0)
            continue;
        // An encoder for a name Qt does not know is invalid, which the isValid test skips.
        QStringEncoder encoder(charset);
        const QByteArray bytes = encoder.encode(text);
        if (encoder.isValid() && !encoder.hasError())
            return {QByteArray(charset), bytes};
    }
    return {QByteArrayLiteral("utf-8"), text.toUtf8()};
}

// Base64 in lines of 76 characters, each ended by CRLF.
QByteArray Base64Lines(const QByteArray& bytes)
{
    const QByteArray all = bytes.toBase64();
    QByteArray out;
    // 100 base64 characters give one line of 76 and one of 24, each ended by CRLF. Empty input
    // gives an empty result.
    for (qsizetype i = 0; i < all.size(); i += 76) {
        out += all.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

// Splits encoded text into pieces of at most `limit` bytes without cutting a character.
QList<QByteArray> SplitWhole(const QByteArray& bytes, const QByteArray& charset, qsizetype limit)
{
    QList<QByteArray> pieces;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // Character lengths are read from the lead byte. In GB2312/GBK, 0x81..0xFE starts two
        // bytes. In UTF-8, 0xC0, 0xE0 and 0xF0 and above start 2, 3 and 4 bytes.
        qsizetype end = start;
        while (end < bytes.size()) {
            const auto lead = static_cast<unsigned char>(bytes.at(end));
            qsizetype len = 1;
            if (charset != "utf-8") {
                len = lead >= 0x81 && lead != 0xFF ? 2 : 1;
            } else if (lead >= 0xF0) {
                len = 4;
            } else if (lead >= 0xE0) {
                len = 3;
            } else if (lead >= 0xC0) {
                len = 2;
            }
            // A character that would cross the limit ends the piece, unless it is the piece's
            // first. That one goes in whole, so start always advances. With limit 39, UTF-8
            // Chinese text splits into pieces of 13 three-byte characters.
            if (end + len - start > limit && end > start)
                break;
            end += len;
        }
        // A last character whose lead byte claims more bytes than remain would push end past the
        // data, and qMin trims it back.
        end = qMin(end, bytes.size());
        pieces.append(bytes.mid(start, end - start));
        start = end;
    }
    return pieces;
}

QByteArray RandomToken(int parts)
{
    QByteArray token;
    for (int i = 0; i < parts; ++i)
        token += QByteArray::number(QRandomGenerator::global()->generate(), 36);
    return token;
}

QByteArray RfcDate(const QDateTime& date)
{
    const QDateTime local = date.toLocalTime();
    // The offset is in minutes. UTC+8 gives 480, written "+0800", and an offset of -210 gives
    // "-0330".
    const int offset = local.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps day and month names in English whatever the system locale is, as mail
    // date headers expect.
    return QLocale::c().toString(local, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() + zone.toLatin1();
}

// Feeds the message to libcurl.
struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    // room is the size of libcurl's buffer. Once offset reaches the end, 0 is returned, which
    // libcurl takes as the end of the upload.
    const qsizetype room = qsizetype(size * count);
    const qsizetype left = upload->data.size() - upload->offset;
    const qsizetype n = qMin(room, left);
    if (n > 0) {
        memcpy(buffer, upload->data.constData() + upload->offset, size_t(n));
        upload->offset += n;
    }
    return size_t(n);
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool IsSafeHost(const QString& host)
{
    // Only letters, digits, dots, hyphens and colons pass, so a name, an IPv4 address or an IPv6
    // literal can enter the URL. A space or "/" is refused.
    if (host.isEmpty() || host.size() > 253 || host.startsWith(QLatin1Char('.')) || host.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
                        u == '-' || u == ':';
        if (!ok)
            return false;
    }
    return true;
}

QString UserTextFor(CURLcode code, long response, const QString& server)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("找不到发送邮件服务器“%1”。").arg(server);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("无法连接发送邮件服务器“%1”。").arg(server);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("发送邮件服务器“%1”在限定时间内没有响应。").arg(server);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("发送邮箱的用户名或密码不正确。");
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("无法与发送邮件服务器“%1”建立加密连接，邮件未发送。").arg(server);
    default:
        break;
    }
    if (response >= 400)
        return QStringLiteral("发送邮件服务器拒绝了此邮件（回复码 %1）。").arg(response);
    return QStringLiteral("邮件发送失败。");
}

} // namespace

MailSender::MailSender(const SendMailInfo& account) : m_account(account) {}

void MailSender::SetTimeouts(int connectMs, int totalMs)
{
    // SetTimeouts(0, 500) gives 1 and 500, and SetTimeouts(3000, 1000) gives 3000 for both, so the
    // total never falls below the connect limit.
    m_connectMs = qMax(1, connectMs);
    m_totalMs = qMax(m_connectMs, totalMs);
}

void MailSender::SetCaFile(const QString& pemPath)
{
    m_caFile = pemPath;
}

bool MailSender::AccountComplete() const
{
    // Address and server are trimmed for the test, but user name and password are not. The port
    // must be 1..65535.
    return !m_account.MailAddr.trimmed().isEmpty() && !m_account.MailUserName.isEmpty() &&
           !m_account.MailPass.isEmpty() && !m_account.SendServerAddr.trimmed().isEmpty() &&
           m_account.SendServerPort > 0 && m_account.SendServerPort <= 65535;
}

bool MailSender::IsSafeAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > 254)
        return false;
    static const QString forbidden = QStringLiteral("<>()[]\\,;:\"");
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        // Only printable ASCII outside the separator list passes. That keeps spaces, CR, LF and
        // angle brackets out of the headers and SMTP commands built from the address.
        if (u <= 0x20 || u >= 0x7F || forbidden.contains(c))
            return false;
    }
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at > 64)
        return false;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    if (local.startsWith(QLatin1Char('.')) || local.endsWith(QLatin1Char('.')) || local.contains(QStringLiteral("..")))
        return false;
    // The domain needs at least one inner dot and no empty label, so "b.com" passes while "com",
    // ".b.com" and "b..com" fail.
    if (!domain.contains(QLatin1Char('.')) || domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')) ||
        domain.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : domain) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')))
            return false;
    }
    return true;
}

QByteArray MailSender::EncodeSubject(const QString& subject)
{
    const QString text = subject.trimmed();
    // A blank subject gives an empty header value rather than an encoded word.
    if (text.isEmpty())
        return QByteArray();
    const Encoded encoded = Encode(text);
    // Header lines stay within 78 characters: "Subject: " and a word of 39 bytes (52
    // base64 characters in a frame of at most 13) make 74 at the most.
    QList<QByteArray> words;
    for (const QByteArray& piece : SplitWhole(encoded.bytes, encoded.charset, 39))
        words.append("=?" + encoded.charset + "?B?" + piece.toBase64() + "?=");
    // Joining the words with CRLF and a space folds the Subject header into continuation lines.
    return words.join("\r\n ");
}

QByteArray MailSender::BuildMessage(const QString& from, const QString& to, const MailMessage& message,
                                    const QDateTime& date)
{
    const Encoded body = Encode(message.body);
    const QByteArray boundary = "=_vendrel_" + RandomToken(3);
    const QByteArray fromBytes = from.toLatin1();
    // The sender passed IsSafeAddress, so it has exactly one "@", and the text after it gives the
    // Message-ID its domain.
    const QByteArray domain = fromBytes.mid(fromBytes.indexOf('@') + 1);
    QByteArray out;
    out += "Date: " + RfcDate(date) + "\r\n";
    out += "From: <" + fromBytes + ">\r\n";
    out += "Reply-To: <" + fromBytes + ">\r\n";
    out += "To: <" + to.toLatin1() + ">\r\n";
    out += "Subject: " + EncodeSubject(message.subject) + "\r\n";
    out += "Message-ID: <" + RandomToken(4) + "@" + domain + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    out += "\r\n";
    out += "--" + boundary + "\r\n";
    // The single part carries the charset Encode chose, and its body is always base64.
    out += QByteArray("Content-Type: ") + (message.html ? "text/html" : "text/plain") + "; charset=\"" + body.charset +
           "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "\r\n";
    out += Base64Lines(body.bytes);
    out += "--" + boundary + "--\r\n";
    return out;
}

QList<MailResult> MailSender::Send(const QStringList& recipients, const MailMessage& message,
                                   const std::function<void(const MailResult&)>& progress) const
{
    QList<MailResult> results;
    for (const QString& recipient : recipients) {
        // The trimmed address is what gets sent, but result.recipient keeps the text as given, so
        // callers can match results to their own list.
        MailResult result = SendOne(recipient.trimmed(), message);
        result.recipient = recipient;
        if (progress)
            progress(result);
        results.append(result);
    }
    return results;
}

MailResult MailSender::SendOne(const QString& recipient, const MailMessage& message) const
{
    MailResult result;
    result.recipient = recipient;
    if (!AccountComplete()) {
        result.error = QStringLiteral("发送邮箱设置不完整，邮件未发送。");
        return result;
    }
    const QString from = m_account.MailAddr.trimmed();
    if (!IsSafeAddress(from)) {
        result.error = QStringLiteral("发送邮箱地址“%1”格式不正确，邮件未发送。").arg(from);
        return result;
    }
    if (!IsSafeAddress(recipient)) {
        result.error = QStringLiteral("邮件地址格式不正确，邮件未发送。");
        return result;
    }
    QString host = m_account.SendServerAddr.trimmed();
    if (!IsSafeHost(host)) {
        result.error = QStringLiteral("发送邮件服务器地址“%1”格式不正确，邮件未发送。").arg(host);
        return result;
    }
    // An IPv6 literal is bracketed so its colons are not read as the port separator. "::1" with
    // port 25 gives "[::1]:25".
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const QString server = host + QLatin1Char(':') + QString::number(m_account.SendServerPort);

    InitCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("邮件发送失败。");
        result.detail = QStringLiteral("curl_easy_init failed");
        return result;
    }
    // server, user, password, mailFrom, rcpt and caFile are locals, so they outlive
    // curl_easy_perform, as libcurl needs for the pointers handed to it.
    const QByteArray url = "smtp://" + server.toLatin1();
    const QByteArray user = m_account.MailUserName.toUtf8();
    const QByteArray password = m_account.MailPass.toUtf8();
    const QByteArray mailFrom = "<" + from.toLatin1() + ">";
    std::unique_ptr<curl_slist, SlistDeleter> rcpt(curl_slist_append(nullptr, ("<" + recipient.toLatin1() + ">").constData()));
    // The message is built once, in full. ReadMessage hands it out in pieces through the Upload
    // passed as READDATA.
    Upload upload{BuildMessage(from, recipient, message, QDateTime::currentDateTime())};
    const QByteArray caFile = m_caFile.toLocal8Bit();
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
#if LIBCURL_VERSION_NUM >= 0x075500
    // libcurl is restricted to SMTP. Newer versions take the protocol list as a string and older
    // ones as a bitmask.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
#else
    curl_easy_setopt(h, CURLOPT_PROTOCOLS, long(CURLPROTO_SMTP));
#endif
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    // NOSIGNAL stops libcurl from using signals for its timeouts.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    // CURLUSESSL_TRY uses STARTTLS when the server offers it and otherwise continues unencrypted.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(m_totalMs));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK) {
        result.sent = true;
        return result;
    }
    long response = 0;
    // The last SMTP reply code stays 0 when none arrived. UserTextFor reads any code of 400 or
    // more as a refusal of the mail.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response);
    result.error = UserTextFor(code, response, server);
    // The detail joins libcurl's text for the code, the number, and the error buffer when libcurl
    // filled it.
    result.detail = QStringLiteral("%1 (%2)%3")
                        .arg(QString::fromUtf8(curl_easy_strerror(code)))
                        .arg(int(code))
                        .arg(errorBuffer[0] ? QStringLiteral(": ") + QString::fromUtf8(errorBuffer) : QString());
    return result;
}
