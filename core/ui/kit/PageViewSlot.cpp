#include "core/ui/kit/PageViewSlot.h"

namespace {
PageViews::Factory& Installed()
{
    static PageViews::Factory f;
    return f;
}
} // namespace

namespace PageViews {

void SetFactory(Factory factory) { Installed() = std::move(factory); }
bool Available() { return bool(Installed()); }

std::unique_ptr<IPageView> Create(QWidget* parent)
{
    if (!Installed())
        return nullptr;
    return Installed()(parent);
}

QString UnavailableText() { return QStringLiteral("此版本没有网页浏览功能，无法显示网页。"); }

} // namespace PageViews
