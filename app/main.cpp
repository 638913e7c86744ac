#include "core/DbBackup.h"
#include "core/ui/GlobalObjFrm.h"
#include "core/ui/QtTranslations.h"

#include "core/ui/kit/HandlerGuard.h"
#include "platform/web/ui/WebPageView.h"
#include "platform/web/ui/WebPageViews.h"
#include <QApplication>
#include <QDebug>

int main(int argc, char** argv)
{
    if (IsFinishBackupCall(argc, argv)) // the check of a backup copy, after the program has ended
        return FinishBackup(argc, argv);
    PrepareWebEngineBeforeApplication(); // before the application, as the browser engine needs
    VendrelApplication app(argc, argv);
    InstallWebPageViews(); // the engine starts only when a window first shows a page
    app.setApplicationName(QStringLiteral("Brisa电商进销存系统V30"));
    // Message-box buttons and file dialogs in Chinese; without the file they stay English.
    QString why;
    if (!QtTranslations::Install(&why))
        qWarning().noquote() << why;
    return GlobalObjFrm::Run();
}
