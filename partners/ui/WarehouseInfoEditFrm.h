#pragma once
#include "core/ui/kit/RecordDlg.h"
#include "partners/WarehouseInfo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Adds a warehouse or modifies one: name, address, the person in charge (a system user),
// priority 1..100, phone and remark.
class TWarehouseInfoEditFrm : public RecordDlg<WarehouseInfo> {
    Q_OBJECT
public:
    explicit TWarehouseInfoEditFrm(QWidget* parent = nullptr);

    QLabel* Panel1 = nullptr;
    QLineEdit* Edit1 = nullptr;      // 仓库名称
    QLineEdit* Edit2 = nullptr;      // 仓库地址
    QComboBox* ComboBox1 = nullptr;  // 负责人
    QLineEdit* Edit3 = nullptr;      // 优先级
    QLineEdit* Edit4 = nullptr;      // 仓库电话
    QPlainTextEdit* Memo1 = nullptr; // 备注
    QPushButton* Button1 = nullptr;  // 确认增加 / 确认修改

    // Shows the dialog modally: id < 0 adds a new warehouse, else modifies that one (read
    // afresh). Returns the modal result.
    int ShowWarehouseInfo(int id);
    // The loading alone (tests); false when the warehouse could not be read.
    bool PrepareWarehouseInfo(int id);
    void Button1Click() { SaveClick(); }

protected:
    void LoadFields(const WarehouseInfo& record) override;
    WarehouseInfo ReadFields(const WarehouseInfo& held) const override;
    void Checks(CheckList& checks, const WarehouseInfo& r) override;
    void WriteRecord(WarehouseInfo& r) override;
    QString FailureText() const override { return QStringLiteral("保存仓库信息失败: "); }
    QString SuccessText() const override { return {}; }
    QString LoadFailText() const override { return QStringLiteral("读取仓库信息失败: "); }
    bool IsNew(const WarehouseInfo& r) const override { return r.Id < 0; }
};
