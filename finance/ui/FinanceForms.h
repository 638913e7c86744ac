#pragma once
// Registers the finance statement windows with the window registry.
void RegisterFinanceForms();
