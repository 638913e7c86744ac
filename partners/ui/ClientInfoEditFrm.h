#pragma once
#include "partners/ui/PartnerDlg.h"
#include "partners/ClientInfo.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Adds a client or modifies one.
class TClientInfoEditFrm : public PartnerDlg<ClientInfo> {
    Q_OBJECT
public:
    explicit TClientInfoEditFrm(QWidget* parent = nullptr);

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

    // Shows the dialog modally: id < 0 adds, else modifies that record (read afresh).
    int ShowEdit(int id) { return ShowById(id); }

protected:
    std::optional<ClientInfo> ReadById(int id) override;
    QString GoneText() const override { return QStringLiteral("此客户已经不存在!"); }
    void LoadFields(const ClientInfo& record) override;
    ClientInfo ReadFields(const ClientInfo& held) const override;
    void Checks(CheckList& checks, const ClientInfo& r) override;
    void WriteRecord(ClientInfo& r) override;
    QString FailureText() const override { return QStringLiteral("保存客户信息失败: "); }
    QString LoadFailText() const override { return QStringLiteral("读取客户信息失败: "); }
};
