#pragma once
#include "core/SysRecords.h"
#include "core/ui/kit/ImageToolbar.h"

#include "core/ui/kit/FrmBase.h"
#include <QList>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QWidget;
class TAuthNewFrm;
class TMyButton1;

// The rights groups: the list of groups, the rights catalogue as one check box per right,
// adding, renaming, re-granting and deleting custom groups. Changes stay in the window
// until they are saved (save picture, save-and-close picture, or closing the window).
// Each showing reads the groups afresh, so groups changed on another workstation show as
// they are stored; a group whose save failed (its message was shown then) stays unsaved,
// as the user left it, and is tried again at the next save.
class TAuthEditFrm : public FrmBase {
    Q_OBJECT
public:
    static constexpr int RightCount = LoginInfo::RightCount;
    // Display position k shows catalogue row DisplayOrder[k]; k is what AuthString stores.
    static const std::array<int, RightCount> DisplayOrder;

    explicit TAuthEditFrm(QWidget* parent = nullptr);
    ~TAuthEditFrm() override;

    QListWidget* ListBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // 新增自定义权限组
    QPushButton* Button2 = nullptr; // 修改自定义权限组
    QPushButton* Button3 = nullptr; // 删除自定义权限组
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Panel8 = nullptr;
    QWidget* Panel4 = nullptr;
    QLabel* Image3 = nullptr; // save
    QLabel* Image4 = nullptr; // save and close

    QCheckBox* CheckBoxAt(int position) const { return m_checks.value(position); }
    QLabel* LabelAt(int position) const { return m_labels.value(position); }
    // The groups, in list order.
    const QList<AuthGroupInfo>& Groups() const { return m_groups; }
    const QList<CodeInfo>& Catalogue() const { return m_catalogue; }
    // Reads the rights catalogue and the groups, keeping the groups not saved yet; the
    // first group is selected.
    void FormShow() override;

    void ShowGroupRights();
    QString BuildAuthString() const;
    void SetRightsEditable(bool editable);
    // Saves every unsaved group; returns how many were written.
    int SaveGroups();

    // Handlers.
    void ListBox1Click(int row);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Edit1KeyUp();
    void CheckBoxClick();
    void Image3Click();
    void Image4Click();

public slots:
    // Every way of closing the window saves the groups first.
    void done(int result) override;

private:
    int SelectedRow() const;
    void SelectGroup(int row);
    void LoadGroups();
    TAuthNewFrm* NewFrm();
    void ToolbarClick(QObject* sender);

    QList<CodeInfo> m_catalogue;
    QList<QCheckBox*> m_checks;
    QList<QLabel*> m_labels;
    QList<AuthGroupInfo> m_groups;
    bool m_loading = false;
    ImageToolbar m_toolbar;
};
