#include "products/ui/PdtStyleSelFrm.h"

#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/QryFrm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

TPdtStyleSelFrm::TPdtStyleSelFrm(QWidget* parent)
    : FrmBase(QStringLiteral("PdtStyleSelFrm"), QStringLiteral("商品规格选定"), parent)
{
    QVBoxLayout* outer = PaddedOuter();
    QryFrm = new TQryFrm(this);
    QryFrm->Init(nullptr, nullptr, false, false, false, -1, QColor(Qt::black));
    outer->addWidget(QryFrm);
    QHBoxLayout* row = AddButtonRow();
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
    Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("取消"), [this] { Button2Click(); });
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TPdtStyleSelFrm::PickStyle(const PdtDefineInfo& product)
{
    QryFrm->SetProduct(&product, false);
    PickedStyleString = QStringLiteral("0");
    PickedStyleName = QStringLiteral("0");
    for (int i = 0; i < QryFrm->StyleCount(); ++i)
        QryFrm->StyleCombo(i)->installEventFilter(this);
    RunModal(this);
}

void TPdtStyleSelFrm::FormShow() { QryFrm->FillCombos(); }

void TPdtStyleSelFrm::Button1Click()
{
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
    // A combo box takes Enter and Esc for its own popup; here they answer the dialog.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guard([this] { Button1Click(); });
            return true;
        }
        if (key == Qt::Key_Escape) {
            Button2Click();
            return true;
        }
    }
    return FrmBase::eventFilter(watched, event);
}
