#pragma once
#include "core/ui/kit/FrmBase.h"

#include <QList>

class QLineEdit;
class QRadioButton;
class PdtTreeNode;
class ProductTree;

// Rewrites the short names of many products: the current short name cut at a separator,
// one part kept (the first, the n-th counted from 0, or the last; a number past the end
// gives the last), and a text removed from it once.
class TPdtCreatePdtNameFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TPdtCreatePdtNameFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr; // part number
    QLineEdit* Edit2 = nullptr; // separator
    QLineEdit* Edit3 = nullptr; // text to remove
    QRadioButton* RadioButton1 = nullptr; // first part
    QRadioButton* RadioButton2 = nullptr; // last part
    QRadioButton* RadioButton3 = nullptr; // part number
    QPushButton* Button1 = nullptr;

    // Shows the dialog for the nodes of `tree`; returns whether names were rewritten. The
    // rule stays as it was given at the last showing.
    bool ShowForPdts(ProductTree* tree, const QList<PdtTreeNode*>& nodes);
    void Button1Click();
    bool Changed = false;

    // The new short name of `name` (the rule above).
    static QString NewName(const QString& name, const QString& separator, int part, const QString& remove);

private:
    ProductTree* m_tree = nullptr;
    QList<PdtTreeNode*> m_nodes;
};
