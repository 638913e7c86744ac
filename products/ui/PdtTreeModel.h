#pragma once
#include "products/PdtTreeNode.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>

#include <functional>

// The item model of one PdtTreeView: one column, a row per node, the node's caption and
// picture, and (when check boxes are on) a check state that a click sets for the node's
// whole subtree. The model observes the view, so every change made through the tree
// (adds, deletes, moves, captions, a new copy of the nodes) reaches the display.
class PdtTreeModel : public QAbstractItemModel, public PdtTreeViewObserver {
    Q_OBJECT
public:
    explicit PdtTreeModel(QObject* parent = nullptr);
    ~PdtTreeModel() override;

    // Observes `view` (null: none); the model is reset.
    void SetView(PdtTreeView* view);
    PdtTreeView* View() const { return m_view; }
    // Pictures by PdtTreeImage index.
    void SetImages(const QList<QIcon>& images) { m_images = images; }
    void SetCheckable(bool on);
    bool Checkable() const { return m_checkable; }

    QModelIndex IndexOf(const PdtTreeNode* node) const;
    static PdtTreeNode* NodeOf(const QModelIndex& index);
    // Sets the check box of `node` alone.
    void SetNodeChecked(PdtTreeNode* node, bool checked);
    // Sets the check box of `node` and of every node below it (what a click on a box
    // does).
    void SetChecked(PdtTreeNode* node, bool checked);

    // Called after the view's selection moved (the frame follows it).
    std::function<void(PdtTreeNode*)> OnSelection;
    // Called after the nodes were replaced (the frame re-expands them).
    std::function<void()> OnReset;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // PdtTreeViewObserver
    void BeforeInsert(PdtTreeNode* parent, int row) override;
    void AfterInsert(PdtTreeNode* node) override;
    void BeforeRemove(PdtTreeNode* parent, int row) override;
    void AfterRemove() override;
    void BeforeMove(PdtTreeNode* parent, int from, int to) override;
    void AfterMove() override;
    void BeforeReset() override;
    void AfterReset() override;
    void NodeChanged(PdtTreeNode* node) override;
    void SelectionChanged(PdtTreeNode* node) override;

private:
    void AnnounceSubtree(PdtTreeNode* node);
    PdtTreeView* m_view = nullptr;
    QList<QIcon> m_images;
    bool m_checkable = false;
    bool m_moving = false;
};
