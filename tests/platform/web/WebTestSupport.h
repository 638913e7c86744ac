#pragma once
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Helpers of the web page tests: a local web server on 127.0.0.1 that serves one folder
// (a page asked for with "wait=<ms>" in its query is answered that much later: a slow
// page), and waiting on the event loop.

// Runs the event loop until `done` holds; false when `limitMs` passed first.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Lets the event loop run for a while (for things that must not happen).
inline void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class LocalWebServer {
public:
    // Starts serving `folder`; Base() is empty when the server did not start.
    void Start(const QString& folder)
    {
        static const char* server = R"PY(
import http.server, os, sys, threading, time, urllib.parse
os.chdir(sys.argv[1])
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_GET(self):
        wait = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query).get('wait')
        if wait:
            time.sleep(int(wait[0]) / 1000)
        try:
            super().do_GET()
        except (BrokenPipeError, ConnectionResetError):
            pass  # the page was given up before it came
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Quiet)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()
server.shutdown()
)PY";
        m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(server), folder});
        ASSERT_TRUE(m_process.waitForStarted(60000));
        for (int i = 0; i < 240 && !m_process.canReadLine(); ++i)
            m_process.waitForReadyRead(500);
        const int port = m_process.readLine().trimmed().toInt();
        ASSERT_GT(port, 0) << m_process.readAllStandardError().toStdString();
        m_base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }
    ~LocalWebServer() { Stop(); }
    // "http://127.0.0.1:<port>/"
    const QString& Base() const { return m_base; }

private:
    QProcess m_process;
    QString m_base;
};

// A suite of tests (on `Base`: ::testing::Test or a window fixture) with the saved pages of
// tests/sales/pages served on 127.0.0.1 for as long as the suite runs: Served(page) is the
// page's address, Serving() whether the server is up.
template <class Base>
class ServingSavedPages : public Base {
protected:
    static void SetUpTestSuite()
    {
        s_server = new LocalWebServer;
        s_server->Start(QStringLiteral(VENDREL_SOURCE_DIR "/tests/sales/pages"));
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    static bool Serving() { return s_server && !s_server->Base().isEmpty(); }
    static QString Served(const QString& page) { return s_server->Base() + page; }

private:
    static inline LocalWebServer* s_server = nullptr;
};
