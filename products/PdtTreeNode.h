#pragma once
#include "products/PdtDefineInfo.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Pictures of tree nodes (indexes into the tree image list).
enum PdtTreeImage { kImgCategory = 0, kImgCategoryOpen = 1, kImgProduct = 2 };

// One node of a product tree: its caption, picture, state and record. Captions and
// states belong to the node; the record is shared with the copies of this node in other
// trees, so it lives as long as any copy points at it.
class PdtTreeNode {
public:
    QString Text;
    int ImageIndex = kImgCategory;
    bool Expanded = false;
    bool Checked = false;
    std::shared_ptr<PdtDefineInfo> Data;

    PdtTreeNode* Parent() const { return m_parent; }
    int Count() const { return int(m_children.size()); }
    bool HasChildren() const { return !m_children.empty(); }
    PdtTreeNode* Child(int i) const { return m_children.at(size_t(i)).get(); }
    PdtTreeNode* GetFirstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    PdtTreeNode* GetLastChild() const { return m_children.empty() ? nullptr : m_children.back().get(); }
    // Position among the siblings (top-level nodes count as siblings of each other).
    int Index() const { return m_index; }
    int Level() const;
    PdtTreeNode* GetPrevSibling() const;
    PdtTreeNode* GetNextSibling() const;
    // True when `node` is this node or lies below it.
    bool Contains(const PdtTreeNode* node) const;

    // Visits this node and every node below it, depth first, parents before children.
    void ForEach(const std::function<void(PdtTreeNode*)>& visit);

private:
    friend class PdtTreeView;
    PdtTreeNode* m_parent = nullptr;
    const std::vector<std::unique_ptr<PdtTreeNode>>* m_siblings = nullptr;
    int m_index = 0;
    std::vector<std::unique_ptr<PdtTreeNode>> m_children;
};

// Told about every change of a PdtTreeView's structure, so a window can keep an item
// model of the tree up to date. `parent` null means the top level.
class PdtTreeViewObserver {
public:
    virtual ~PdtTreeViewObserver() = default;
    virtual void BeforeInsert(PdtTreeNode* /*parent*/, int /*row*/) {}
    virtual void AfterInsert(PdtTreeNode* /*node*/) {}
    virtual void BeforeRemove(PdtTreeNode* /*parent*/, int /*row*/) {}
    virtual void AfterRemove() {}
    virtual void BeforeMove(PdtTreeNode* /*parent*/, int /*from*/, int /*to*/) {}
    virtual void AfterMove() {}
    virtual void BeforeReset() {}
    virtual void AfterReset() {}
    virtual void NodeChanged(PdtTreeNode* /*node*/) {}
    virtual void SelectionChanged(PdtTreeNode* /*node*/) {}
};

// A set of tree nodes with a selection: the data behind one tree display. Normally it
// holds one top node, the unstored root "所有类别".
class PdtTreeView {
public:
    PdtTreeView() = default;
    PdtTreeView(const PdtTreeView&) = delete;
    PdtTreeView& operator=(const PdtTreeView&) = delete;

    int TopCount() const { return int(m_top.size()); }
    PdtTreeNode* TopNode(int i) const { return m_top.at(size_t(i)).get(); }
    // The first node of the set (the root), or null when the set is empty.
    PdtTreeNode* GetFirstNode() const { return m_top.empty() ? nullptr : m_top.front().get(); }
    int NodeCount() const;

    PdtTreeNode* Selected() const { return m_selected; }
    void Select(PdtTreeNode* node);

    // Adds a node as the last child of `parent` (null: at the top level).
    PdtTreeNode* AddChild(PdtTreeNode* parent, const QString& text, std::shared_ptr<PdtDefineInfo> data,
                          int imageIndex);
    // Removes `node` with everything below it; the selection is cleared when it was among
    // them. The records stay alive while other copies point at them.
    void Delete(PdtTreeNode* node);
    // Moves `node` among its siblings to position `to`.
    void MoveTo(PdtTreeNode* node, int to);
    // Drops every node.
    void Clear();
    // Replaces the nodes by a copy of `other`'s: same captions, pictures and expanded
    // states, the same (shared) records; check boxes start cleared. The selection is
    // cleared.
    void Assign(const PdtTreeView& other);
    // Replaces the nodes by the top nodes of `built` (a set assembled without an
    // observer), leaving `built` empty. The selection is cleared.
    void TakeNodes(PdtTreeView& built);

    // Announces a changed caption, picture, state or record of `node`.
    void Changed(PdtTreeNode* node);

    // Visits every node in node-list order (depth first from the first top node).
    void ForEach(const std::function<void(PdtTreeNode*)>& visit) const;

    void SetObserver(PdtTreeViewObserver* observer) { m_observer = observer; }
    PdtTreeViewObserver* Observer() const { return m_observer; }

private:
    static void Relink(PdtTreeNode* parent, std::vector<std::unique_ptr<PdtTreeNode>>& children);
    void Adopt(std::vector<std::unique_ptr<PdtTreeNode>> top);
    std::vector<std::unique_ptr<PdtTreeNode>>& SiblingsOf(PdtTreeNode* node);
    static std::unique_ptr<PdtTreeNode> CopyNode(const PdtTreeNode& src);

    std::vector<std::unique_ptr<PdtTreeNode>> m_top;
    PdtTreeNode* m_selected = nullptr;
    PdtTreeViewObserver* m_observer = nullptr;
};
