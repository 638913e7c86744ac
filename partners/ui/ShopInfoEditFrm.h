#pragma once
#include "core/ui/kit/RecordDlg.h"
#include "partners/ShopInfo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Adds a shop or modifies one: names, chat account, manager (a system user), address,
// phone, default warehouse, web address and remark.
class TShopInfoEditFrm : public RecordDlg<ShopInfo> {
    Q_OBJECT
public:
    explicit TShopInfoEditFrm(QWidget* parent = nullptr);

    QLabel* Panel1 = nullptr;
    QLineEdit* Edit1 = nullptr;      // 店铺名称
    QLineEdit* Edit2 = nullptr;      // 店铺简称
    QLineEdit* Edit3 = nullptr;      // 主旺旺
    QComboBox* ComboBox1 = nullptr;  // 负责人
    QLineEdit* Edit4 = nullptr;      // 地址
    QLineEdit* Edit5 = nullptr;      // 店铺电话
    QComboBox* ComboBox2 = nullptr;  // 默认仓库
    QLineEdit* Edit6 = nullptr;      // 店铺网址
    QPlainTextEdit* Memo1 = nullptr; // 备注
    QPushButton* Button1 = nullptr;  // 确认增加 / 确认修改

    // Shows the dialog modally: id < 0 adds a new shop, else modifies that one (read
    // afresh). Returns the modal result.
    int ShowForGrid(int id);
    // The loading alone (tests); false when the shop could not be read.
    bool PrepareShopInfo(int id);
    void Button1Click() { SaveClick(); }

protected:
    void LoadFields(const ShopInfo& record) override;
    ShopInfo ReadFields(const ShopInfo& held) const override;
    void Checks(CheckList& checks, const ShopInfo& r) override;
    void WriteRecord(ShopInfo& r) override;
    QString FailureText() const override { return QStringLiteral("保存店铺信息失败: "); }
    QString SuccessText() const override { return {}; }
    QString LoadFailText() const override { return QStringLiteral("读取店铺信息失败: "); }
    bool IsNew(const ShopInfo& r) const override { return r.Id < 0; }
};
