/*
 * Registers a factory for each partner window under its class name, then binds slots of the main
 * window. One slot opens the client list in plain mode. Two open the mail window with every client
 * or every supplier e-mail address. Each mail slot reads its addresses only when fired, inside the
 * mail window's Guard.
 */
#include "partners/ui/PartnerForms.h"

#include "core/ModuleSlots.h"
#include "core/ui/SlotOpeners.h"
#include "core/ui/kit/FormRegistry.h"
#include "partners/ClientDao.h"
#include "partners/SupplierDao.h"
#include "partners/ui/ClientEditFrm.h"
#include "partners/ui/ClientInfoEditFrm.h"
#include "partners/ui/ClientMailFrm.h"
#include "partners/ui/ShopEditFrm.h"
#include "partners/ui/ShopInfoEditFrm.h"
#include "partners/ui/SupplierEditFrm.h"
#include "partners/ui/SupplierInfoEditFrm.h"
#include "partners/ui/WarehouseEditFrm.h"
#include "partners/ui/WarehouseInfoEditFrm.h"

namespace {
// The mail slots open the mail window with every address the data layer lists.
SlotOpeners::Opener MailOpener(std::function<QStringList()> addresses)
{
    return [addresses](QWidget* w) {
        // A slot whose widget is not the mail window does nothing.
        auto* mail = qobject_cast<TClientMailFrm*>(w);
        if (!mail)
            return;
        QStringList list;
        // When reading the addresses fails, the window is not opened; the list is read anew each
        // time the slot fires.
        if (mail->Guard([&] { list = addresses(); }, QStringLiteral("读取邮件地址失败: ")))
            mail->OpenMailForm(list);
    };
}
} // namespace

void RegisterPartnerForms()
{
    // The names are the same strings the windows pass to Sub, e.g. "TClientMailFrm" in
    // PartnerListFrm.
    FormRegistry::Register(QStringLiteral("TClientEditFrm"), [] { return new TClientEditFrm; });
    FormRegistry::Register(QStringLiteral("TSupplierEditFrm"), [] { return new TSupplierEditFrm; });
    FormRegistry::Register(QStringLiteral("TSupplierInfoEditFrm"), [] { return new TSupplierInfoEditFrm; });
    FormRegistry::Register(QStringLiteral("TClientInfoEditFrm"), [] { return new TClientInfoEditFrm; });
    FormRegistry::Register(QStringLiteral("TClientMailFrm"), [] { return new TClientMailFrm; });
    FormRegistry::Register(QStringLiteral("TWarehouseEditFrm"), [] { return new TWarehouseEditFrm; });
    FormRegistry::Register(QStringLiteral("TWarehouseInfoEditFrm"), [] { return new TWarehouseInfoEditFrm; });
    FormRegistry::Register(QStringLiteral("TShopEditFrm"), [] { return new TShopEditFrm; });
    FormRegistry::Register(QStringLiteral("TShopInfoEditFrm"), [] { return new TShopInfoEditFrm; });

    // The container opens the client list in plain mode, whatever a caller left set.
    SlotOpeners::Register(ModuleSlots::SlotId(5, 0), [](QWidget* w) {
        if (auto* clients = qobject_cast<TClientEditFrm*>(w))
            clients->ShowForSelect(false);
    });
    SlotOpeners::Register(ModuleSlots::SlotId(5, 1), MailOpener([] {
                              QStringList list;
                              // The data layer fills the list passed in, which is then returned by
                              // value to the opener.
                              ClientDao().GetAllClientEMails(list);
                              return list;
                          }));
    SlotOpeners::Register(ModuleSlots::SlotId(6, 1), MailOpener([] {
                              QStringList list;
                              SupplierDao().GetAllSupplierEMails(list);
                              return list;
                          }));
}
