#include "core/ui/DatabaseSettingFrm.h"

#include "core/AppPaths.h"
#include "core/DBMgr.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/MessageService.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDatabaseSettingFrm::TDatabaseSettingFrm(QWidget* parent)
    : RecordDlg(QStringLiteral("DatabaseSettingFrm"), QStringLiteral("数据库设置"), parent)
{
    resize(634, 281);
    Outer()->setContentsMargins(9, 9, 9, 0);
    auto group = [this](const QString& objectName, const QString& title, const QString& editName,
                        const QString& chooseName, const QString& defaultName, QLineEdit*& edit, QPushButton*& choose,
                        QPushButton*& deflt, std::function<void()> onChoose, std::function<void()> onDefault) {
        auto* box = new QGroupBox(title, this);
        box->setObjectName(objectName);
        box->setStyleSheet(QStringLiteral("QGroupBox::title { background: #87CEEB; }"));
        auto* row = new QHBoxLayout(box);
        edit = new QLineEdit(box);
        edit->setObjectName(editName);
        edit->installEventFilter(this);
        row->addWidget(edit, 1);
        Outer()->addWidget(box);
        choose = AddButton(row, chooseName, QStringLiteral("重新选择"), std::move(onChoose));
        deflt = AddButton(row, defaultName, QStringLiteral("默认路径"), std::move(onDefault));
    };
    group(QStringLiteral("Panel2"), QStringLiteral("数据库文件路径设置"), QStringLiteral("Edit1"), QStringLiteral("Button1"),
          QStringLiteral("Button2"), Edit1, Button1, Button2, [this] { Button1Click(); }, [this] { Button2Click(); });
    group(QStringLiteral("Panel4"), QStringLiteral("数据库备份路径设置"), QStringLiteral("Edit2"), QStringLiteral("Button3"),
          QStringLiteral("Button4"), Edit2, Button3, Button4, [this] { Button3Click(); }, [this] { Button4Click(); });
    QHBoxLayout* buttons = AddButtonRow();
    Button5 = AddButton(buttons, QStringLiteral("Button5"), QStringLiteral("确定"), [this] { Button5Click(); });
    Button6 = AddButton(buttons, QStringLiteral("Button6"), QStringLiteral("取消"), [this] { Button6Click(); });
    SetDefaultButton(Button5);
}

void TDatabaseSettingFrm::FormShow() { PrepareRecord(LoadIniInfo()); }

void TDatabaseSettingFrm::LoadFields(const IniInfo& ini)
{
    Edit1->setText(ini.DataPath);
    Edit2->setText(ini.BakDataPath);
    PathChanged = false;
}

IniInfo TDatabaseSettingFrm::ReadFields(const IniInfo& held) const
{
    IniInfo ini = held;
    ini.DataPath = Edit1->text();
    ini.BakDataPath = Edit2->text();
    return ini;
}

// A changed data-file path that the next start would refuse for the file's names (hard
// links) is refused here with the same reason and not stored. Other paths are stored as
// they are: the start-up tells what is wrong with them.
void TDatabaseSettingFrm::Checks(CheckList& checks, const IniInfo& ini)
{
    const QString names = ini.DataPath == m_record.DataPath
        ? QString()
        : DBMgr::SecondNameReason(QDir::fromNativeSeparators(ini.DataPath));
    checks.Need([&] { return names.isEmpty(); }, names, Edit1);
}

namespace {
// The folder a backup setting names, as the start takes it (an empty setting names the
// default folder), without trailing separators.
QString BackupFolderOf(const QString& setting)
{
    QString folder = AppPaths::BackupDirFromSetting(setting);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// The data file a path setting names, as the start takes it (an empty setting names the
// default file).
QString DataFileOf(const QString& setting)
{
    return setting.isEmpty() ? AppPaths::DefaultDataFilePath() : QDir::fromNativeSeparators(setting);
}
} // namespace

void TDatabaseSettingFrm::WriteRecord(IniInfo& ini)
{
    // The running program keeps the backup folder it started with: a new one is used from
    // the next start, which is said after the save.
    m_backupChanged = BackupFolderOf(ini.BakDataPath) != BackupFolderOf(m_record.BakDataPath);
    SaveIniInfo(ini);
}

void TDatabaseSettingFrm::AfterWrite()
{
    if (PathChanged && m_backupChanged)
        Msg().Information(this, QStringLiteral("您改变了数据库文件的路径和数据库备份路径,将在下次启动时生效!"));
    else if (PathChanged)
        Msg().Information(this, QStringLiteral("您改变了数据库文件的路径,将在下次启动时生效!"));
    else if (m_backupChanged)
        Msg().Information(this, QStringLiteral("您改变了数据库备份路径,将在下次启动时生效!"));
}

bool TDatabaseSettingFrm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Edit1 || watched == Edit2)
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)) {
        if (event->type() == QEvent::InputMethod)
            return true;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->matches(QKeySequence::Copy) || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
              || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape))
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

// The default data file is the one the start-up opens when no path is set. Whether the
// next start opens another file than the stored path names is said after the save.
void TDatabaseSettingFrm::Button2Click()
{
    Edit1->setText(QDir::toNativeSeparators(AppPaths::DefaultDataFilePath()));
    PathChanged = DataFileOf(Edit1->text()) != DataFileOf(m_record.DataPath);
}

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

void TDatabaseSettingFrm::Button6Click() { reject(); }
