#pragma once
#include "core/ui/kit/RecordDlg.h"
#include "partners/SupplierInfo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Adds a supplier or modifies one.
class TSupplierInfoEditFrm : public RecordDlg<SupplierInfo> {
    Q_OBJECT
public:
    explicit TSupplierInfoEditFrm(QWidget* parent = nullptr);

    QLabel* Panel1 = nullptr;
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
    QPushButton* Button1 = nullptr;  // 确认增加 / 确认修改

    // Shows the dialog modally: id < 0 adds a supplier, else modifies that one (read
    // afresh). Returns the modal result.
    int ShowSupplierInfo(int id);
    bool PrepareSupplierInfo(int id);
    void Button1Click() { SaveClick(); }

protected:
    void LoadFields(const SupplierInfo& record) override;
    SupplierInfo ReadFields(const SupplierInfo& held) const override;
    void Checks(CheckList& checks, const SupplierInfo& r) override;
    void WriteRecord(SupplierInfo& r) override;
    QString FailureText() const override { return QStringLiteral("保存供应商信息失败: "); }
    QString SuccessText() const override { return {}; }
    QString LoadFailText() const override { return QStringLiteral("读取供应商信息失败: "); }
    bool IsNew(const SupplierInfo& r) const override { return r.Id < 0; }
};
