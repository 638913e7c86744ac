#pragma once
#include "core/DbError.h"
#include "products/PdtDefineInfo.h"
#include "products/PdtStyleDao.h"
#include "products/PdtTreeNode.h"

#include <QString>
#include <QStringList>

#include <memory>

// A whole-tree save from nodes older than the stored tree (another workstation saved the
// tree since they were read) was refused; nothing was written. The user reloads the
// tree (ReloadProductTree) and makes the change again.
class StaleTreeError : public DbError {
public:
    StaleTreeError();
    static QString UserMessage() { return QStringLiteral("商品资料已被其他用户修改,请重新载入后再保存"); }
};

// A whole-tree save that would remove products (deleted, or their code changed) that are
// still in use - a stock row of any count, an order line in any state, a single-entry
// record - was refused; nothing was written. The message names the products.
class ProductInUseError : public DbError {
public:
    explicit ProductInUseError(const QStringList& products);
    const QStringList& Products() const { return m_products; }

private:
    QStringList m_products;
};

// The product tree of categories and products: loading from ProductDefine and PdtStyle,
// node texts and folder paths, the tree codes of new nodes, adding, rewriting and moving
// nodes, the picture folders, the code check and the whole-tree save.
//
// One instance is shared by the run (loaded once at login); every tree frame works on an
// instance of its own whose nodes are a copy of the shared ones. Copies share the node
// records. Edits through an instance never change a record another copy still points
// at: the node gets a record of its own first (see EditableRecord), so the shared tree
// keeps showing what the database holds until a save hands the edited nodes over.
class ProductTree {
public:
    ProductTree();
    virtual ~ProductTree();
    ProductTree(const ProductTree&) = delete;
    ProductTree& operator=(const ProductTree&) = delete;

    // Largest PdtCodeInt among the top-level nodes: the base for numbering a new one.
    int MaxTopCodeInt = 0;
    // The root node ("所有类别") of the tree this instance works on.
    PdtTreeNode* RootNode = nullptr;
    std::unique_ptr<PdtStyleDao> Dao;
    // The node set of this instance (its tree display), or null before CreateTreeView.
    std::unique_ptr<PdtTreeView> View;
    // Shared instance: number of saves of the tree in this run. A frame's instance: the
    // shared number when it last took the shared nodes.
    int Version = 0;
    // The stored tree's version (the "PdtTreeVersion" setting, which every whole-tree
    // save raises) that these nodes were read at or last saved as; -1 before a load.
    // Copies of the nodes take it along.
    qint64 StoredVersion = -1;
    // The stored tree's version now (0 when the setting row is missing).
    qint64 ReadStoredVersion() const;

    // Binds to the shared connection and starts empty (no view, counters 0).
    void SetConnection();
    // SetConnection, then an empty node set of its own.
    void CreateTreeView();

    // Builds the root and the whole stored tree in `nodes` (one query; the nodes are
    // linked in memory) and sets RootNode and MaxTopCodeInt.
    void LoadTree(PdtTreeView& nodes);
    // LoadTree into this instance's own node set (created when missing).
    void LoadTree();

    // "[" + PdtCode + "]" + Pdt_Name.
    static QString GetNodeText(const PdtDefineInfo& record);
    // GetNodeText made safe as one folder name: path separators, characters that file
    // names may not hold and control characters become "_", so the name never leaves the
    // folder it is made in.
    static QString GetNodeFolderName(const PdtDefineInfo& record);
    // `name` with path separators, characters that file names may not hold and control
    // characters turned into "_": one name that stays in the folder it is used in (the
    // caller refuses "." and "..", which this leaves alone).
    static QString SafeFileName(QString name);
    // The folder names (GetNodeFolderName) of the root, every ancestor and the node, from
    // the root down, joined with "/"; "0" for null.
    static QString GetNodePath(const PdtTreeNode* node);
    // GetNodePath of the node selected in View.
    QString GetSelectedPath() const;

    // Makes the picture folder of `node` and of every node below it under `baseFolder`
    // (the base folder itself is made when missing, one level). Existing folders are left
    // alone. Returns the folders that could not be made (the nodes below such a folder are
    // not tried); empty when every folder exists afterwards.
    QStringList CreateNodeFolders(const PdtTreeNode* node, const QString& baseFolder);
    // CreateNodeFolders of the root under `baseFolder`.
    QStringList CreateFolderTree(const QString& baseFolder);

    // True when `code` is used by another node: by a node of this tree other than the
    // record's own (codes added in this editing run included) or by a stored row other
    // than the record's own row.
    bool IsPdtCodeTaken(const QString& code, const PdtDefineInfo& record);

    // Stores the whole tree of View in one transaction: both tables are emptied and
    // rewritten from the nodes, parents before children, siblings in view order. Any
    // failure rolls everything back and throws DbError. On success the records take the
    // Ids the rows were given and the stored version goes up by one (StoredVersion with
    // it). Nodes read at an older version than the stored one are refused with
    // StaleTreeError before anything is written: saving them would drop what another
    // workstation saved meanwhile. A stored product the tree no longer has (by its code) is
    // checked inside the same transaction, against what every workstation has written up
    // to then: while anything still names it (PdtStockDao::PdtCodeHasRecords) the save is
    // refused with ProductInUseError, so no stock row, order line or record loses its
    // product; the lines left over under numbers nobody holds go with it.
    void SaveTree();

    // The QryCode for a new child of `node` (null: the root).
    QString NewQryCode(const PdtTreeNode* node) const;

    // Adds a node next to `node` (null or a top-level node: at the top level; else as the
    // last child of its parent), selects it and returns it.
    PdtTreeNode* AddSiblingNode(PdtTreeNode* node, const QString& fullName, const QString& shortName,
                                const QString& code, double price, const QString& barCode, const QString& unit,
                                const QString& rem, bool isCategory, const QString& webId, const QString& webUrl,
                                const QList<StyleInfo>* styles);
    PdtTreeNode* AddSiblingNodeNoWeb(PdtTreeNode* node, const QString& fullName, const QString& shortName,
                                     const QString& code, double price, const QString& barCode,
                                     const QString& unit, const QString& rem, bool isCategory,
                                     const QList<StyleInfo>* styles);
    // Adds a node as the last child of `parent` (null or the root: at the top level),
    // selects it and returns it.
    PdtTreeNode* AddChildNode(PdtTreeNode* parent, const QString& fullName, const QString& shortName,
                              const QString& code, double price, const QString& barCode, const QString& unit,
                              const QString& rem, bool isCategory, const QString& webId, const QString& webUrl,
                              const QList<StyleInfo>* styles);
    PdtTreeNode* AddChildNodeNoWeb(PdtTreeNode* parent, const QString& fullName, const QString& shortName,
                                   const QString& code, double price, const QString& barCode, const QString& unit,
                                   const QString& rem, bool isCategory, const QList<StyleInfo>* styles);
    // Rewrites names, code, price, barcode, unit, remark and bound groups of `node` (not
    // of the root) and its caption; returns the node.
    PdtTreeNode* UpdateNode(PdtTreeNode* node, const QString& fullName, const QString& shortName,
                            const QString& code, double price, const QString& barCode, const QString& unit,
                            const QString& rem, const QList<StyleInfo>* styles);
    // Moves `node` one place among its siblings; the two nodes exchange their PdtIndex,
    // so the order survives the next load.
    void MoveNodeUp(PdtTreeNode* node);
    void MoveNodeDown(PdtTreeNode* node);
    // Removes `node` (not the root) with its subtree from View.
    void DeleteNode(PdtTreeNode* node);
    // Replaces the bound groups of `node` (batch binding) / its short name and caption.
    void SetNodeStyles(PdtTreeNode* node, const QList<StyleInfo>* styles);
    void SetNodeName(PdtTreeNode* node, const QString& shortName);

    // The node reached from the root by following first children; the root when empty.
    PdtTreeNode* GetFirstLeaf() const;

    // Expanding shows the open-folder picture, collapsing the closed one.
    void OnNodeExpanded(PdtTreeNode* node);
    void OnNodeCollapsed(PdtTreeNode* node);

    // The record of `node`, made the node's own first when another copy shares it, for
    // changing it without touching other trees.
    PdtDefineInfo* EditableRecord(PdtTreeNode* node);

    // Replaces View's nodes by a copy of `source`'s (records shared), takes its
    // MaxTopCodeInt and StoredVersion and selects the root. Version is left alone.
    void CopyNodesFrom(const ProductTree& source);
    // A frame's refresh: when `shared` was saved since this instance last took its nodes,
    // takes them again (and the shared Version); returns whether it did.
    bool RefreshFrom(const ProductTree& shared);
    // After a successful SaveTree: hands this tree to `shared` (its Version goes up by one,
    // it takes MaxTopCodeInt and a copy of the nodes).
    void PublishTo(ProductTree& shared) const;

    static int ImageFor(const PdtDefineInfo& record) { return record.SortFlg ? kImgCategory : kImgProduct; }

private:
    // Throws ProductInUseError when a stored product whose code the tree below `root` no
    // longer has is still named by stock, order or record rows; else returns their codes.
    QStringList RefuseRemovingUsedProducts(const PdtTreeNode& root);
    PdtTreeNode* AddTopNode(const QString& fullName, const QString& shortName, const QString& code, double price,
                            const QString& barCode, const QString& unit, const QString& rem, bool isCategory,
                            const QString& webId, const QString& webUrl, const QList<StyleInfo>* styles);
    void RequireView() const;
};
