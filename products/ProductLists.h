#pragma once
#include "products/ProductTree.h"
#include "products/StyleInfo.h"

#include <QList>

#include <memory>

// The product data every window of the run shares: the product tree loaded once at login
// (frames copy its nodes) and the cached lists of all style groups and all style values.
// A cached list is the same object for the whole run; it is refilled in place on the
// first read after its stale flag was set.
class ProductLists {
public:
    ProductLists() = default;
    ProductLists(const ProductLists&) = delete;
    ProductLists& operator=(const ProductLists&) = delete;

    // --- the shared product tree
    // The shared tree, or null before SetProductTree.
    ProductTree* GetProductTree() const { return m_tree.get(); }
    // The first time: creates the shared tree on the shared connection and loads it.
    // Later calls return it unchanged.
    ProductTree& SetProductTree();
    // The tree editor's save: stores `edited` whole (DbError when it fails, and then the
    // shared tree keeps what the database holds); on success the shared tree takes the
    // edited nodes and its Version goes up, so every frame copies them on its next
    // refresh.
    void SaveProductTree(ProductTree& edited);
    // Drops the shared tree (shutdown, or a new data file).
    void FreeProductTree() { m_tree.reset(); }

    // --- style groups and values
    bool StyleListDirty = false;
    bool StyleAttrListDirty = true;
    // Every style group, active or deleted, in ascending Id (loaded at first use or when
    // stale).
    const QList<StyleInfo>& GetStyleList();
    // Every style value of every group, ordered by name (loaded when stale; it starts stale).
    const QList<StyleAttrInfo>& GetStyleAttrList();
    // Loads the group list now (the login does this).
    void LoadStyleList();
    // How many times each list was loaded: a holder of an earlier read can tell that the
    // list was refilled since.
    int StyleListLoads() const { return m_styleLoads; }
    int StyleAttrListLoads() const { return m_attrLoads; }

private:
    std::unique_ptr<ProductTree> m_tree;
    QList<StyleInfo> m_styleList;
    bool m_styleListLoaded = false;
    int m_styleLoads = 0;
    QList<StyleAttrInfo> m_styleAttrList;
    int m_attrLoads = 0;
};

// The run's ProductLists, created on first use.
ProductLists& GetProductLists();
// Shutdown (and tests): frees it with the shared tree.
void FreeProductLists();
