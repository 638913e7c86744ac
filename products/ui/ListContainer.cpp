/*
 * Builds two frames: a one-button panel, and a container that lays a product tree beside that
 * panel.
 */
#include "products/ui/ListContainer.h"

#include "products/ui/PdtTreeFrm.h"

#include <QBoxLayout>
#include <QPushButton>

TSupplierListFrm::TSupplierListFrm(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("SupplierListFrm"));
    auto* layout = new QVBoxLayout(this);
    Button1 = new QPushButton(QStringLiteral("Button1"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    layout->addWidget(Button1);
    // The stretch holds the button at the top of the frame.
    layout->addStretch();
}

TListContainer::TListContainer(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ListContainer"));
    auto* layout = new QHBoxLayout(this);
    PdtTreeFrm = new TPdtTreeFrm(this);
    PdtTreeFrm->setObjectName(QStringLiteral("PdtTreeFrm"));
    PdtTreeFrm->Init(false);
    layout->addWidget(PdtTreeFrm);
    SupplierListFrm = new TSupplierListFrm(this);
    // Stretch factor 1 gives the supplier frame the width the tree leaves.
    layout->addWidget(SupplierListFrm, 1);
}
