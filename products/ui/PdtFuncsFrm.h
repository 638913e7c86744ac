#pragma once
#include "core/ui/kit/FrmBase.h"

#include <QFrame>

class QLabel;
class QPushButton;

// The launcher frame of the product functions: a picture area in the module container's
// look (Image1 background, Image2 module picture, Image3 icon, Image4 hover marker with
// the caption Label2 "商品树管理") and three buttons that show the tree editor, the
// style editor and the picture manager without blocking. Each button passes the rights
// check of the container slot that opens the same window. Nothing places the frame in a
// window; it is made at login with the others.
class TPdtFuncsFrm : public QFrame {
    Q_OBJECT
public:
    explicit TPdtFuncsFrm(QWidget* parent = nullptr);

    void Button4Click(); // tree editor (slot 0)
    void Button5Click(); // style editor (slot 1)
    void Button6Click(); // picture manager (slot 2)

    // The hover and press look of the caption.
    void Image3MouseMove(); // shows the marker
    void Image1MouseMove(); // hides it
    void MarkerMouseDown(); // Image4 and Label2 one pixel down
    void MarkerMouseUp();   // and back up

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_pressed = false;
};

// The launcher of two stock functions: "库存查询" shows the stock list, "库存损耗" the
// loss entry, both without blocking and after the rights check of their container slots.
class TPdtStockFuncsFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TPdtStockFuncsFrm(QWidget* parent = nullptr);
    void Button1Click();
    void Button2Click();

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
