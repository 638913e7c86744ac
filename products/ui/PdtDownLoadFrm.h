#pragma once
#include "core/ui/kit/FrmBase.h"
#include "products/PdtTreeNode.h"

#include <memory>

class IPageView;
class PdtTreeModel;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeView;
class TPdtTreeFrm;

// "商品类别信息下载": the address of the shop's category page, a page view, the product
// tree, a tree of categories with check boxes that keep a subtree together, and an
// information column. The download itself has no steps: the window loads no address,
// reads no page and writes nothing. Made at login; nothing opens it.
class TPdtDownLoadFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TPdtDownLoadFrm(QWidget* parent = nullptr);
    ~TPdtDownLoadFrm() override;

    void FormShow() override;

    // Check boxes of TreeView1. A click on a box sets the node and everything below it.
    bool IsNodeChecked(const PdtTreeNode* node) const;
    void SetNodeChecked(PdtTreeNode* node, bool checked);
    void SetSubtreeChecked(PdtTreeNode* node, bool checked);

    // The nodes TreeView1 shows (the categories a download would fill in).
    PdtTreeView& Categories() { return m_categories; }
    PdtTreeModel* CategoryModel() const { return m_categoryModel; }
    // The page view; null before the first showing or when the program has no browser.
    IPageView* PageView() const { return m_view.get(); }

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TPdtTreeFrm* PdtTreeFrm = nullptr;
    QTreeView* TreeView1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Hint = nullptr;

private:
    PdtTreeView m_categories;
    PdtTreeModel* m_categoryModel = nullptr;
    QBoxLayout* m_pageArea = nullptr;
    std::unique_ptr<IPageView> m_view;
    bool m_pageMade = false;
};
