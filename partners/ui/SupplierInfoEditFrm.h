#pragma once
#include "partners/ui/PartnerDlg.h"
#include "partners/SupplierInfo.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Adds a supplier or modifies one.
class TSupplierInfoEditFrm : public PartnerDlg<SupplierInfo> {
    Q_OBJECT
public:
    explicit TSupplierInfoEditFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;      // 供应商名称
    QLineEdit* Edit2 = nullptr;      // 地址
    QComboBox* ComboBox1 = nullptr;  // 来源
    QComboBox* ComboBox2 = nullptr;  // 等级
    QLineEdit* Edit3 = nullptr;      // 固定电话
    QLineEdit* Edit4 = nullptr;      // 手机
    QLineEdit* Edit5 = nullptr;      // 电子邮箱
    QLineEdit* Edit6 = nullptr;      // QQ号
    QLineEdit* Edit7 = nullptr;      // 旺旺号
    QPlainTextEdit* Memo1 = nullptr; // 备注

    // Shows the dialog modally: id < 0 adds, else modifies that record (read afresh).
    int ShowSupplierInfo(int id) { return ShowById(id); }

protected:
    std::optional<SupplierInfo> ReadById(int id) override;
    QString GoneText() const override { return QStringLiteral("此供应商已经不存在!"); }
    void LoadFields(const SupplierInfo& record) override;
    SupplierInfo ReadFields(const SupplierInfo& held) const override;
    void Checks(CheckList& checks, const SupplierInfo& r) override;
    void WriteRecord(SupplierInfo& r) override;
    QString FailureText() const override { return QStringLiteral("保存供应商信息失败: "); }
    QString LoadFailText() const override { return QStringLiteral("读取供应商信息失败: "); }
};
