#pragma once
#include "core/ui/kit/RecordDlg.h"

class QLineEdit;
class QPushButton;

// Asks for the name of a new rights group.
class TAuthNewFrm : public RecordDlg<QString> {
    Q_OBJECT
public:
    explicit TAuthNewFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;     // 自定义权限组名称
    QPushButton* Button1 = nullptr; // 确定
    // True only when the window was left with "确定" and a name.
    bool Confirmed = false;

    // Clears the confirmed flag and shows the window modally; returns Confirmed. The name
    // edit keeps its text between showings.
    bool Execute();
    void Button1Click() { SaveClick(); }

protected:
    void LoadFields(const QString& name) override;
    QString ReadFields(const QString&) const override;
    void Checks(CheckList& checks, const QString& name) override;
    // The name is written by the rights window with the group; nothing to write here.
    void WriteRecord(QString&) override {}
    QString FailureText() const override { return QString(); }
    QString SuccessText() const override { return QString(); }
    void AfterWrite() override { Confirmed = true; }
};
