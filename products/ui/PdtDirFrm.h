#pragma once
#include "core/SysRecords.h"
#include "core/ui/kit/FrmBase.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QUrl;
class TPdtTreeFrm;
class TQryFrm;

// The product picture manager. Pictures are plain files kept in one folder per node of
// the product tree under a picture root; the database holds only the three picture
// settings (root, built flag, root type). The window chooses the root, builds the folders
// after the tree, lists the pictures of the chosen node's folder with a preview, copies
// pictures in, names them after the product and its style values or a free name, deletes
// them and opens the folder in the desktop's file manager.
//
// Every copy and rename refuses to overwrite; names never leave the listed folder. Any
// failure on disk or in the settings is reported and the list then shows the disk.
class TPdtDirFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TPdtDirFrm(QWidget* parent = nullptr);
    ~TPdtDirFrm() override;

    TPdtTreeFrm* PdtTreeFrm = nullptr;
    TQryFrm* QryFrm = nullptr;
    QListWidget* FileListBox1 = nullptr; // picture files of the listed folder
    QWidget* Panel6 = nullptr;           // preview area
    QLabel* Image1 = nullptr;            // preview
    QPushButton* Button1 = nullptr;      // 按商品树结构生成图片目录
    QPushButton* Button2 = nullptr;      // 向此目录添加商品图片
    QPushButton* Button3 = nullptr;      // 删除选定文件
    QPushButton* Button4 = nullptr;      // 按当前规格重命名图片文件
    QPushButton* Button5 = nullptr;      // 自定义命名图片文件
    QPushButton* Button6 = nullptr;      // 打开当前节点目录
    QPushButton* Button7 = nullptr;      // 重新设定商品目录根目录
    QLineEdit* Edit1 = nullptr;          // 命名序号
    QLineEdit* Edit2 = nullptr;          // 自定义名称
    QTimer* Timer1 = nullptr;            // the offer 500 ms after an opening

    // The window's copy of the picture settings.
    PdtDirInfo Settings;

    // Opens a folder in the desktop's file manager; the default asks the desktop to open
    // the folder's file URL. Tests replace it (an empty function restores the default).
    using FolderOpener = std::function<bool(const QUrl&)>;
    static void SetFolderOpener(FolderOpener opener);

    // The picture files of `folder` (png, jpg, gif, bmp in any case), sorted by name.
    static QStringList PictureFiles(const QString& folder);
    // A free name is refused when it is empty (blanks only) or ".", "..", or holds "/",
    // "\" or a control character.
    static bool IsValidFreeName(const QString& name);

    bool RootSet() const;
    // The folder of the node selected in the tree (empty without a root or a node).
    QString NodeFolder() const;
    // The folder the list shows (empty when none).
    QString ListedFolder() const { return m_listedFolder; }
    // The selected file with its folder (empty when none).
    QString SelectedFile() const;

    void FormShow() override;
    void Timer1Timer();
    void PdtTreeChange();
    void FileListBox1Click();
    void FileListBox1DblClick();
    void Image1DblClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    // Header strip: root setting (Image3), view (Image2); Image4 closes.
    void RootSettingClick();
    void ViewClick();

    void ShowPreview();
    void AskRootDir();
    void CheckPictureFolders();
    void OfferNodeFolder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A window closed before its offer came makes no offer.
    void hideEvent(QHideEvent* event) override;

private:
    // Builds the whole folder tree under the root; true when every folder exists.
    bool BuildFolders();
    // Writes the three settings when they differ from what was last read or written; a
    // failure is reported and false returned.
    bool SaveSettings();
    // Runs the root dialog on the settings; a new root clears the built flag and the list.
    // Returns whether the root changed.
    bool EditRoot();
    // Points the list at `folder` (re-reads it from the disk), selecting `select` when it
    // is there, else the first file; the preview follows.
    void ListFolder(const QString& folder, const QString& select = QString());
    void ClearList();
    // Shows the node's folder when it exists; false when it does not.
    bool ShowNodeFolder();
    // Renames the selected file to `newName` inside the listed folder.
    void RenameSelected(const QString& newName);
    void ReportFailures(const QString& title, const QStringList& items);
    void ViewSelected();

    QString m_listedFolder;
    PdtDirInfo m_stored; // the settings as last read or written
    bool m_showing = false;
};
