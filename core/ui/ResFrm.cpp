/*
 * Builds a three-tab window: a data tab whose button empties business data through SysDao, an
 * empty tab, and an MD5 tab where the text in Edit27 is hashed into the read-only Edit28, either
 * as text or as a comma-separated list of byte values. Every button click is routed through the
 * base window's Guard.
 */
#include "core/ui/ResFrm.h"

#include "core/DbError.h"
#include "core/Md5.h"
#include "core/SysDao.h"
#include "core/ui/kit/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

TResFrm::TResFrm(QWidget* parent) : FrmBase(QStringLiteral("ResFrm"), QStringLiteral("测试窗口"), parent)
{
    resize(784, 434);
    QVBoxLayout* outer = PaddedOuter();
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);

    auto* page1 = new QWidget;
    auto* p1 = new QVBoxLayout(page1);
    Button1 = new QPushButton(QStringLiteral("清空销售数据"), page1);
    Button1->setObjectName(QStringLiteral("Button1"));
    p1->addWidget(Button1, 0, Qt::AlignLeft);
    p1->addStretch();
    PageControl1->addTab(page1, QStringLiteral("数据"));

    PageControl1->addTab(new QWidget, QStringLiteral("其他"));

    auto* page3 = new QWidget;
    auto* p3 = new QVBoxLayout(page3);
    Edit27 = new QLineEdit(page3);
    Edit27->setObjectName(QStringLiteral("Edit27"));
    Edit28 = new QLineEdit(page3);
    Edit28->setObjectName(QStringLiteral("Edit28"));
    Edit28->setReadOnly(true);
    Button17 = new QPushButton(QStringLiteral("MD5 文本"), page3);
    Button17->setObjectName(QStringLiteral("Button17"));
    Button18 = new QPushButton(QStringLiteral("MD5 字节"), page3);
    Button18->setObjectName(QStringLiteral("Button18"));
    p3->addWidget(new QLabel(QStringLiteral("输入:"), page3));
    p3->addWidget(Edit27);
    p3->addWidget(new QLabel(QStringLiteral("输出:"), page3));
    p3->addWidget(Edit28);
    auto* row = new QHBoxLayout;
    row->addWidget(Button17);
    row->addWidget(Button18);
    row->addStretch();
    p3->addLayout(row);
    p3->addStretch();
    PageControl1->addTab(page3, QStringLiteral("MD5"));

    // Each click runs inside Guard, the base window's wrapper for handlers; the handlers below are
    // only reached this way.
    connect(Button1, &QPushButton::clicked, this, [this] { Guard([&] { Button1Click(); }); });
    connect(Button17, &QPushButton::clicked, this, [this] { Guard([&] { Button17Click(); }); });
    connect(Button18, &QPushButton::clicked, this, [this] { Guard([&] { Button18Click(); }); });
}

void TResFrm::Button1Click()
{
    // The inner Guard attaches the "清空数据失败: " prefix to a failure of ClearBusinessData; the outer
    // Guard from the connection still wraps the whole call.
    Guard([] { SysDao().ClearBusinessData(); }, QStringLiteral("清空数据失败: "));
}

void TResFrm::Button17Click()
{
    // The length shown is QString::size, in UTF-16 code units: "abc" shows 3, and so does a
    // three-character Chinese text.
    Msg().Information(this, QString::number(Edit27->text().size()));
    Edit28->setText(Md5Text(Edit27->text()));
}

void TResFrm::Button18Click()
{
    uint8_t digest[16];
    Md5Bytes(digest, Edit27->text());
    QStringList parts;
    // Each digest byte is printed as a signed value: 0x7F stays 127, 0x80 becomes -128 and 0xFF
    // becomes -1. The 16 numbers are then joined with commas.
    for (uint8_t b : digest)
        parts << QString::number(int(int8_t(b)));
    Edit28->setText(parts.join(QLatin1Char(',')));
}
