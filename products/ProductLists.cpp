/*
 * Fills the product part of CommonInfo lazily: the shared tree is loaded on first use, and the
 * style lists are read on demand and reread when flagged stale. The tree editor's save and a
 * reload put new nodes into the shared tree and raise its Version.
 */
#include "products/ProductLists.h"

#include "core/CommonInfo.h"
#include "products/PdtStyleDao.h"

ProductTree& CommonInfo::SetProductTree()
{
    if (!m_productTree) {
        // The tree is fully loaded before it is stored, so a failed load leaves m_productTree
        // empty and the next call tries again.
        auto tree = std::make_unique<ProductTree>();
        tree->CreateTreeView();
        tree->LoadTree();
        m_productTree = std::move(tree);
    }
    return *m_productTree;
}

void CommonInfo::LoadStyleList()
{
    PdtStyleDao dao;
    std::optional<QList<StyleInfo>> list = dao.GetStyles(QStringLiteral("0"));
    m_styleList.clear();
    if (list)
        m_styleList.append(*list);
    m_styleListLoaded = true;
    StyleListDirty = false;
    ++m_styleListLoads;
}

const QList<StyleInfo>& CommonInfo::GetStyleList()
{
    NoteCommittedWrites();
    if (!m_styleListLoaded || StyleListDirty)
        LoadStyleList();
    return m_styleList;
}

const QList<StyleAttrInfo>& CommonInfo::GetStyleAttrList()
{
    NoteCommittedWrites();
    if (StyleAttrListDirty) {
        PdtStyleDao dao;
        std::optional<QList<StyleAttrInfo>> list = dao.GetStyleItems(-1);
        m_styleAttrList.clear();
        if (list)
            m_styleAttrList.append(*list);
        StyleAttrListDirty = false;
        ++m_styleAttrListLoads;
    }
    return m_styleAttrList;
}

void SaveProductTree(ProductTree& edited)
{
    edited.SaveTree();
    CommonInfo* ci = GetCommonInfo();
    if (ci->HasProductTree() && &ci->GetProductTree() != &edited)
        edited.PublishTo(ci->GetProductTree());
}

void ReloadProductTree()
{
    CommonInfo* ci = GetCommonInfo();
    ProductTree& shared = ci->SetProductTree();
    ProductTree fresh;
    fresh.CreateTreeView();
    fresh.LoadTree();
    // Copied only after the fresh read succeeded, so a failed read leaves the shared tree as it
    // was.
    shared.CopyNodesFrom(fresh);
    shared.Version += 1;
}
