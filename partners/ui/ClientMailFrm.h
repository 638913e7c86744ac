#pragma once
#include "core/SysRecords.h"
#include "core/ui/kit/FrmBase.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// Sends one message, written by the user, to a list of addresses: one message per
// address, with the outgoing-mail account of the mail settings; a status line per
// address as it is tried.
class TClientMailFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TClientMailFrm(QWidget* parent = nullptr);

    QWidget* Panel4 = nullptr;
    QLabel* Image3 = nullptr; // send
    QLabel* Image1 = nullptr; // mail settings
    QLabel* Image4 = nullptr; // close
    QListWidget* ListBox1 = nullptr;    // 发送邮件地址列表
    QLineEdit* Edit1 = nullptr;         // address to add
    QPushButton* Button2 = nullptr;     // 增加邮件地址
    QPushButton* Button3 = nullptr;     // 删除邮件地址
    QLineEdit* Edit2 = nullptr;         // 邮件标题
    QPlainTextEdit* Memo1 = nullptr;    // 邮件正文
    QRadioButton* RadioButton3 = nullptr; // 文本格式
    QRadioButton* RadioButton4 = nullptr; // HTML格式
    QPlainTextEdit* Memo2 = nullptr;    // 发送状态信息

    // Takes a fresh copy of the mail settings (warning when they are incomplete), lists
    // the addresses (empty ones too), resets subject, text, status and format, and shows
    // the window modally. The address field keeps what was typed at the opening before.
    int OpenMailForm(const QStringList& addresses);
    // The same without showing (tests).
    void PrepareMail(const QStringList& addresses);

    void Button2Click(); // add the address of Edit1
    void Button3Click(); // remove the selected address
    void Image3Click();  // send
    void Image1Click();  // the mail settings (right 30)
    void Image4Click() { accept(); }

    static QString IncompleteText()
    {
        return QStringLiteral("您还未完成发送邮箱信息设置,请先设置后再使用本模块功能!");
    }
    // The characters of `text` that code page 936 cannot carry, each once, in order.
    static QString UncarriedCharacters(const QString& text);

private:
    bool SettingsComplete() const;
    // Tells that the settings are incomplete once the shown window is on the screen (looked
    // at every 20 ms, `tries` more times at most).
    void TellIncompleteWhenShown(int tries);

    SendMailInfo m_setting;
    bool m_opening = false;        // PrepareMail called by OpenMailForm
    bool m_tellIncomplete = false; // the warning of incomplete settings, to be told when shown
};
