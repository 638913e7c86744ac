/*
 * A dialog for choosing the picture root. RadioButton1 pairs with Edit1, which holds the program's
 * folder and is refilled by "生成"; RadioButton2 pairs with Edit2, which only the folder picker
 * fills. EditRootDir points m_info at the caller's record, selects the radio by the record's type,
 * runs modally and returns whether "确定" wrote the choice back. The radio handlers enable or
 * disable Edit2 and set its look, and FormShow clears Edit2.
 */
#include "products/ui/PdtRootDirEditFrm.h"

#include "core/AppPaths.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/Theme.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TPdtRootDirEditFrm::TPdtRootDirEditFrm(QWidget* parent)
    : FrmBase(QStringLiteral("PdtRootDirEditFrm"), QStringLiteral("商品图片根目录设定"), parent)
{
    QVBoxLayout* outer = PaddedOuter();
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    auto edit = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true); // a folder is chosen, never typed
        e->setMinimumWidth(320);
        return e;
    };
    RadioButton1 = new QRadioButton(QStringLiteral("使用当前程序目录"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("自定义目录"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Edit1 = edit(QStringLiteral("Edit1"));
    Edit2 = edit(QStringLiteral("Edit2"));
    // Edit1 always has the read-only look; Edit2's look follows the chosen radio.
    Theme::SetReadOnlyLook(Edit1);
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    grid->addWidget(RadioButton1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addLayout(row1, 0, 2);
    grid->addWidget(RadioButton2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addLayout(row2, 1, 2);
    Button4 = AddButton(row1, QStringLiteral("Button4"), QStringLiteral("生成"), [this] { Button4Click(); }, 70);
    Button1 = AddButton(row2, QStringLiteral("Button1"), QStringLiteral("浏览"), [this] { Button1Click(); }, 70);
    QHBoxLayout* buttons = AddButtonRow();
    Button2 = AddButton(buttons, QStringLiteral("Button2"), QStringLiteral("确定"), [this] { Button2Click(); });
    Button3 = AddButton(buttons, QStringLiteral("Button3"), QStringLiteral("取消"), [this] { Button3Click(); });
    SetDefaultButton(Button2);
    connect(RadioButton1, &QRadioButton::clicked, this, Guarded(this, [this] { RadioButton1Click(); }));
    connect(RadioButton2, &QRadioButton::clicked, this, Guarded(this, [this] { RadioButton2Click(); }));
    // The dialog starts on the program's folder with Edit2 disabled, before any record is given.
    Edit1->setText(ProgramFolder());
    RadioButton1->setChecked(true);
    RadioButton1Click();
}

QString TPdtRootDirEditFrm::ProgramFolder()
{
    QString dir = QDir::cleanPath(AppPaths::ProgramDir());
    // cleanPath drops a closing separator, so one is added back: "C:/app/" becomes "C:/app" and
    // then "C:/app/" again.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

bool TPdtRootDirEditFrm::EditRootDir(PdtDirInfo& info)
{
    m_info = &info;
    m_confirmed = false;
    // Any type other than 0 is treated as a picked folder.
    if (info.PdtRootDirType != 0) {
        RadioButton2->setChecked(true);
        Edit2->setText(info.PdtRootDir);
        RadioButton2Click();
    } else {
        RadioButton1->setChecked(true);
        Edit1->setText(info.PdtRootDir);
        RadioButton1Click();
    }
    RunModal(this);
    // m_info is cleared after the modal run, so a later "确定" outside EditRootDir writes into no
    // record.
    m_info = nullptr;
    return m_confirmed;
}

void TPdtRootDirEditFrm::FormShow()
{
    // The program's folder is offered again when the field came empty; a picked folder
    // is never shown again: the user picks it anew with "浏览".
    if (Edit1->text().isEmpty() || Edit1->text() == QStringLiteral("0"))
        Edit1->setText(ProgramFolder());
    Edit2->clear();
}

void TPdtRootDirEditFrm::RadioButton1Click()
{
    // Only the field is disabled; "浏览" stays usable and still fills Edit2 while the first option
    // is chosen.
    Edit2->setEnabled(false);
    Theme::SetReadOnlyLook(Edit2, true);
}

void TPdtRootDirEditFrm::RadioButton2Click()
{
    Edit2->setEnabled(true);
    Theme::SetReadOnlyLook(Edit2, false);
}

void TPdtRootDirEditFrm::Button1Click()
{
    const QString folder = FileDialogs::Folder(this, QStringLiteral("选择文件夹"));
    // An empty result from the picker leaves Edit2 as it was.
    if (!folder.isEmpty())
        Edit2->setText(folder);
}

void TPdtRootDirEditFrm::Button2Click()
{
    QString root;
    int type = 0;
    if (RadioButton1->isChecked()) {
        root = Edit1->text();
    } else {
        // An empty picked folder is refused with a message, and the dialog stays open.
        if (Edit2->text().isEmpty()) {
            Msg().Information(this, QStringLiteral("您选择了自定义目录,但是目录为空!"));
            return;
        }
        root = Edit2->text();
        type = 1;
    }
    // The record is written only while EditRootDir is running, so the type and the root are set
    // together.
    if (m_info) {
        m_info->PdtRootDir = root;
        m_info->PdtRootDirType = type;
    }
    // The flag is set before accept so that EditRootDir returns true once the modal run ends.
    m_confirmed = true;
    accept();
}

// Cancel leaves m_confirmed false and the record untouched.
void TPdtRootDirEditFrm::Button3Click() { reject(); }

void TPdtRootDirEditFrm::Button4Click() { Edit1->setText(ProgramFolder()); }
