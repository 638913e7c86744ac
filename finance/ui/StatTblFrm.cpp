#include "finance/ui/StatTblFrm.h"

#include "core/ui/kit/YearList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

StatTblFrm::StatTblFrm(const QString& objectName, const QString& title, const QString& yearLabel, QWidget* parent)
    : ListFrm(objectName, title, parent)
{
    resize(700, 420);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_row = new QHBoxLayout(Panel1);
    m_row->setContentsMargins(9, 4, 9, 4);
    m_row->addWidget(new QLabel(yearLabel, Panel1));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(90);
    m_row->addWidget(ComboBox1);
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("query"), QStringLiteral("查询"), [this] { Button1Click(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("export"), QStringLiteral("导出"), [this] { ExportClick(); });
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { close(); });
}

void StatTblFrm::FinishPanel()
{
    m_row->addStretch(); // the button goes before it
    Button1 = AddButton(m_row, QStringLiteral("Button1"), QStringLiteral("查询"), [this] { Button1Click(); }, 70, 26);
    SetDefaultButton(Button1);
    ArrangeQueryList(Panel1);
}

void StatTblFrm::FormShow()
{
    FillYearCombo(ComboBox1, FirstDataYear(QStringLiteral("SellOrders"), QStringLiteral("OrderDate")));
    ResetChoices();
    RefreshList();
}
