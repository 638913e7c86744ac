#pragma once
#include "core/ui/kit/RecordDlg.h"
#include "partners/ClientInfo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Adds a client or modifies one.
class TClientInfoEditFrm : public RecordDlg<ClientInfo> {
    Q_OBJECT
public:
    explicit TClientInfoEditFrm(QWidget* parent = nullptr);

    QLabel* Panel1 = nullptr;
    QLineEdit* Edit1 = nullptr;      // VIP客户名称
    QComboBox* ComboBox1 = nullptr;  // 来源
    QLineEdit* Edit2 = nullptr;      // 手机号
    QLineEdit* Edit3 = nullptr;      // 电子邮箱
    QLineEdit* Edit4 = nullptr;      // QQ号
    QLineEdit* Edit5 = nullptr;      // MSN号
    QLineEdit* Edit6 = nullptr;      // 旺旺号
    QComboBox* ComboBox2 = nullptr;  // 等级
    QLineEdit* Edit7 = nullptr;      // 地址
    QPlainTextEdit* Memo1 = nullptr; // 备注
    QPushButton* Button1 = nullptr;  // 确认增加 / 确认修改

    // Shows the dialog modally: id < 0 adds a client, else modifies that one (read
    // afresh). Returns the modal result.
    int ShowEdit(int id);
    bool PrepareClientInfo(int id);
    void Button1Click() { SaveClick(); }

protected:
    void LoadFields(const ClientInfo& record) override;
    ClientInfo ReadFields(const ClientInfo& held) const override;
    void Checks(CheckList& checks, const ClientInfo& r) override;
    void WriteRecord(ClientInfo& r) override;
    QString FailureText() const override { return QStringLiteral("保存客户信息失败: "); }
    QString SuccessText() const override { return {}; }
    QString LoadFailText() const override { return QStringLiteral("读取客户信息失败: "); }
    bool IsNew(const ClientInfo& r) const override { return r.Id < 0; }
};
