#include "core/ui/AuthNewFrm.h"

#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/MyButton1.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAuthNewFrm::TAuthNewFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AuthNewFrm"));
    setWindowTitle(QStringLiteral("新增权限组"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(200);
    form->addRow(QStringLiteral("自定义权限组名称:"), Edit1);
    outer->addLayout(form);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(90, 30);
    row->addStretch();
    row->addWidget(Button1);
    row->addStretch();
    outer->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    m_button1.reset(TMyButton1::CreateFromControl(0, Button1));
}

TAuthNewFrm::~TAuthNewFrm() = default;

bool TAuthNewFrm::Execute()
{
    Confirmed = false;
    RunModal(this);
    return Confirmed;
}

void TAuthNewFrm::Button1Click()
{
    if (Edit1->text().trimmed().isEmpty()) {
        Msg().Information(this, QStringLiteral("名称不能为空!"));
        return;
    }
    Confirmed = true;
    accept();
}
