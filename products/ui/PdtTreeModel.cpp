/*
 * Adapts a PdtTreeView to Qt's item model: one column, with each index holding its PdtTreeNode as
 * internal pointer and the node's Index() as row. The model sets itself as the view's observer, so
 * the Before and After hooks turn node inserts, removals, moves and resets into Qt's begin and end
 * calls. Selection and resets go back to the owning frame through the OnSelection and OnReset
 * callbacks. Check state lives on the nodes and is shown only when checkable is on.
 */
#include "products/ui/PdtTreeModel.h"

PdtTreeModel::PdtTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

PdtTreeModel::~PdtTreeModel()
{
    // Clears the observer only when it is still this model, so a view taken by another model is
    // left alone.
    if (m_view && m_view->Observer() == this)
        m_view->SetObserver(nullptr);
}

void PdtTreeModel::SetView(PdtTreeView* view)
{
    // Old and new view swap inside one reset, so attached widgets drop every index of the old
    // nodes.
    beginResetModel();
    if (m_view && m_view->Observer() == this)
        m_view->SetObserver(nullptr);
    m_view = view;
    if (m_view)
        m_view->SetObserver(this);
    endResetModel();
    if (OnReset)
        OnReset();
}

void PdtTreeModel::SetCheckable(bool on)
{
    // Same state: no reset, so expansion and selection stay as they are.
    if (m_checkable == on)
        return;
    beginResetModel();
    m_checkable = on;
    endResetModel();
    if (OnReset)
        OnReset();
}

PdtTreeNode* PdtTreeModel::NodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<PdtTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex PdtTreeModel::IndexOf(const PdtTreeNode* node) const
{
    if (!node || !m_view)
        return {};
    // The row is the node's place among its siblings, which index() also uses, so both paths give
    // equal indexes.
    return createIndex(node->Index(), 0, const_cast<PdtTreeNode*>(node));
}

QModelIndex PdtTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!m_view || column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_view->TopCount() ? createIndex(row, 0, m_view->TopNode(row)) : QModelIndex();
    PdtTreeNode* p = NodeOf(parent);
    return row < p->Count() ? createIndex(row, 0, p->Child(row)) : QModelIndex();
}

QModelIndex PdtTreeModel::parent(const QModelIndex& child) const
{
    PdtTreeNode* n = NodeOf(child);
    // When Parent() is null, IndexOf gives an invalid index, the place of the top rows.
    return n ? IndexOf(n->Parent()) : QModelIndex();
}

int PdtTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!m_view)
        return 0;
    if (!parent.isValid())
        return m_view->TopCount();
    // Only column 0 has children.
    if (parent.column() != 0)
        return 0;
    return NodeOf(parent)->Count();
}

int PdtTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant PdtTreeModel::data(const QModelIndex& index, int role) const
{
    PdtTreeNode* n = NodeOf(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return n->Text;
    case Qt::DecorationRole:
        // An ImageIndex outside the icon list shows no icon, with no error.
        if (n->ImageIndex >= 0 && n->ImageIndex < m_images.size())
            return m_images.at(n->ImageIndex);
        return {};
    case Qt::CheckStateRole:
        if (m_checkable)
            return n->Checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool PdtTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    PdtTreeNode* n = NodeOf(index);
    if (!n || role != Qt::CheckStateRole || !m_checkable)
        return false;
    // Any state other than Qt::Checked, such as partial, unchecks the whole subtree.
    SetChecked(n, value.toInt() == Qt::Checked);
    return true;
}

// Sets one node only; SetChecked sets the node's subtree.
void PdtTreeModel::SetNodeChecked(PdtTreeNode* node, bool checked)
{
    if (!node)
        return;
    node->Checked = checked;
    if (m_checkable) {
        const QModelIndex i = IndexOf(node);
        emit dataChanged(i, i, {Qt::CheckStateRole});
    }
}

void PdtTreeModel::SetChecked(PdtTreeNode* node, bool checked)
{
    if (!node)
        return;
    node->ForEach([checked](PdtTreeNode* n) { n->Checked = checked; });
    if (m_checkable) {
        const QModelIndex i = IndexOf(node);
        emit dataChanged(i, i, {Qt::CheckStateRole});
        // The flags were set below the node too, so every shown child row must be told.
        AnnounceSubtree(node);
    }
}

// Sends one dataChanged per parent for all its child rows. Example: a node with 3 children covers
// rows 0–2, then each child is walked in turn.
void PdtTreeModel::AnnounceSubtree(PdtTreeNode* node)
{
    if (!node->HasChildren())
        return;
    const QModelIndex p = IndexOf(node);
    emit dataChanged(index(0, 0, p), index(node->Count() - 1, 0, p), {Qt::CheckStateRole});
    for (int i = 0; i < node->Count(); ++i)
        AnnounceSubtree(node->Child(i));
}

Qt::ItemFlags PdtTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_checkable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Each hook covers a single row under the given parent.
void PdtTreeModel::BeforeInsert(PdtTreeNode* parent, int row) { beginInsertRows(IndexOf(parent), row, row); }
void PdtTreeModel::AfterInsert(PdtTreeNode*) { endInsertRows(); }
void PdtTreeModel::BeforeRemove(PdtTreeNode* parent, int row) { beginRemoveRows(IndexOf(parent), row, row); }
void PdtTreeModel::AfterRemove() { endRemoveRows(); }

void PdtTreeModel::BeforeMove(PdtTreeNode* parent, int from, int to)
{
    const QModelIndex p = IndexOf(parent);
    // Qt's destination is the row before which to insert, counted before the move: moving row 1
    // down to 2 passes 3. beginMoveRows can refuse, and m_moving then keeps endMoveRows from
    // running.
    m_moving = beginMoveRows(p, from, from, p, to > from ? to + 1 : to);
}

void PdtTreeModel::AfterMove()
{
    if (m_moving)
        endMoveRows();
    m_moving = false;
}

void PdtTreeModel::BeforeReset() { beginResetModel(); }

void PdtTreeModel::AfterReset()
{
    // OnReset runs after the reset, once the new rows exist, so the frame can expand and select
    // them.
    endResetModel();
    if (OnReset)
        OnReset();
}

void PdtTreeModel::NodeChanged(PdtTreeNode* node)
{
    const QModelIndex i = IndexOf(node);
    // No roles are given, so every role of the node is read again.
    emit dataChanged(i, i);
}

// The view object's selection reaches the frame only through this callback.
void PdtTreeModel::SelectionChanged(PdtTreeNode* node)
{
    if (OnSelection)
        OnSelection(node);
}
