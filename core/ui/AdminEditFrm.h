#pragma once
#include "core/SysRecords.h"

#include <QDialog>
#include <QList>

#include <memory>

class QListWidget;
class QPushButton;
class TAdminInfoEditFrm;
class TMyButton1;

// The administrators: a list of their names with add, modify and delete.
class TAdminEditFrm : public QDialog {
    Q_OBJECT
public:
    explicit TAdminEditFrm(QWidget* parent = nullptr);
    ~TAdminEditFrm() override;

    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr; // 增加
    QPushButton* Button2 = nullptr; // 修改
    QPushButton* Button3 = nullptr; // 删除

    // The record of each list item, in list order.
    const QList<AdminInfo>& Admins() const { return m_admins; }

    // Re-reads the administrators; selects the first item.
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Empties the list and frees the records.
    void ClearList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Fills the list from the database; false (and a message) when that failed.
    bool LoadAdmins();
    TAdminInfoEditFrm* InfoFrm();

    QList<AdminInfo> m_admins;
    TAdminInfoEditFrm* m_ownInfoFrm = nullptr;
    std::unique_ptr<TMyButton1> m_buttons[3];
};
