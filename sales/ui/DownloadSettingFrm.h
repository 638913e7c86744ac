#pragma once
#include "core/ui/kit/RecordDlg.h"

#include <QString>

class QLineEdit;
class QPushButton;

// The two marketplace addresses kept in the settings: the page listing the shop's item
// categories and the sold-items page where orders are downloaded.
struct DownloadUrls {
    QString PdtUrl;   // PdtDownloadUrl
    QString OrderUrl; // OrderDownloadUrl
};

class TDownloadSettingFrm : public RecordDlg<DownloadUrls> {
    Q_OBJECT
public:
    explicit TDownloadSettingFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr; // 宝贝分类信息下载网址
    QLineEdit* Edit2 = nullptr; // 订单下载网址
    QPushButton* Button1 = nullptr; // 确定

    // Reads both addresses each time the window is shown.
    void FormShow() override;
    // "确定": stores both addresses (together) and closes.
    void Button1Click() { SaveClick(); }

protected:
    void LoadFields(const DownloadUrls& urls) override;
    DownloadUrls ReadFields(const DownloadUrls& held) const override;
    void Checks(CheckList& checks, const DownloadUrls& urls) override;
    void WriteRecord(DownloadUrls& urls) override;
    QString FailureText() const override { return QStringLiteral("保存下载网址失败: "); }
    QString LoadFailText() const override { return QStringLiteral("读取下载网址失败: "); }
    QString SuccessText() const override { return {}; }
};
