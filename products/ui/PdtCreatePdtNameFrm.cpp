/*
 * Builds the batch short-name dialog and applies its rule. ShowForPdts stores the tree and nodes
 * and runs the dialog modally. Button1Click reads the separator, the part choice and the removal
 * text, and NewName computes each node's name, which the tree then sets. Changed is reset at each
 * showing and is what ShowForPdts returns, so the caller learns whether any node was processed.
 */
#include "products/ui/PdtCreatePdtNameFrm.h"

#include "core/Utils.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "products/ProductTree.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

TPdtCreatePdtNameFrm::TPdtCreatePdtNameFrm(QWidget* parent)
    : FrmBase(QStringLiteral("PdtCreatePdtNameFrm"), QStringLiteral("商品简称批量命名"), parent)
{
    AddHeaderTitle(QStringLiteral("商品简称生成规则"), QStringLiteral("Panel2"));
    QFormLayout* form = AddForm();
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("商品全称 的分隔符为："));
    auto* parts = new QVBoxLayout;
    RadioButton1 = new QRadioButton(QStringLiteral("第一部分"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    auto* nth = new QHBoxLayout;
    RadioButton3 = new QRadioButton(QStringLiteral("第"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    // The n-th choice starts checked, so unless another button is picked, a part number in Edit1
    // is required.
    RadioButton3->setChecked(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(50);
    InstallKeyFilter(Edit1, KeyFilterKind::Digit);
    nth->addWidget(RadioButton3);
    nth->addWidget(Edit1);
    nth->addWidget(new QLabel(QStringLiteral("部分"), this));
    nth->addStretch();
    RadioButton2 = new QRadioButton(QStringLiteral("最后一部分"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    parts->addWidget(RadioButton1);
    parts->addLayout(nth);
    parts->addWidget(RadioButton2);
    form->addRow(QStringLiteral("商品简称为商品全称的"), parts);
    Edit3 = AddEdit(form, QStringLiteral("Edit3"), QStringLiteral("去除字符串："));
    Button1 = AddButton(AddButtonRow(), QStringLiteral("Button1"), QStringLiteral("确定生成"), [this] { Button1Click(); });
}

QString TPdtCreatePdtNameFrm::NewName(const QString& name, const QString& separator, int part, const QString& remove)
{
    const QStringList pieces = SplitByString(name, separator, 0);
    // A part index past the end falls back to the last piece. With three pieces, part 1 takes the
    // second and 999 takes the third; no pieces gives an empty name.
    QString out = pieces.isEmpty() ? QString() : (part < pieces.size() ? pieces.at(part) : pieces.last());
    if (!remove.isEmpty()) {
        // Only the first occurrence is removed: taking "x" out of "axbx" gives "abx".
        const qsizetype at = out.indexOf(remove);
        if (at >= 0)
            out.remove(at, remove.size());
    }
    return out;
}

bool TPdtCreatePdtNameFrm::ShowForPdts(ProductTree* tree, const QList<PdtTreeNode*>& nodes)
{
    m_tree = tree;
    m_nodes = nodes;
    Changed = false;
    // The rule (separator, part, removal text) is the one given at the last showing.
    RunModal(this);
    return Changed;
}

void TPdtCreatePdtNameFrm::Button1Click()
{
    const QString separator = Edit2->text();
    if (separator.isEmpty()) {
        Msg().Warning(this, QStringLiteral("分隔符不能为空!"));
        return;
    }
    // Stays 0, the first piece, when RadioButton1 is the choice.
    int part = 0;
    if (RadioButton3->isChecked()) {
        bool ok = false;
        part = Edit1->text().trimmed().toInt(&ok);
        if (!ok || part < 0) {
            Msg().Warning(this, QStringLiteral("未填写第几部分，或填写有误!"));
            return;
        }
    } else if (RadioButton2->isChecked()) {
        // Any index past the end selects the last piece in NewName.
        part = 999;
    }
    for (PdtTreeNode* n : m_nodes) {
        // Nodes without data have no name to rewrite and are skipped.
        if (!n->Data)
            continue;
        const QString name = NewName(n->Data->Pdt_Name, separator, part, Edit3->text());
        // An empty name would leave a node without caption or folder: it keeps its own.
        if (!name.trimmed().isEmpty())
            m_tree->SetNodeName(n, name);
        Changed = true;
    }
    Msg().Information(this, QStringLiteral("批量生成简称完成!"));
    accept();
}
