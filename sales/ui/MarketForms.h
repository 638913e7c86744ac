#pragma once
// Registers the marketplace order windows: the order list, the batch change, the download
// settings and the order detail window. No menu item opens them.
void RegisterMarketForms();
