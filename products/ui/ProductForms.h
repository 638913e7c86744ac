#pragma once

// Registers the product windows (tree editor, node editor, batch short names, style
// editor, style picker) with the form registry.
void RegisterProductForms();
