#pragma once
#include "platform/web/PageSnapshot.h"

#include <QString>

#include <functional>
#include <memory>

class QBoxLayout;
class QWidget;

// A web page shown inside a window. Windows hold this interface rather than the browser
// itself: the browser engine lives in its own library, which only the program links and
// installs (PageViews::SetFactory), so the windows library, the login and the window
// tests never start the engine. A window makes its view when it first needs a page.
class IPageView {
public:
    virtual ~IPageView() = default;
    // The widget to lay out; owned by the parent given to the factory.
    virtual QWidget* Widget() = 0;
    // Opens an http or https address given as text; false (Refused called, nothing
    // loaded) for any other address.
    virtual bool Navigate(const QString& address) = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Reload() = 0;
    // A read-only copy of the loaded document, handed to `done` on the GUI thread.
    virtual void TakeSnapshot(std::function<void(const PageSnapshot&)> done) = 0;
    // Files the page offers for download (an export of the shop's orders) are saved into
    // `folder` and reported through Downloaded; with no folder (the start) they are refused.
    virtual void SetDownloadFolder(const QString& folder) { (void)folder; }

    // Set by the window: a page finished loading (ok false: it failed); an address was
    // refused (the user's message).
    std::function<void(bool ok)> LoadFinished;
    std::function<void(const QString& message)> Refused;
    // A download finished: the saved file, and whether it arrived whole.
    std::function<void(const QString& path, bool ok)> Downloaded;
};

namespace PageViews {
using Factory = std::function<std::unique_ptr<IPageView>(QWidget* parent)>;
// Readies a window for page views before it is made on screen (see PrepareHost).
using HostPreparer = std::function<void(QWidget* window)>;
// Installs the maker of page views and the readying of their windows (empty functions
// remove them).
void SetFactory(Factory factory, HostPreparer prepareHost = {});
bool Available();
// A new page view under `parent`; null when no maker is installed.
std::unique_ptr<IPageView> Create(QWidget* parent);
// The text a window shows in place of the page when no maker is installed.
QString UnavailableText();
// A window that will hold a page view calls this in its constructor. A browser added to a
// window already on screen makes the system make that window anew, which loses its
// place on the screen and its modality (it no longer answers as the modal window); a
// window readied beforehand takes the browser as it is. Without a maker it does nothing.
void PrepareHost(QWidget* window);
// A window's page: a new page view under `owner`, added to `area`, whose refused
// addresses are shown as warnings over `owner`. Without a maker a label with
// UnavailableText() goes into `area` instead, and the result is null.
std::unique_ptr<IPageView> CreateInto(QBoxLayout* area, QWidget* owner);
}
