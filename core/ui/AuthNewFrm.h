#pragma once
#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class TMyButton1;

// Asks for the name of a new rights group.
class TAuthNewFrm : public QDialog {
    Q_OBJECT
public:
    explicit TAuthNewFrm(QWidget* parent = nullptr);
    ~TAuthNewFrm() override;

    QLineEdit* Edit1 = nullptr;     // 自定义权限组名称
    QPushButton* Button1 = nullptr; // 确定
    // True only when the window was left with "确定" and a name.
    bool Confirmed = false;

    // Clears the confirmed flag and shows the window modally; returns Confirmed. The name
    // edit keeps its text between showings.
    bool Execute();
    void Button1Click();

private:
    std::unique_ptr<TMyButton1> m_button1;
};
