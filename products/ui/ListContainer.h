#pragma once
#include <QFrame>

class QPushButton;
class TPdtTreeFrm;

// An empty frame with one button "Button1" and nothing bound to it.
class TSupplierListFrm : public QFrame {
    Q_OBJECT
public:
    explicit TSupplierListFrm(QWidget* parent = nullptr);
    QPushButton* Button1 = nullptr;
};

// A frame holding a product tree frame beside a TSupplierListFrm; it has no operations
// of its own. Nothing places it in a window; it is made at login with the others.
class TListContainer : public QFrame {
    Q_OBJECT
public:
    explicit TListContainer(QWidget* parent = nullptr);
    TPdtTreeFrm* PdtTreeFrm = nullptr;
    TSupplierListFrm* SupplierListFrm = nullptr;
};
