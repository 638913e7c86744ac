/*
 * Runs a throwaway SMTP server as a Python child process and reads back what it received. The
 * constructor starts the kServer script with the folder, the login and an optional certificate,
 * then reads the port the script prints; the script then blocks on its stdin, so the server lives
 * until the destructor closes that channel. Each accepted message becomes a numbered JSON file in
 * the folder, which Received decodes by running kDecode in a second process.
 */
#include "support/SmtpServer.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The server; each message lands as a JSON file in the folder.
const char* kServer = R"PY(
import base64, json, os, socket, ssl, sys
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

outdir, user, password = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
cert = sys.argv[4] if len(sys.argv) > 5 else ''
key = sys.argv[5] if len(sys.argv) > 5 else ''
count = [0]

class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith('refused'):
            return '550 5.1.1 No such user here'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        count[0] += 1
        rec = {'from': envelope.mail_from, 'to': envelope.rcpt_tos, 'tls': session.ssl is not None,
               'authenticated': bool(session.authenticated),
               'data': base64.b64encode(envelope.original_content).decode()}
        tmp = os.path.join(outdir, '%03d.tmp' % count[0])
        with open(tmp, 'w') as f:
            json.dump(rec, f)
        os.rename(tmp, os.path.join(outdir, '%03d.json' % count[0]))
        return '250 Message accepted'

def authenticate(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == user and auth_data.password == password
    return AuthResult(success=ok, handled=False)

kwargs = dict(authenticator=authenticate, auth_require_tls=False, auth_required=True)
if cert:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    kwargs.update(tls_context=context, require_starttls=True)
for attempt in range(20):
    s = socket.socket()
    s.bind(('127.0.0.1', 0))
    port = s.getsockname()[1]
    s.close()
    try:
        controller = Controller(Handler(), hostname='127.0.0.1', port=port, ready_timeout=60, **kwargs)
        controller.start()
        break
    except Exception:
        continue
print(port, flush=True)
sys.stdin.read()
controller.stop()
)PY";

// Decodes every received message with Python's own mail parser.
const char* kDecode = R"PY(
import base64, email, email.policy, glob, json, os, sys
out = []
for name in sorted(glob.glob(os.path.join(sys.argv[1], '*.json'))):
    rec = json.load(open(name))
    raw = base64.b64decode(rec['data'])
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    parts = []
    for p in msg.walk():
        if p.is_multipart():
            continue
        parts.append({'type': p.get_content_type(), 'charset': p.get_content_charset(),
                      'cte': p['content-transfer-encoding'], 'body': p.get_content()})
    out.append({'envelope_to': rec['to'], 'tls': rec['tls'], 'authenticated': rec['authenticated'],
                'subject': str(msg['subject']), 'from': str(msg['from']), 'reply_to': str(msg['reply-to']),
                'to': str(msg['to']), 'type': msg.get_content_type(), 'parts': parts,
                'raw': raw.decode('ascii', 'replace')})
json.dump(out, sys.stdout, ensure_ascii=True)
)PY";

// Both scripts run under this fixed interpreter path, and HaveAiosmtpd checks that it exists.
const QString kPython = QStringLiteral("/usr/bin/python3");

} // namespace

SmtpServer::SmtpServer(const QString& folder, const QString& user, const QString& password, const QString& certificate,
                       const QString& key)
    : m_folder(folder)
{
    // With -c, the script's sys.argv[1] to [5] are folder, user, password, certificate and key; it
    // uses the certificate only when a key argument follows it (more than five entries).
    QStringList args{QStringLiteral("-c"), QString::fromUtf8(kServer), folder, user, password};
    if (!certificate.isEmpty())
        args << certificate << key;
    m_process.start(kPython, args);
    // If Python does not start, m_port stays 0.
    if (!m_process.waitForStarted(60000))
        return;
    // Wait for the port line however slow the machine is.
    for (int i = 0; i < 240 && !m_process.canReadLine(); ++i)
        m_process.waitForReadyRead(500);
    // Up to 240 waits of 500 ms (two minutes) for the port line; with no line, readLine gives an
    // empty result and toInt gives 0, so Port() is 0 on any failure.
    m_port = m_process.readLine().trimmed().toInt();
}

SmtpServer::~SmtpServer()
{
    // Closing stdin ends the script's sys.stdin.read(), after which it stops the controller and
    // exits; kill is the fallback after 30 s.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(30000)) {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
}

// Returns only the stderr not yet read; each call drains it.
QString SmtpServer::Errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

QJsonArray SmtpServer::Received() const
{
    QProcess p;
    // The server writes each message as a .tmp file and renames it to NNN.json, so this glob never
    // reads a half-written file; three-digit names keep sorted order equal to arrival order up to
    // 999 messages.
    p.start(kPython, {QStringLiteral("-c"), QString::fromUtf8(kDecode), m_folder});
    // Blocks up to two minutes; the returned array is empty when the decoder printed no valid
    // JSON.
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

bool HaveAiosmtpd()
{
    // execute gives the exit code, so 0 means the import of aiosmtpd succeeded.
    return QFileInfo::exists(kPython) &&
           QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")}) == 0;
}
