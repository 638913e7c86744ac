#pragma once

// Registers the finance and statistics windows.
void RegisterFinanceForms();
