#pragma once
#include "core/ui/kit/FrmBase.h"

class QKeyEvent;
class QLabel;
class QWidget;

// The program's picture and name, its version information and the support contacts.
// Nothing on it takes the keyboard: Enter closes it as Esc does.
class TAboutFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TAboutFrm(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label5 = nullptr;  // maker
    QWidget* Panel1 = nullptr; // version box
    QLabel* Label1 = nullptr;
    QLabel* Panel5 = nullptr;  // version number
    QLabel* Label4 = nullptr;
    QLabel* Panel2 = nullptr;  // version type
    QLabel* Label3 = nullptr;
    QLabel* Panel6 = nullptr;  // internal number
    QLabel* Label2 = nullptr;
    QLabel* Panel4 = nullptr;  // database type
    QWidget* Panel3 = nullptr; // support box
    QLabel* Label10 = nullptr;
    QLabel* Label8 = nullptr;  // support mail
    QLabel* Label11 = nullptr;
    QLabel* Label7 = nullptr;  // support chat number
    QLabel* Label9 = nullptr;
    QLabel* Label6 = nullptr;  // web site

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
