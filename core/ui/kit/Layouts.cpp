#include "core/ui/kit/Layouts.h"

#include <QBoxLayout>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace {
constexpr int kTreeWidth = 250;

QHBoxLayout* TreeRow(QBoxLayout* outer, IPdtTreeFrame* tree)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(2, 2, 10, 10);
    row->setSpacing(4);
    if (tree) {
        // With thousands of products the user finds one by its code or barcode.
        tree->ShowSearchBar(true);
        QWidget* w = tree->Widget();
        w->setFixedWidth(kTreeWidth);
        w->show();
        row->addWidget(w);
    }
    outer->addLayout(row, 1);
    return row;
}

void ShowTreeNode(IPdtTreeFrame* tree, TQryFrm* qry)
{
    const std::optional<PdtDefineInfo> node = tree ? tree->SelectedNode() : std::nullopt;
    qry->SetProduct(node ? &*node : nullptr, true);
}
} // namespace

void ArrangeTreeGridForm(QBoxLayout* outer, IPdtTreeFrame* tree, TQryFrm* qry, QWidget* grid,
                         TQryFrm::Handler onQuery, bool dateRow, bool client, bool supplier)
{
    QHBoxLayout* row = TreeRow(outer, tree);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    right->addWidget(qry, 0, Qt::AlignLeft);
    right->addWidget(grid, 1);
    row->addLayout(right, 1);
    // As wide as the grid will be: the window's width right of the tree (the window has
    // its size before it is arranged), so the rows need not wrap where there is room.
    const QWidget* window = outer->parentWidget();
    const int area = window ? window->width() - kTreeWidth - 2 - 4 - 10 - 5 : 0;
    qry->Init(std::move(onQuery), {}, dateRow, true, false, std::max({grid->width(), 574, area}), QColor(), client,
              supplier, true);
    ShowTreeNode(tree, qry);
}

void ArrangeTreeQueryForm(QBoxLayout* outer, IPdtTreeFrame* tree, TQryFrm* qry, QWidget* infoPanel,
                          QWidget* contentPanel, TQryFrm::ChangeCallback onChange)
{
    QHBoxLayout* row = TreeRow(outer, tree);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    if (infoPanel)
        right->addWidget(infoPanel);
    right->addWidget(qry, 0, Qt::AlignLeft);
    right->addSpacing(8);
    right->addWidget(contentPanel);
    right->addStretch();
    row->addLayout(right);
    qry->Init({}, std::move(onChange), false, false, false, contentPanel->width(), QColor(), false, false, false);
    ShowTreeNode(tree, qry);
    // The window's size follows its content (the style row grows and shrinks).
    outer->setSizeConstraint(QLayout::SetFixedSize);
    if (tree)
        QObject::connect(qry, &TQryFrm::HeightChanged, tree->Widget(), [tree] { tree->FitTree(); });
}
