#pragma once
#include "core/ui/kit/FrmBase.h"

class QLineEdit;
class QListWidget;

// The style editor: style groups (left) and the values of the selected group (right),
// each added, renamed and deleted. A group bound to a stored product cannot be deleted.
class TStyleEditFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TStyleEditFrm(QWidget* parent = nullptr);
    void FormShow() override;

    QListWidget* ListBox1 = nullptr; // active groups
    QListWidget* ListBox2 = nullptr; // values of the selected group
    QLineEdit* Edit1 = nullptr;      // new group name
    QLineEdit* Edit2 = nullptr;      // new value name
    QLineEdit* Edit3 = nullptr;      // selected group's name
    QLineEdit* Edit4 = nullptr;      // selected value's name

    void RefreshGroupList(const QString& name);
    void RefreshValueList(const QString& name);
    void ListBox1Click();
    void ListBox2Click();
    void Button1Click(); // add group
    void Button2Click(); // rename group
    void Button3Click(); // delete group
    void Button4Click(); // add value
    void Button5Click(); // rename value
    void Button6Click(); // delete value

private:
    QString CheckedGroupName(const QLineEdit* box);
    QString CheckedValueName(const QLineEdit* box);
    int SelectedGroupId() const;
    int SelectedValueId() const;
    // Reads the group list again and shows it, selecting `name`.
    void ReloadGroups(const QString& name);
};
