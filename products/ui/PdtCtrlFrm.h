#pragma once
#include "core/ui/kit/FrmBase.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class TPdtTreeFrm;

// The tree editor: categories and products added, changed, deleted, moved, bound to style
// groups and given short names in batches, all in the frame's copy of the tree; the whole
// tree is stored by the save picture and when the window closes after a change.
class TPdtCtrlFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TPdtCtrlFrm(QWidget* parent = nullptr);
    void FormShow() override;
    ~TPdtCtrlFrm() override;

    TPdtTreeFrm* PdtTreeFrm = nullptr;
    QLineEdit* Edit1 = nullptr; // full name
    QLineEdit* Edit2 = nullptr; // price
    QLineEdit* Edit3 = nullptr; // short name
    QLineEdit* Edit4 = nullptr; // code
    QLineEdit* Edit5 = nullptr; // barcode
    QListWidget* ListBox2 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QList<QPushButton*> Buttons; // Button1 .. Button10 by number - 1

    bool TreeChanged = false;

    // "1" (product) or "2" (category) and the counter, at least four digits.
    static QString MakeNodeCode(int counter, bool category);

    void Button1Click();  // product beside
    void Button2Click();  // category beside
    void Button3Click();  // up
    void Button4Click();  // delete
    void Button5Click();  // product below
    void Button6Click();  // category below
    void Button7Click();  // down
    void Button8Click();  // modify
    void Button9Click();  // batch binding
    void Button10Click(); // batch short names
    // The save picture: stores the whole tree; returns whether it was stored.
    bool SaveClick();
    void ShowSelectedInfo();

    void reject() override;

private:
    void Add(bool category, bool below);
    // Closing after a change: saves; a failed save asks whether to drop the edits.
    bool CanClose();
};
