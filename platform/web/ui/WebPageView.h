#pragma once
#include "platform/web/PageSnapshot.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

class QLabel;

// The page behind a page view: lets the main frame go to http and https addresses only,
// and frames inside a page also to about:blank / about:srcdoc. Every other navigation -
// whether the program, the user or the page's own code starts it - is refused and
// reported through navigationRefused.
class TSafeWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit TSafeWebPage(QObject* parent = nullptr);
    static bool IsAllowedNavigation(const QUrl& url, bool isMainFrame);

signals:
    void navigationRefused(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override; // no pop-up windows
};

// A web page view for marketplace pages: navigation to http(s) only, back, forward, the
// inherited loadFinished(bool) signal, and a read-only snapshot of the loaded document.
class TWebPageView : public QWebEngineView {
    Q_OBJECT
public:
    explicit TWebPageView(QWidget* parent = nullptr);

    // Opens an address given as text (from data or typed). False, with navigationRefused
    // emitted and nothing loaded, when it is not an http or https address.
    bool Navigate(const QString& address);
    bool Navigate(const QUrl& url);
    void Back();
    void Forward();
    void Reload();

    // Takes a snapshot of the loaded document through the page, in a script world of our
    // own that the page's code cannot reach; `done` receives it (empty when the page has
    // no document) on the GUI thread once the page has answered.
    void TakeSnapshot(std::function<void(const PageSnapshot&)> done);

    TSafeWebPage* SafePage() const { return m_page; }

    // The text shown over the page while its page process is gone (it could not start,
    // crashed or was ended); empty while the page is there. A new page loaded clears it.
    QString EndedText() const;

    // Downloads this page starts are saved into `folder` (made when missing); with an
    // empty folder they are refused.
    void SetDownloadFolder(const QString& folder) { m_downloadFolder = folder; }

signals:
    // An address was refused; `message` is the user's text.
    void navigationRefused(const QUrl& url, const QString& message);
    // A download of this page ended: the saved file, and whether it arrived whole.
    void downloadFinished(const QString& path, bool ok);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PageProcessEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);

    TSafeWebPage* m_page;
    QString m_downloadFolder;
    QLabel* m_ended; // over the page while its page process is gone
};

// Settings the browser engine needs before the QApplication is made: shared OpenGL
// contexts, and for the root account the engine without its sandbox (see the .cpp). Call
// it first thing in main() of any program that shows a page view.
void PrepareWebEngineBeforeApplication();
