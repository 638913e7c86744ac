#pragma once
#include "core/IniFile.h"
#include "core/ui/kit/RecordDlg.h"

class QLineEdit;
class QPushButton;

// Edits where the data file and the backup folder lie; the new paths take effect at the
// next start.
class TDatabaseSettingFrm : public RecordDlg<IniInfo> {
    Q_OBJECT
public:
    explicit TDatabaseSettingFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr; // data file
    QLineEdit* Edit2 = nullptr; // backup folder
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    // A data file was chosen, or the default one chosen is not the file stored: the save says
    // that the next start opens it.
    bool PathChanged = false;

    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click() { SaveClick(); }
    void Button6Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void LoadFields(const IniInfo& ini) override;
    IniInfo ReadFields(const IniInfo& held) const override;
    void Checks(CheckList& checks, const IniInfo& ini) override;
    void WriteRecord(IniInfo& ini) override;
    QString FailureText() const override { return QStringLiteral("保存失败: "); }
    void AfterWrite() override;

private:
    bool m_backupChanged = false; // the last save changed the backup folder
};
