#pragma once

// Registers the sales and purchase order windows (order editors and their dialogs) and
// the till with its dialogs.
void RegisterOrderForms();
