#pragma once
#include "products/ProductTree.h"

// The product part of CommonInfo is kept here: the shared product tree
// (CommonInfo::SetProductTree) and the cached style lists (CommonInfo::GetStyleList and
// CommonInfo::GetStyleAttrList with their stale flags) are implemented in ProductLists.cpp.

// The tree editor's save: stores `edited` whole (DbError when it fails, and then the
// shared tree keeps what the database holds); on success the shared tree of CommonInfo
// takes a copy of the edited nodes and its Version goes up, so every frame copies them on
// its next refresh.
void SaveProductTree(ProductTree& edited);

// Reads the shared tree of CommonInfo anew from the database (after a save was refused
// with StaleTreeError, or to see another workstation's changes); its Version goes up, so
// every frame takes the new nodes on its next refresh. A failed read throws DbError and
// leaves the shared tree as it was.
void ReloadProductTree();
