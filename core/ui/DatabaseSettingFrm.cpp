#include "core/ui/DatabaseSettingFrm.h"

#include "core/AppPaths.h"
#include "core/IniFile.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/MessageService.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDatabaseSettingFrm::TDatabaseSettingFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DatabaseSettingFrm"));
    setWindowTitle(QStringLiteral("数据库设置"));
    resize(634, 281);
    auto* outer = new QVBoxLayout(this);
    auto group = [this, outer](const QString& objectName, const QString& title, QLineEdit*& edit,
                               QPushButton*& choose, QPushButton*& deflt, const QString& editName,
                               const QString& chooseName, const QString& defaultName) {
        auto* box = new QGroupBox(title, this);
        box->setObjectName(objectName);
        box->setStyleSheet(QStringLiteral("QGroupBox::title { background: #87CEEB; }"));
        auto* row = new QHBoxLayout(box);
        edit = new QLineEdit(box);
        edit->setObjectName(editName);
        edit->installEventFilter(this);
        choose = new QPushButton(QStringLiteral("重新选择"), box);
        choose->setObjectName(chooseName);
        deflt = new QPushButton(QStringLiteral("默认路径"), box);
        deflt->setObjectName(defaultName);
        row->addWidget(edit, 1);
        row->addWidget(choose);
        row->addWidget(deflt);
        outer->addWidget(box);
    };
    group(QStringLiteral("Panel2"), QStringLiteral("数据库文件路径设置"), Edit1, Button1, Button2,
          QStringLiteral("Edit1"), QStringLiteral("Button1"), QStringLiteral("Button2"));
    group(QStringLiteral("Panel4"), QStringLiteral("数据库备份路径设置"), Edit2, Button3, Button4,
          QStringLiteral("Edit2"), QStringLiteral("Button3"), QStringLiteral("Button4"));
    auto* buttons = new QHBoxLayout;
    Button5 = new QPushButton(QStringLiteral("确定"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button6 = new QPushButton(QStringLiteral("取消"), this);
    Button6->setObjectName(QStringLiteral("Button6"));
    buttons->addStretch();
    buttons->addWidget(Button5);
    buttons->addWidget(Button6);
    outer->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
}

void TDatabaseSettingFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TDatabaseSettingFrm::FormShow()
{
    const IniInfo ini = LoadIniInfo();
    Edit1->setText(ini.DataPath);
    Edit2->setText(ini.BakDataPath);
    PathChanged = false;
}

bool TDatabaseSettingFrm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Edit1 || watched == Edit2)
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)) {
        if (event->type() == QEvent::InputMethod)
            return true;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->matches(QKeySequence::Copy) || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TDatabaseSettingFrm::Button1Click()
{
    const QString file = FileDialogs::OpenFile(this, QStringLiteral("选择数据库文件"));
    if (file.isEmpty())
        return;
    PathChanged = true;
    Edit1->setText(file);
}

// The default data file is the one the start-up opens when no path is set.
void TDatabaseSettingFrm::Button2Click() { Edit1->setText(QDir::toNativeSeparators(AppPaths::DefaultDataFilePath())); }

void TDatabaseSettingFrm::Button3Click()
{
    QString folder = FileDialogs::Folder(this, QStringLiteral("选择文件夹"));
    if (folder.isEmpty())
        return;
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    Edit2->setText(folder);
}

void TDatabaseSettingFrm::Button4Click()
{
    Edit2->setText(QDir::toNativeSeparators(AppPaths::DefaultBackupDir()) + QDir::separator());
}

void TDatabaseSettingFrm::Button5Click()
{
    IniInfo ini;
    ini.DataPath = Edit1->text();
    ini.BakDataPath = Edit2->text();
    try {
        SaveIniInfo(ini);
    } catch (const std::exception& e) {
        Msg().Error(this, QStringLiteral("保存失败: ") + QString::fromUtf8(e.what()));
        return;
    }
    Msg().Information(this, QStringLiteral("保存成功!"));
    if (PathChanged)
        Msg().Information(this, QStringLiteral("您改变了数据库文件的路径,将在下次启动时生效!"));
    accept();
}

void TDatabaseSettingFrm::Button6Click() { reject(); }
