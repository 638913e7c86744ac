#pragma once
#include "partners/ui/PartnerDlg.h"
#include "partners/ShopInfo.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Adds a shop or modifies one: names, chat account, manager (a system user), address,
// phone, default warehouse, web address and remark.
class TShopInfoEditFrm : public PartnerDlg<ShopInfo> {
    Q_OBJECT
public:
    explicit TShopInfoEditFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;      // 店铺名称
    QLineEdit* Edit2 = nullptr;      // 店铺简称
    QLineEdit* Edit3 = nullptr;      // 主旺旺
    QComboBox* ComboBox1 = nullptr;  // 负责人
    QLineEdit* Edit4 = nullptr;      // 地址
    QLineEdit* Edit5 = nullptr;      // 店铺电话
    QComboBox* ComboBox2 = nullptr;  // 默认仓库
    QLineEdit* Edit6 = nullptr;      // 店铺网址
    QPlainTextEdit* Memo1 = nullptr; // 备注

    // Shows the dialog modally: id < 0 adds, else modifies that record (read afresh).
    int ShowForGrid(int id) { return ShowById(id); }

protected:
    std::optional<ShopInfo> ReadById(int id) override;
    QString GoneText() const override { return QStringLiteral("此店铺已经不存在!"); }
    void LoadFields(const ShopInfo& record) override;
    ShopInfo ReadFields(const ShopInfo& held) const override;
    void Checks(CheckList& checks, const ShopInfo& r) override;
    void WriteRecord(ShopInfo& r) override;
    QString FailureText() const override { return QStringLiteral("保存店铺信息失败: "); }
    QString LoadFailText() const override { return QStringLiteral("读取店铺信息失败: "); }
};
