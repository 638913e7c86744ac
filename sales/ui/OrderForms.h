#pragma once

// Registers the sales and purchase order windows (order editors and their dialogs).
void RegisterOrderForms();
