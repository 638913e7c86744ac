#include "core/ui/GlobalObjFrm.h"

#include "core/ui/kit/HandlerGuard.h"

int main(int argc, char** argv)
{
    VendrelApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Brisa电商进销存系统V30"));
    return GlobalObjFrm::Run();
}
