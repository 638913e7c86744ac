#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// Edits where the data file and the backup folder lie; the new paths take effect at the
// next start.
class TDatabaseSettingFrm : public QDialog {
    Q_OBJECT
public:
    explicit TDatabaseSettingFrm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr; // data file
    QLineEdit* Edit2 = nullptr; // backup folder
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    bool PathChanged = false;

    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
