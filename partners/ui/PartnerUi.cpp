/*
 * Reads the logged-in user's id from the shared login info, or -1 when nobody has logged in.
 */
#include "partners/ui/PartnerUi.h"

#include "core/CommonInfo.h"

namespace partner_ui {

int LoggedInUserId()
{
    const LoginInfo* login = GetCommonInfo()->GetLoginInfo();
    return login ? login->UserId : -1;
}

} // namespace partner_ui
