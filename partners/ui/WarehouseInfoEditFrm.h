#pragma once
#include "partners/ui/PartnerDlg.h"
#include "partners/WarehouseInfo.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Adds a warehouse or modifies one: name, address, the person in charge (a system user),
// priority 1..100, phone and remark.
class TWarehouseInfoEditFrm : public PartnerDlg<WarehouseInfo> {
    Q_OBJECT
public:
    explicit TWarehouseInfoEditFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;      // 仓库名称
    QLineEdit* Edit2 = nullptr;      // 仓库地址
    QComboBox* ComboBox1 = nullptr;  // 负责人
    QLineEdit* Edit3 = nullptr;      // 优先级
    QLineEdit* Edit4 = nullptr;      // 仓库电话
    QPlainTextEdit* Memo1 = nullptr; // 备注

    // Shows the dialog modally: id < 0 adds, else modifies that record (read afresh).
    int ShowWarehouseInfo(int id) { return ShowById(id); }

protected:
    std::optional<WarehouseInfo> ReadById(int id) override;
    QString GoneText() const override { return QStringLiteral("此仓库已经不存在!"); }
    void LoadFields(const WarehouseInfo& record) override;
    WarehouseInfo ReadFields(const WarehouseInfo& held) const override;
    void Checks(CheckList& checks, const WarehouseInfo& r) override;
    void WriteRecord(WarehouseInfo& r) override;
    QString FailureText() const override { return QStringLiteral("保存仓库信息失败: "); }
    QString LoadFailText() const override { return QStringLiteral("读取仓库信息失败: "); }
};
