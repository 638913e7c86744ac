#pragma once
#include "core/ui/kit/QryFrm.h"
#include "products/ProductTree.h"

#include <QFrame>

#include <cstddef>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeView;
class PdtTreeModel;
class TPdtTreeFrm;

// The tree of a product tree frame. A frame set up while hidden takes its copy of the
// shared nodes only when it is first shown or used: the windows are all created at login,
// and most of them are never opened in a run. Used through -> or *, the tree is always
// filled; "if (Tree)" tells whether the frame is set up.
class PdtFrameTree {
public:
    explicit PdtFrameTree(TPdtTreeFrm* owner) : m_owner(owner) {}
    ProductTree* get() const;
    ProductTree* operator->() const { return get(); }
    ProductTree& operator*() const { return *get(); }
    explicit operator bool() const { return m_tree != nullptr; }
    friend bool operator==(const PdtFrameTree& t, std::nullptr_t) { return t.m_tree == nullptr; }

private:
    friend class TPdtTreeFrm;
    TPdtTreeFrm* m_owner;
    std::unique_ptr<ProductTree> m_tree;
};

// The frame through which windows pick a product or a category: the product tree in a
// tree view of its own, optionally with a search bar (product code or barcode, Enter in
// the search box). Each frame owns a ProductTree whose nodes are a copy of the shared
// tree of CommonInfo; Refresh takes the shared nodes again after a save of the tree.
//
// Hosts: Init once (from their constructor or a layout), Refresh when shown, Done when
// destroyed; read the choice with GetSelectedPdt / SelectedNode and follow it through
// NodeSelected. The editing entry points and SaveTree serve the tree editor.
class TPdtTreeFrm : public QFrame, public IPdtTreeFrame {
    Q_OBJECT
public:
    explicit TPdtTreeFrm(QWidget* parent = nullptr);
    ~TPdtTreeFrm() override;

    QWidget* Panel1 = nullptr;   // header strip
    QLabel* Image1 = nullptr;    // banner picture
    QLabel* Caption = nullptr;   // "商品树" without the search bar
    QWidget* Panel2 = nullptr;   // search bar
    QComboBox* ComboBox1 = nullptr; // "商品编码" / "商品条形码"
    QLineEdit* Edit1 = nullptr;  // search text
    QTreeView* TreeView = nullptr;

    // The frame's tree; null before Init and after Done.
    PdtFrameTree Tree{this};

    // Sets the frame up on a copy of the shared nodes, root selected and expanded one
    // level; the search kind comes from the settings file. Init on an initialised frame
    // starts it over. A hidden frame takes the copy when it is first shown or used.
    void Init(bool showSearch);
    // The search kind is the one the user chose last in any frame: a choice is stored in
    // the settings file (PdtTreeInput) at once, and a frame takes the stored kind each
    // time it is shown.
    void ShowSearchBar(bool shown) override;
    // Takes a new copy of the shared nodes when the shared tree was saved (or reloaded)
    // since this frame took its nodes, or when the frame has not taken them yet; the root
    // is then selected. Returns whether it did.
    bool Refresh();
    // Whether the frame holds its copy of the shared nodes (false while it waits to be
    // shown or used).
    bool Filled() const { return Tree.m_tree && !m_pending; }
    void DoResize();
    // Drops the tree.
    void Done();

    // The selected node's record, the root's when nothing is selected; null before Init.
    // The record stays the tree's.
    const PdtDefineInfo* GetSelectedPdt() const;
    PdtTreeNode* SelectedTreeNode() const;
    // Selects the first node (depth first) whose PdtCode is exactly `code`; null when
    // none (the selection stays).
    const PdtDefineInfo* SelectByPdtCode(const QString& code);
    // The search of Enter in Edit1: trimmed text, exact and case-sensitive, code or
    // barcode by ComboBox1, first match depth first; a match is selected and the box
    // emptied. Returns whether a node was found.
    bool Search();

    // ---- Editing entry points (tree editor); each acts on the selected node ----------------
    void UpdatePdtNode(const QString& fullName, const QString& shortName, const QString& code, double price,
                       const QString& barCode, const QString& unit, const QString& rem,
                       const QList<StyleInfo>* styles);
    void AddSiblingPdtNode(const QString& fullName, const QString& shortName, const QString& code, double price,
                           const QString& barCode, const QString& unit, const QString& rem, bool isCategory,
                           const QList<StyleInfo>* styles);
    void AddChildPdtNode(const QString& fullName, const QString& shortName, const QString& code, double price,
                         const QString& barCode, const QString& unit, const QString& rem, bool isCategory,
                         const QList<StyleInfo>* styles);
    void MoveNodeUp();
    void MoveNodeDown();
    void DeleteSelectedNode();

    enum class SaveResult { Saved, Failed, Stale };
    // Stores the whole tree and hands it to the shared tree (SaveProductTree). A failure
    // shows the write-permission message with the reason; nothing is stored or handed
    // over. A refusal because the stored tree is newer (another workstation saved) is
    // returned as Stale without a message: the caller offers to reload.
    SaveResult SaveTree();
    // Takes the shared nodes again whatever the versions (edits are dropped).
    void RetakeShared();

    // Check boxes on every node (tree editor); a click sets the whole subtree.
    void SetCheckBoxes(bool on);
    // The checked nodes but the root, in node-list order.
    QList<PdtTreeNode*> CheckedNodes() const;
    PdtTreeModel* Model() const { return m_model; }

    // IPdtTreeFrame
    QWidget* Widget() override { return this; }
    std::optional<PdtDefineInfo> SelectedNode() const override;
    void FitTree() override { DoResize(); }

signals:
    // The selected node changed (click, keys, search or a call).
    void NodeSelected();
    void NodeDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class PdtFrameTree;
    // Takes the copy of the shared nodes when it is still to be taken; true when it did
    // and the shared tree was saved since Init (Refresh's answer). `announce`: the
    // selection of the root is told to the host (NodeSelected).
    bool Fill(bool announce = false);
    void TakeStoredSearchKind();
    void AfterNewNodes();
    void ShowSelection(PdtTreeNode* node);
    PdtTreeModel* m_model = nullptr;
    bool m_syncing = false;
    bool m_pending = false; // set up, the copy of the shared nodes not taken yet
    bool m_quiet = false;   // the selection shown is not told to the host
    int m_initVersion = 0;  // the shared tree's version at Init
};
