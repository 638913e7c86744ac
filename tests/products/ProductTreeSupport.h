#pragma once
#include "products/ProductTree.h"

#include <QString>
#include <QStringList>

#include <string>

// Helpers shared by the product-tree tests.
namespace ptest {

// One line per node below the root, depth first: depth, caption and every stored field of
// the record (Id included), then its groups. Two trees with equal dumps hold the same
// nodes in the same order.
QStringList DumpTree(const ProductTree& tree, bool withIds = true);
// "" when the two dumps are equal, else the first line where they differ (readable in a
// failure message, unlike two lists of 20,000 lines).
std::string Diff(const QStringList& actual, const QStringList& expected);
// The ProductDefine and PdtStyle rows, ordered, as text.
QStringList DumpTables();
// Inserts a ProductDefine row directly.
void InsertRow(const QString& name, const QString& code, const QString& parentCode, const QString& qryCode,
               int codeInt, int index, bool category);
// A fresh tree loaded from the database.
std::unique_ptr<ProductTree> LoadedTree();

// Fills an empty tree with `total` nodes: categories four wide and five levels deep
// (1364), and products spread over the deepest categories, each bound to both groups.
// Returns the deepest categories.
std::vector<PdtTreeNode*> BuildBigTree(ProductTree& tree, int total, const QList<StyleInfo>& groups);

} // namespace ptest
