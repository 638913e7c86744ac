#include "products/ui/PdtStyleSelFrm.h"

#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/QryFrm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TPdtStyleSelFrm::TPdtStyleSelFrm(QWidget* parent)
    : FrmBase(QStringLiteral("PdtStyleSelFrm"), QStringLiteral("商品规格选定"), parent)
{
    QVBoxLayout* outer = PaddedOuter();
    QryFrm = new TQryFrm(this);
    // The panels keep the window's colours: black is the texts' colour here.
    QryFrm->Init(nullptr, nullptr, false, false, false);
    outer->addWidget(QryFrm);
    QHBoxLayout* row = AddButtonRow();
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
    Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("取消"), [this] { Button2Click(); });
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TPdtStyleSelFrm::PickStyle(const PdtDefineInfo& product)
{
    // No value is preselected: every group is chosen on purpose.
    QryFrm->SetProduct(&product, false, {}, {}, 0);
    PickedStyleString = QStringLiteral("0");
    PickedStyleName = QStringLiteral("0");
    // Enter and Esc answer the dialog from whichever control has the focus, also from the
    // display fields that refuse every key and the combos that keep Enter for themselves.
    // A combo's open list is a window of its own and keeps its keys.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->window() == this && w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
    RunModal(this);
}

void TPdtStyleSelFrm::FormShow()
{
    QryFrm->FillCombos();
    if (QComboBox* first = QryFrm->StyleCombo(0))
        first->setFocus(Qt::OtherFocusReason);
}

void TPdtStyleSelFrm::Button1Click()
{
    // A group without any value is told as such (it needs values first); a group left
    // unchosen is named and gets the keyboard, not booked as a guess.
    bool groupWithoutValues = false;
    for (int i = 0; i < QryFrm->StyleCount(); ++i)
        groupWithoutValues |= QryFrm->StyleCombo(i)->count() == 0;
    for (int i = 0; i < QryFrm->StyleCount() && !groupWithoutValues; ++i) {
        QComboBox* combo = QryFrm->StyleCombo(i);
        if (combo->currentIndex() >= 0)
            continue;
        QString group = QryFrm->StyleLabel(i)->text();
        if (group.endsWith(QLatin1Char(':')))
            group.chop(1);
        Msg().Warning(this, QStringLiteral("请选择%1!").arg(group));
        combo->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (const QString problem = QryFrm->StyleChoiceProblem(); !problem.isEmpty()) {
        Msg().Warning(this, problem);
        return;
    }
    PickedStyleString = QryFrm->GetStyleString();
    PickedStyleName = QryFrm->GetStyleStringName();
    accept();
}

void TPdtStyleSelFrm::Button2Click() { reject(); }

bool TPdtStyleSelFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier)
            return FrmBase::eventFilter(watched, event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A button Tab went to runs itself ("取消" cancels).
            if (qobject_cast<QAbstractButton*>(watched))
                return FrmBase::eventFilter(watched, event);
            Guard([this] { Button1Click(); });
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Button2Click();
            return true;
        }
    }
    return FrmBase::eventFilter(watched, event);
}
