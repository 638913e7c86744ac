#pragma once
#include "core/ui/kit/FrmBase.h"

#include <QKeyEvent>

// Base of the till and its dialogs. Their keys are taken by each window's key hook
// (WindowKeyHook), which sees every key before the controls do and never consumes it; so
// Enter and Esc must not also click a default button or close the dialog a second time
// when they reach the window afterwards.
class TPosKeyFrmBase : public FrmBase {
public:
    using FrmBase::FrmBase;

protected:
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
