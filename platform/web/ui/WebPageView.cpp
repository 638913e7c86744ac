#include "platform/web/ui/WebPageView.h"

#include "platform/web/WebAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QPointer>
#include <QWebEngineScript>
#include <QWebEngineSettings>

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

TWebPageView::TWebPageView(QWidget* parent) : QWebEngineView(parent), m_page(new TSafeWebPage(this))
{
    setPage(m_page);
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
}
