/*
 * Adapts the browser page view to the program's IPageView interface. WebPageSlot makes a
 * TWebPageView under the given parent and forwards each call to it while the view still exists. It
 * relays the view's load, refusal and download signals to the LoadFinished, Refused and Downloaded
 * callbacks when they are set. InstallWebPageViews hands PageViews::SetFactory two functions: one
 * that makes such a slot and one that prepares a window with a hidden QOpenGLWidget.
 */
#include "platform/web/ui/WebPageViews.h"

#include "core/ui/kit/PageViewSlot.h"
#include "platform/web/ui/WebPageView.h"

#include <QOpenGLWidget>
#include <QPointer>

namespace {

class WebPageSlot : public IPageView {
public:
    explicit WebPageSlot(QWidget* parent)
        : m_view(new TWebPageView(parent))
    {
        // The view is the context of each connection and each lambda captures this, so the
        // destructor must disconnect them: a view that outlives the slot would otherwise call into
        // a destroyed object.
        m_loaded = QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, [this](bool ok) {
            if (LoadFinished)
                LoadFinished(ok);
        });
        m_refused = QObject::connect(m_view, &TWebPageView::navigationRefused, m_view,
                                     [this](const QUrl&, const QString& message) {
                                         if (Refused)
                                             Refused(message);
                                     });
        m_downloaded = QObject::connect(m_view, &TWebPageView::downloadFinished, m_view,
                                        [this](const QString& path, bool ok) {
                                            if (Downloaded)
                                                Downloaded(path, ok);
                                        });
    }
    ~WebPageSlot() override
    {
        // The view belongs to its parent and may outlive this object for a moment.
        QObject::disconnect(m_loaded);
        QObject::disconnect(m_refused);
        QObject::disconnect(m_downloaded);
    }

    QWidget* Widget() override { return m_view; }
    // m_view turns null once the parent deletes the view; Navigate then returns false and the
    // other calls do nothing.
    bool Navigate(const QString& address) override { return m_view && m_view->Navigate(address); }
    void Back() override
    {
        if (m_view)
            m_view->Back();
    }
    void Forward() override
    {
        if (m_view)
            m_view->Forward();
    }
    void Reload() override
    {
        if (m_view)
            m_view->Reload();
    }
    void TakeSnapshot(std::function<void(const PageSnapshot&)> done) override
    {
        if (m_view)
            m_view->TakeSnapshot(std::move(done));
    }
    void SetDownloadFolder(const QString& folder) override
    {
        if (m_view)
            m_view->SetDownloadFolder(folder);
    }

private:
    // A QPointer, because the slot does not own the view; its parent widget does.
    QPointer<TWebPageView> m_view;
    QMetaObject::Connection m_loaded, m_refused, m_downloaded;
};

} // namespace

void InstallWebPageViews()
{
    PageViews::SetFactory(
        [](QWidget* parent) -> std::unique_ptr<IPageView> { return std::make_unique<WebPageSlot>(parent); },
        [](QWidget* window) {
            // The browser draws through textures, which its window must be made for. A
            // hidden texture widget makes the window so from its start; it draws nothing.
            auto* texture = new QOpenGLWidget(window);
            texture->setObjectName(QStringLiteral("PageViewHost"));
            texture->setAttribute(Qt::WA_TransparentForMouseEvents);
            texture->hide();
        });
}
