/*
 * Keeps a product tree as nodes owned through unique_ptr vectors: each node owns its children, and
 * PdtTreeView owns the top nodes and the selection. Every node also stores its parent, a pointer
 * to the vector that holds it and its position there, so sibling and level queries need no search.
 * Every PdtTreeView change that adds, removes, moves or replaces nodes rewrites those links for
 * the nodes it touches. Each structural change is bracketed by the observer's Before and After
 * calls, the Before call coming while the old structure still stands, so an item model can follow
 * it.
 */
#include "products/PdtTreeNode.h"

#include <stdexcept>

// Counts the ancestors: a top node is level 0, a child of the root level 1.
int PdtTreeNode::Level() const
{
    int level = 0;
    for (const PdtTreeNode* p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

PdtTreeNode* PdtTreeNode::GetPrevSibling() const
{
    // m_siblings is null for a node not linked into any list, and index 0 has no predecessor.
    if (!m_siblings || m_index <= 0)
        return nullptr;
    return (*m_siblings)[size_t(m_index - 1)].get();
}

PdtTreeNode* PdtTreeNode::GetNextSibling() const
{
    if (!m_siblings || size_t(m_index + 1) >= m_siblings->size())
        return nullptr;
    return (*m_siblings)[size_t(m_index + 1)].get();
}

bool PdtTreeNode::Contains(const PdtTreeNode* node) const
{
    // Walks up from `node` through its parents, so the cost is the depth of `node`, not the size
    // of this subtree.
    for (const PdtTreeNode* p = node; p; p = p->m_parent) {
        if (p == this)
            return true;
    }
    return false;
}

void PdtTreeNode::ForEach(const std::function<void(PdtTreeNode*)>& visit)
{
    // Explicit stack: a deep chain of categories must not exhaust the call stack.
    std::vector<PdtTreeNode*> stack{this};
    while (!stack.empty()) {
        PdtTreeNode* n = stack.back();
        stack.pop_back();
        visit(n);
        // Children are pushed last to first so the first child is popped next: children A, B, C go
        // on as C, B, A and are visited A, B, C.
        for (auto it = n->m_children.rbegin(); it != n->m_children.rend(); ++it)
            stack.push_back(it->get());
    }
}

int PdtTreeView::NodeCount() const
{
    int n = 0;
    ForEach([&n](PdtTreeNode*) { ++n; });
    return n;
}

void PdtTreeView::Select(PdtTreeNode* node)
{
    // Reselecting the selected node sends no SelectionChanged.
    if (m_selected == node)
        return;
    m_selected = node;
    if (m_observer)
        m_observer->SelectionChanged(node);
}

std::vector<std::unique_ptr<PdtTreeNode>>& PdtTreeView::SiblingsOf(PdtTreeNode* node)
{
    return node->m_parent ? node->m_parent->m_children : m_top;
}

// Needed after a list is moved or built anew: m_siblings points at the vector object itself, so
// nodes moved with their vector into another object would still point at the old one.
void PdtTreeView::Relink(PdtTreeNode* parent, std::vector<std::unique_ptr<PdtTreeNode>>& children)
{
    for (size_t i = 0; i < children.size(); ++i) {
        PdtTreeNode* c = children[i].get();
        c->m_parent = parent;
        c->m_siblings = &children;
        c->m_index = int(i);
    }
}

PdtTreeNode* PdtTreeView::AddChild(PdtTreeNode* parent, const QString& text, std::shared_ptr<PdtDefineInfo> data,
                                   int imageIndex)
{
    auto& list = parent ? parent->m_children : m_top;
    // The row given to BeforeInsert is the append position, the list's current size.
    if (m_observer)
        m_observer->BeforeInsert(parent, int(list.size()));
    auto node = std::make_unique<PdtTreeNode>();
    node->Text = text;
    node->ImageIndex = imageIndex;
    node->Data = std::move(data);
    node->m_parent = parent;
    node->m_siblings = &list;
    node->m_index = int(list.size());
    PdtTreeNode* raw = node.get();
    list.push_back(std::move(node));
    if (m_observer)
        m_observer->AfterInsert(raw);
    return raw;
}

void PdtTreeView::Delete(PdtTreeNode* node)
{
    if (!node)
        return;
    auto& list = SiblingsOf(node);
    const int row = node->m_index;
    // The stored index must lead back to this very node; otherwise the node belongs to another
    // view's lists.
    if (row < 0 || size_t(row) >= list.size() || list[size_t(row)].get() != node)
        throw std::logic_error("node does not belong to this tree");
    if (m_observer)
        m_observer->BeforeRemove(node->m_parent, row);
    // Contains covers the node itself and its whole subtree.
    if (m_selected && node->Contains(m_selected))
        m_selected = nullptr;
    list.erase(list.begin() + row);
    // Only the siblings after the removed row shift down by one.
    for (size_t i = size_t(row); i < list.size(); ++i)
        list[i]->m_index = int(i);
    if (m_observer)
        m_observer->AfterRemove();
}

void PdtTreeView::MoveTo(PdtTreeNode* node, int to)
{
    auto& list = SiblingsOf(node);
    const int from = node->m_index;
    if (to < 0 || size_t(to) >= list.size() || to == from)
        return;
    if (m_observer)
        m_observer->BeforeMove(node->m_parent, from, to);
    std::unique_ptr<PdtTreeNode> moving = std::move(list[size_t(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(moving));
    // Only positions between from and to change: moving from 1 to 3 shifts the nodes at 2 and 3
    // down one and puts the moved node at 3.
    const int lo = std::min(from, to), hi = std::max(from, to);
    for (int i = lo; i <= hi; ++i)
        list[size_t(i)]->m_index = i;
    if (m_observer)
        m_observer->AfterMove();
}

void PdtTreeView::Clear()
{
    if (m_observer)
        m_observer->BeforeReset();
    m_selected = nullptr;
    m_top.clear();
    if (m_observer)
        m_observer->AfterReset();
}

std::unique_ptr<PdtTreeNode> PdtTreeView::CopyNode(const PdtTreeNode& src)
{
    auto n = std::make_unique<PdtTreeNode>();
    n->Text = src.Text;
    n->ImageIndex = src.ImageIndex;
    n->Expanded = src.Expanded;
    n->Data = src.Data;
    n->m_children.reserve(src.m_children.size());
    for (const auto& c : src.m_children)
        n->m_children.push_back(CopyNode(*c));
    // The children are linked to the new parent once all are copied; Checked is not copied, so it
    // stays false.
    Relink(n.get(), n->m_children);
    return n;
}

void PdtTreeView::Assign(const PdtTreeView& other)
{
    if (&other == this)
        return;
    // The copy is built in full before Adopt replaces the nodes, so the observer sees one reset.
    std::vector<std::unique_ptr<PdtTreeNode>> top;
    top.reserve(other.m_top.size());
    for (const auto& t : other.m_top)
        top.push_back(CopyNode(*t));
    Adopt(std::move(top));
}

void PdtTreeView::TakeNodes(PdtTreeView& built)
{
    if (&built == this)
        return;
    std::vector<std::unique_ptr<PdtTreeNode>> top = std::move(built.m_top);
    // Leaves `built` empty with no selection, whatever state the moved-from vector is in.
    built.m_top.clear();
    built.m_selected = nullptr;
    Adopt(std::move(top));
}

void PdtTreeView::Adopt(std::vector<std::unique_ptr<PdtTreeNode>> top)
{
    if (m_observer)
        m_observer->BeforeReset();
    m_selected = nullptr;
    m_top = std::move(top);
    // Only the top level needs relinking: deeper nodes are linked to their parents' m_children,
    // which stay inside nodes whose addresses do not change.
    Relink(nullptr, m_top);
    if (m_observer)
        m_observer->AfterReset();
}

void PdtTreeView::Changed(PdtTreeNode* node)
{
    if (m_observer && node)
        m_observer->NodeChanged(node);
}

void PdtTreeView::ForEach(const std::function<void(PdtTreeNode*)>& visit) const
{
    for (const auto& t : m_top)
        t->ForEach(visit);
}
