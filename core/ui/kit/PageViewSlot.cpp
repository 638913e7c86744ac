/*
 * Keeps one process-wide page-view maker and window preparer, replaced together by SetFactory and
 * read at each call by Available, Create, PrepareHost and CreateInto. CreateInto puts the view's
 * widget into the given layout, or a centred label when no maker is installed, and shows refused
 * addresses as warnings over the owner.
 */
#include "core/ui/kit/PageViewSlot.h"

#include "core/ui/kit/MessageService.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {
PageViews::Factory& Installed()
{
    // Built on first use and empty until SetFactory, so an empty function here tests false.
    static PageViews::Factory f;
    return f;
}
PageViews::HostPreparer& InstalledPreparer()
{
    static PageViews::HostPreparer p;
    return p;
}
} // namespace

namespace PageViews {

void SetFactory(Factory factory, HostPreparer prepareHost)
{
    Installed() = std::move(factory);
    InstalledPreparer() = std::move(prepareHost);
}

void PrepareHost(QWidget* window)
{
    if (window && InstalledPreparer())
        InstalledPreparer()(window);
}
bool Available() { return bool(Installed()); }

std::unique_ptr<IPageView> Create(QWidget* parent)
{
    if (!Installed())
        return nullptr;
    return Installed()(parent);
}

QString UnavailableText() { return QStringLiteral("此版本没有网页浏览功能，无法显示网页。"); }

std::unique_ptr<IPageView> CreateInto(QBoxLayout* area, QWidget* owner)
{
    std::unique_ptr<IPageView> view = Create(owner);
    if (!view) {
        auto* label = new QLabel(UnavailableText());
        label->setAlignment(Qt::AlignCenter);
        area->addWidget(label);
        return nullptr;
    }
    area->addWidget(view->Widget());
    // The view can outlive its owner; the guard turns null when the owner is destroyed, so a late
    // refusal shows no warning.
    QPointer<QWidget> guard(owner);
    view->Refused = [guard](const QString& message) {
        if (guard)
            Msg().Warning(guard, message);
    };
    return view;
}

} // namespace PageViews
