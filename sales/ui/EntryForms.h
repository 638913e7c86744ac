#pragma once
// Registers the single-entry windows and their launchers. No menu item opens them.
void RegisterEntryForms();
