#include "platform/web/ui/WebPageView.h"

#include "platform/web/WebAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QResizeEvent>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QPointer>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <unistd.h>

namespace {

// Runs in a script world of our own: copies the document into plain data and returns it
// as JSON text. It only reads the document; it calls nothing of the page's.
const char kSnapshotScript[] = R"JS(
(function () {
  var out = [];
  var maxElements = 50000, maxText = 65536;
  function walk(el, parent) {
    if (out.length >= maxElements) return -1;
    var index = out.length;
    var attrs = {};
    for (var i = 0; i < el.attributes.length; i++) attrs[el.attributes[i].name] = el.attributes[i].value;
    var text = typeof el.innerText === 'string' ? el.innerText : (el.textContent || '');
    if (text.length > maxText) text = text.substring(0, maxText);
    out.push({tag: el.tagName, id: el.getAttribute('id') || '', cls: el.getAttribute('class') || '',
              attrs: attrs, text: text, parent: parent, children: []});
    for (var c = el.firstElementChild; c; c = c.nextElementSibling) {
      var child = walk(c, index);
      if (child < 0) break;
      out[index].children.push(child);
    }
    return index;
  }
  if (document.documentElement) walk(document.documentElement, -1);
  return JSON.stringify({url: String(document.location.href), title: String(document.title), elements: out});
})()
)JS";

} // namespace

TSafeWebPage::TSafeWebPage(QObject* parent) : QWebEnginePage(parent)
{
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
}

bool TSafeWebPage::IsAllowedNavigation(const QUrl& url, bool isMainFrame)
{
    if (WebAddress::IsAllowed(url))
        return true;
    // Frames inside a page start empty or from inline markup.
    const QString text = url.toString();
    return !isMainFrame && (text == QLatin1String("about:blank") || text == QLatin1String("about:srcdoc"));
}

bool TSafeWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    if (IsAllowedNavigation(url, isMainFrame))
        return true;
    emit navigationRefused(url);
    return false;
}

QWebEnginePage* TSafeWebPage::createWindow(WebWindowType)
{
    return nullptr;
}

TWebPageView::TWebPageView(QWidget* parent)
    : QWebEngineView(parent), m_page(new TSafeWebPage(this)), m_ended(new QLabel(this))
{
    setPage(m_page);
    m_ended->setObjectName(QStringLiteral("PageEnded"));
    m_ended->setAlignment(Qt::AlignCenter);
    m_ended->setWordWrap(true);
    m_ended->setMargin(20);
    m_ended->setAutoFillBackground(true);
    m_ended->hide();
    // Without its page process the view shows nothing at all: it says why instead, until
    // a page loads again (a new process is started for it).
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, &TWebPageView::PageProcessEnded);
    connect(m_page, &QWebEnginePage::loadStarted, m_ended, &QWidget::hide);
    connect(m_page, &TSafeWebPage::navigationRefused, this, [this](const QUrl& url) {
        emit navigationRefused(url, WebAddress::RefusedText(url.toDisplayString()));
    });
    // The profile is shared by every view: each takes the downloads of its own page.
    connect(m_page->profile(), &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* request) {
        if (!request || request->page() != m_page)
            return;
        if (m_downloadFolder.isEmpty() || !QDir().mkpath(m_downloadFolder)) {
            request->cancel();
            return;
        }
        request->setDownloadDirectory(m_downloadFolder);
        connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, request] {
            if (!request->isFinished())
                return;
            emit downloadFinished(QDir(request->downloadDirectory()).filePath(request->downloadFileName()),
                                  request->state() == QWebEngineDownloadRequest::DownloadCompleted);
        });
        request->accept();
    });
}

bool TWebPageView::Navigate(const QString& address)
{
    const QUrl url = WebAddress::FromText(address);
    if (url.isEmpty()) {
        emit navigationRefused(QUrl(address.trimmed()), WebAddress::RefusedText(address.trimmed()));
        return false;
    }
    return Navigate(url);
}

bool TWebPageView::Navigate(const QUrl& url)
{
    // Checked here as well: a javascript: address given to load() would run without a
    // navigation request the page could refuse.
    if (!WebAddress::IsAllowed(url)) {
        emit navigationRefused(url, WebAddress::RefusedText(url.toDisplayString()));
        return false;
    }
    load(url);
    return true;
}

void TWebPageView::Back()
{
    back();
}

void TWebPageView::Forward()
{
    forward();
}

void TWebPageView::Reload()
{
    reload();
}

QString TWebPageView::EndedText() const { return m_ended->isHidden() ? QString() : m_ended->text(); }

void TWebPageView::PageProcessEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return; // ended with its page (the view closing)
    QString why;
    switch (status) {
    case QWebEnginePage::CrashedTerminationStatus:
        why = QStringLiteral("网页组件的页面进程崩溃了");
        break;
    case QWebEnginePage::KilledTerminationStatus:
        why = QStringLiteral("网页组件的页面进程被系统结束了");
        break;
    default:
        why = QStringLiteral("网页组件的页面进程没能启动或异常退出了");
        break;
    }
    m_ended->setText(QStringLiteral("无法显示网页：%1（退出码 %2）。\n请重新打开网页；仍然不能显示时，请关闭此窗口后再打开。")
                         .arg(why)
                         .arg(exitCode));
    m_ended->setGeometry(rect());
    m_ended->raise();
    m_ended->show();
}

void TWebPageView::resizeEvent(QResizeEvent* event)
{
    QWebEngineView::resizeEvent(event);
    m_ended->setGeometry(QRect(QPoint(0, 0), event->size()));
}

void TWebPageView::TakeSnapshot(std::function<void(const PageSnapshot&)> done)
{
    QPointer<TWebPageView> self(this);
    m_page->runJavaScript(QString::fromUtf8(kSnapshotScript), QWebEngineScript::ApplicationWorld,
                          [self, done = std::move(done)](const QVariant& result) {
                              if (!self)
                                  return;
                              done(PageSnapshot::FromJson(result.toString().toUtf8()));
                          });
}

void PrepareWebEngineBeforeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium refuses to run its sandbox for the root account, and its refusal ends the
    // whole program the moment a page view starts. As root (a machine set up as root, a
    // container) the engine is started without the sandbox, as Chromium requires of root;
    // any other account keeps it.
    if ((::getuid() == 0 || ::geteuid() == 0) && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
