#pragma once
#include "core/ui/kit/FrmBase.h"
#include "core/ui/kit/LightPaint.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

// Base of the till and its dialogs. Their keys are taken by each window's key hook
// (WindowKeyHook), which sees every key before the controls do and never consumes it; so
// Enter and Esc must not also click a default button or close the dialog a second time
// when they reach the window afterwards.
class TPosKeyFrmBase : public FrmBase {
public:
    using FrmBase::FrmBase;

protected:
    // The grid of the till and of its held-sales list, "DBGrid1": read-only, one whole row
    // selected, no row numbers, left by Tab, not painted again when a dialog over it comes
    // or goes.
    QTableView* MakeRowGrid(QAbstractItemModel* model)
    {
        auto* grid = new QTableView(this);
        grid->setObjectName(QStringLiteral("DBGrid1"));
        grid->setModel(model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setTabKeyNavigation(false); // Tab leaves the lines; the arrow keys walk them
        grid->verticalHeader()->hide();
        SameLookWhenInactive(grid);
        return grid;
    }

    // The grid's current row: the first when none is current, -1 when the grid is empty.
    static int CurrentGridRow(const QTableView* grid)
    {
        if (grid->model()->rowCount() == 0)
            return -1;
        const QModelIndex i = grid->currentIndex();
        return i.isValid() ? i.row() : 0;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            FrmBase::keyPressEvent(event);
        }
    }
};
