#pragma once
#include "core/ui/kit/QryFrm.h"

class QBoxLayout;
class QWidget;

// The window shapes that several windows share, built on Qt layouts. The header panel
// stays on top of the window's outer layout; these place what is under it. A query frame
// has a fixed size that changes when SetProduct rebuilds its style row; the layouts
// follow it, so the grid or the content panel moves under it and the window refits.

// Both place the tree frame 250 wide at the left, with its search bar (product code or
// barcode).

// Tree beside grid: the tree frame at the left; at its right the query frame
// (Init with the query handler, the date row, client or supplier as asked, the scope
// row, one-line product row, the grid's width, warehouse shown) over the grid. The frame
// shows the tree's chosen node with "不限" items.
void ArrangeTreeGridForm(QBoxLayout* outer, IPdtTreeFrame* tree, TQryFrm* qry, QWidget* grid,
                         TQryFrm::Handler onQuery, bool dateRow, bool client, bool supplier);

// The entry layout of the stock and single-entry windows: the tree frame at the left;
// at its right the info panel, the query frame (product and style rows only, the change
// callback called on every style change, as wide as the content panel) and the content
// panel 10 pixels under it. The window keeps the size its content needs.
void ArrangeTreeQueryForm(QBoxLayout* outer, IPdtTreeFrame* tree, TQryFrm* qry, QWidget* infoPanel,
                          QWidget* contentPanel, TQryFrm::ChangeCallback onChange);
