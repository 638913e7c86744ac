#pragma once
// Registers the staff windows (staff records, attendance, sales performance, commission
// and working-time settings) with the window registry.
void RegisterStaffForms();
