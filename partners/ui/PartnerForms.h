#pragma once

// Registers the partner windows (warehouses, shops, clients, suppliers, the mail window)
// and how the client-list and mail functions of the main window open them.
void RegisterPartnerForms();
