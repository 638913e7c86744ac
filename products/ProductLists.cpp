#include "products/ProductLists.h"

#include "products/PdtStyleDao.h"

namespace {
std::unique_ptr<ProductLists> g_lists;
}

ProductLists& GetProductLists()
{
    if (!g_lists)
        g_lists = std::make_unique<ProductLists>();
    return *g_lists;
}

void FreeProductLists() { g_lists.reset(); }

ProductTree& ProductLists::SetProductTree()
{
    if (!m_tree) {
        auto tree = std::make_unique<ProductTree>();
        tree->CreateTreeView();
        tree->LoadTree();
        m_tree = std::move(tree);
    }
    return *m_tree;
}

void ProductLists::SaveProductTree(ProductTree& edited)
{
    edited.SaveTree();
    if (m_tree && m_tree.get() != &edited)
        edited.PublishTo(*m_tree);
}

void ProductLists::LoadStyleList()
{
    PdtStyleDao dao;
    std::optional<QList<StyleInfo>> list = dao.GetStyles(QStringLiteral("0"));
    m_styleList.clear();
    if (list)
        m_styleList.append(*list);
    m_styleListLoaded = true;
    StyleListDirty = false;
    ++m_styleLoads;
}

const QList<StyleInfo>& ProductLists::GetStyleList()
{
    if (!m_styleListLoaded || StyleListDirty)
        LoadStyleList();
    return m_styleList;
}

const QList<StyleAttrInfo>& ProductLists::GetStyleAttrList()
{
    if (StyleAttrListDirty) {
        PdtStyleDao dao;
        std::optional<QList<StyleAttrInfo>> list = dao.GetStyleItems(-1);
        m_styleAttrList.clear();
        if (list)
            m_styleAttrList.append(*list);
        StyleAttrListDirty = false;
        ++m_attrLoads;
    }
    return m_styleAttrList;
}
