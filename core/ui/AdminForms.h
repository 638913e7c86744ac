#pragma once
// Registers the administration windows (administrators, staff logins, rights groups,
// mail settings), the help and About windows and the developer test window.
void RegisterAdminForms();
