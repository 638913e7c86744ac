/*
 * Builds a fixed-size dialog from three side-by-side parts: a picture with the maker name, a
 * version group box and a support group box. Each group box holds a two-column grid of captions
 * and values. The texts come from one constant struct, and two helpers build the value labels:
 * Strip gives a tinted, padded strip and Caption gives a plain label. The size is fixed after
 * every widget is in place, and Enter is taken over to close the window.
 */
#include "core/ui/AboutFrm.h"

#include "core/ui/Artwork.h"
#include "core/ui/kit/GridUtils.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The About texts. They are no secret; kept together here.
struct AboutTexts {
    // UTF-8 text, turned into QString by the helpers below.
    const char* Maker = "Oriel软件";
    const char* VersionNumber = "V30";
    const char* VersionType = "标准版";
    const char* InternalNumber = "30.0.1";
    const char* DatabaseType = "SQLite 3 数据文件";
    const char* SupportMail = "support@vendrel.example.com";
    const char* SupportChat = "QQ 10001";
    const char* WebSite = "www.vendrel.example.com";
};

QLabel* Strip(QWidget* parent, const char* name, const char* text)
{
    // A leading blank keeps the text off the strip's tinted edge.
    auto* l = new QLabel(QStringLiteral(" ") + QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    // Without autoFillBackground the palette's Window colour would not be painted behind the
    // label.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, SumRowColor()); // sky blue
    l->setPalette(pal);
    // The minimum width keeps the strips in a column at the same width whatever their text.
    l->setMinimumWidth(150);
    return l;
}

QLabel* Caption(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

TAboutFrm::TAboutFrm(QWidget* parent) : FrmBase(QStringLiteral("AboutFrm"), QStringLiteral("关于..."), parent)
{
    const AboutTexts t;
    auto* outer = new QHBoxLayout;
    // Stretch factor 1 lets the three parts take the form's free space.
    Outer()->addLayout(outer, 1);

    auto* left = new QVBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Artwork::LoginPicture(60));
    // The picture is requested at 60 pixels, and the label is fixed at that size so the layout
    // does not stretch it.
    Image1->setFixedSize(60, 60);
    left->addWidget(Image1, 0, Qt::AlignHCenter);
    Label5 = new QLabel(QString::fromUtf8(t.Maker), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont bold = Label5->font();
    bold.setBold(true);
    Label5->setFont(bold);
    Label5->setStyleSheet(QStringLiteral("color: olive;"));
    left->addWidget(Label5, 0, Qt::AlignHCenter);
    left->addStretch();
    outer->addLayout(left);

    auto* versionBox = new QGroupBox(QStringLiteral("版本信息"), this);
    // Panel1 and Panel3 are typed as QWidget, so only QWidget members of the group boxes are
    // reachable through them.
    Panel1 = versionBox;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* vg = new QGridLayout(versionBox);
    Label1 = Caption(versionBox, "Label1", "版本号:");
    Panel5 = Strip(versionBox, "Panel5", t.VersionNumber);
    Label4 = Caption(versionBox, "Label4", "版本类型:");
    Panel2 = Strip(versionBox, "Panel2", t.VersionType);
    Label3 = Caption(versionBox, "Label3", "内部编号:");
    Panel6 = Strip(versionBox, "Panel6", t.InternalNumber);
    Label2 = Caption(versionBox, "Label2", "数据库类型:");
    Panel4 = Strip(versionBox, "Panel4", t.DatabaseType);
    vg->addWidget(Label1, 0, 0);
    vg->addWidget(Panel5, 0, 1);
    vg->addWidget(Label4, 1, 0);
    vg->addWidget(Panel2, 1, 1);
    vg->addWidget(Label3, 2, 0);
    vg->addWidget(Panel6, 2, 1);
    vg->addWidget(Label2, 3, 0);
    vg->addWidget(Panel4, 3, 1);
    outer->addWidget(versionBox);

    auto* supportBox = new QGroupBox(QStringLiteral("技术支持"), this);
    Panel3 = supportBox;
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* sg = new QGridLayout(supportBox);
    Label10 = Caption(supportBox, "Label10", "支持邮箱:");
    Label8 = Caption(supportBox, "Label8", t.SupportMail);
    Label11 = Caption(supportBox, "Label11", "在线支持:");
    Label7 = Caption(supportBox, "Label7", t.SupportChat);
    Label9 = Caption(supportBox, "Label9", "网站:");
    Label6 = Caption(supportBox, "Label6", t.WebSite);
    // The contact values can be selected with the mouse to be copied. They do not take keyboard
    // focus.
    for (QLabel* l : {Label8, Label7, Label6})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sg->addWidget(Label10, 0, 0);
    sg->addWidget(Label8, 0, 1);
    sg->addWidget(Label11, 1, 0);
    sg->addWidget(Label7, 1, 1);
    sg->addWidget(Label9, 2, 0);
    sg->addWidget(Label6, 2, 1);
    outer->addWidget(supportBox);
    Panel3->show();
    // This must run last: the size hint reflects only the widgets added before it, and the window
    // cannot be resized afterwards.
    setFixedSize(sizeHint());
}

void TAboutFrm::keyPressEvent(QKeyEvent* event)
{
    // The window has no button to be the default one: Enter, what a user presses to be
    // done with a message, closes it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        accept();
        return;
    }
    FrmBase::keyPressEvent(event);
}
