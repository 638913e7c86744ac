#include "partners/ui/PartnerUi.h"

#include "core/CommonInfo.h"
#include "core/ui/kit/MessageService.h"

namespace partner_ui {

int LoggedInUserId()
{
    const LoginInfo* login = GetCommonInfo()->GetLoginInfo();
    return login ? login->UserId : -1;
}

void DeleteCurrent(ListFrm* list, const QString& defaultText, const QString& failText,
                   const std::function<DeleteResult(int id)>& remove, const std::function<void()>& refresh)
{
    if (list->CurrentRow() < 0 || !list->AskDelete())
        return;
    const int id = list->CurrentKey().toInt();
    if (!defaultText.isEmpty() && id == 1) {
        Msg().Information(list, defaultText);
        return;
    }
    DeleteResult result;
    if (!list->Guard([&] { result = remove(id); }, failText))
        return;
    if (!result) {
        Msg().Information(list, result.Refusal);
        return;
    }
    refresh();
}

} // namespace partner_ui
