#pragma once
#include "core/SysRecords.h"
#include "core/ui/kit/FrmBase.h"

#include <QList>

class QListWidget;
class QPushButton;
class TAdminInfoEditFrm;

// The administrators: a list of their names with add, modify and delete.
class TAdminEditFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TAdminEditFrm(QWidget* parent = nullptr);

    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr; // 增加
    QPushButton* Button2 = nullptr; // 修改
    QPushButton* Button3 = nullptr; // 删除

    // The record of each list item, in list order.
    const QList<AdminInfo>& Admins() const { return m_admins; }

    // Re-reads the administrators; selects the first item.
    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Empties the list and frees the records.
    void ClearList();

private:
    // Fills the list from the database; false (and a message) when that failed.
    bool LoadAdmins();
    TAdminInfoEditFrm* InfoFrm();

    QList<AdminInfo> m_admins;
};
