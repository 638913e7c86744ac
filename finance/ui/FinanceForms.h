#pragma once

// Registers the finance statement and statistics windows with the window registry.
void RegisterFinanceForms();
