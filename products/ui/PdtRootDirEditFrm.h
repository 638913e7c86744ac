#pragma once
#include "core/SysRecords.h"
#include "core/ui/kit/FrmBase.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

// The picture root dialog: the program's own folder, or a folder the user picks with
// "浏览". Both fields only show a folder; nothing can be typed into them.
class TPdtRootDirEditFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TPdtRootDirEditFrm(QWidget* parent = nullptr);

    QRadioButton* RadioButton1 = nullptr; // 使用当前程序目录
    QRadioButton* RadioButton2 = nullptr; // 自定义目录
    QLineEdit* Edit1 = nullptr;           // the program's folder
    QLineEdit* Edit2 = nullptr;           // the picked folder
    QPushButton* Button1 = nullptr;       // 浏览
    QPushButton* Button2 = nullptr;       // 确定
    QPushButton* Button3 = nullptr;       // 取消
    QPushButton* Button4 = nullptr;       // 生成

    // Shows the dialog modally on `info`. When the user confirms, the chosen root and its
    // type (0 the program's folder, 1 a picked folder) are written into `info` and true is
    // returned; the built flag is left to the caller. Cancel leaves `info` as it was.
    // The program's-folder field keeps its folder from one showing to the next (a root
    // of that type is put into it); the picked-folder field starts empty at each showing,
    // so a picked root is picked again with "浏览" before "确定" keeps it.
    bool EditRootDir(PdtDirInfo& info);

    // The program's folder with a closing separator.
    static QString ProgramFolder();

    void FormShow() override;
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

private:
    PdtDirInfo* m_info = nullptr;
    bool m_confirmed = false;
};
