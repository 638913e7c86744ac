/*
 * Manages picture folders that mirror the product tree under a root folder. The settings (root,
 * built flag, root type) are loaded at each showing, edited in Settings, and written only when
 * they differ from m_stored, the last stored copy. Selecting a tree node lists the pictures of its
 * folder and previews the current one; the add, delete and rename buttons act on the listed folder
 * and relist it with a nearby row selected. The prompts to set the root or build the folders come
 * from a single-shot timer after showing or from later node changes, while a flag set during
 * FormShow keeps node selection quiet. Opening a folder goes through a replaceable opener, or else
 * the desktop service.
 */
#include "products/ui/PdtDirFrm.h"

#include "core/SysDao.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/QryFrm.h"
#include "products/ProductTree.h"
#include "products/ui/PdtImage.h"
#include "products/ui/PdtRootDirEditFrm.h"
#include "products/ui/PdtTreeFrm.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHideEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A function-local static, so the opener set through SetFolderOpener is shared by every window of
// this class; an empty one means the desktop service is used.
TPdtDirFrm::FolderOpener& Opener()
{
    static TPdtDirFrm::FolderOpener opener;
    return opener;
}

const QString kNoNodeFolder = QStringLiteral("当前商品节点图片目录不存在！");
const QString kUnreadable = QStringLiteral("无法读取此图片文件!");

// "." + the file's last suffix (empty when it has none).
QString ExtensionOf(const QString& file)
{
    // Only the last suffix counts: "a.tar.GIF" gives ".GIF", and "readme" gives an empty string.
    const QString suffix = QFileInfo(file).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

bool Taken(const QString& path)
{
    // exists() follows symbolic links, so a link to a missing target counts as taken only through
    // isSymLink; copy and rename then leave that name alone.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QLabel* Heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

bool SameSettings(const PdtDirInfo& a, const PdtDirInfo& b)
{
    // Only these three fields decide whether a save is needed.
    return a.PdtRootDir == b.PdtRootDir && a.PdtCreateFlg == b.PdtCreateFlg && a.PdtRootDirType == b.PdtRootDirType;
}

} // namespace

TPdtDirFrm::TPdtDirFrm(QWidget* parent) : FrmBase(QStringLiteral("PdtDirFrm"), QStringLiteral("商品图片管理"), parent)
{
    AddHeader(QStringLiteral("Panel4"));
    AddToolPicture(QStringLiteral("Image3"), QStringLiteral("setting"), QStringLiteral("设定商品图片根目录"),
                   [this] { RootSettingClick(); });
    AddToolPicture(QStringLiteral("Image2"), QStringLiteral("query"), QStringLiteral("查看图片"),
                   [this] { ViewClick(); });
    AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { close(); });

    auto* hint = new QLabel(QStringLiteral("提示1： 商品图片管理功能为根据商品树结构建立商品图片目录，并根据商品规格信息规范定义图片文件名。\n"
                                           "提示2：双击文件列表或图片预览可直接进入商品图片浏览窗。"),
                            this);
    hint->setObjectName(QStringLiteral("HintPanel"));
    hint->setWordWrap(true);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("Panel1"));
    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(Heading(QStringLiteral("商品图片文件列表"), content));
    FileListBox1 = new QListWidget(content);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setFixedSize(200, 320);
    FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    listColumn->addWidget(FileListBox1);
    listColumn->addStretch();
    columns->addLayout(listColumn);

    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(Heading(QStringLiteral("图片预览"), content));
    Panel6 = new QWidget(content);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFixedSize(300, 320);
    Panel6->setAutoFillBackground(true);
    Image1 = new QLabel(Panel6);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setWordWrap(true);
    // A zero-size label shows nothing until ShowPreview sizes it to the picture or the message.
    Image1->setGeometry(0, 0, 0, 0);
    previewColumn->addWidget(Panel6);
    previewColumn->addStretch();
    columns->addLayout(previewColumn);

    // The column is placed first, so each button sits in the content panel when its
    // picture is drawn over it.
    auto* ops = new QVBoxLayout;
    ops->setSpacing(4);
    columns->addLayout(ops);
    ops->addWidget(Heading(QStringLiteral("基本操作"), content));
    const int bw = 200, bh = 28;
    auto button = [&](const QString& name, const QString& caption, std::function<void()> handler) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch();
        ops->addLayout(row);
        return AddButton(row, name, caption, std::move(handler), bw, bh);
    };
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("按商品树结构生成图片目录"), [this] { Button1Click(); });
    Button7 = button(QStringLiteral("Button7"), QStringLiteral("重新设定商品目录根目录"), [this] { Button7Click(); });
    Button6 = button(QStringLiteral("Button6"), QStringLiteral("打开当前节点目录"), [this] { Button6Click(); });
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("向此目录添加商品图片"), [this] { Button2Click(); });
    Button3 = button(QStringLiteral("Button3"), QStringLiteral("删除选定文件"), [this] { Button3Click(); });
    ops->addSpacing(6);
    ops->addWidget(new QLabel(QStringLiteral("自定义名称："), content));
    Edit2 = new QLineEdit(QStringLiteral("自定义商品名称"), content);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setFixedWidth(bw);
    ops->addWidget(Edit2);
    Button5 = button(QStringLiteral("Button5"), QStringLiteral("自定义命名图片文件"), [this] { Button5Click(); });
    ops->addSpacing(6);
    ops->addWidget(new QLabel(QStringLiteral("命名序号："), content));
    Edit1 = new QLineEdit(QStringLiteral("1"), content);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(bw);
    ops->addWidget(Edit1);
    ops->addWidget(new QLabel(QStringLiteral("命名序号为一个商品有多张图片\n的序号(单张默认为1)"), content));
    Button4 = button(QStringLiteral("Button4"), QStringLiteral("按当前规格重命名图片文件"), [this] { Button4Click(); });
    ops->addStretch();
    // Enter in the name fields must not start a build: no default button here.
    SetDefaultButton(nullptr);
    // The width adds the list, the preview, the button column, the gaps between them and a margin;
    // the hint is given the same width.
    content->setFixedWidth(200 + 300 + bw + 2 * columns->spacing() + 12);
    hint->setFixedWidth(content->width());

    PdtTreeFrm = new TPdtTreeFrm(this);
    PdtTreeFrm->setFixedWidth(250);
    PdtTreeFrm->Init(true);
    QryFrm = new TQryFrm(this);
    ArrangeEntry(PdtTreeFrm, QryFrm, hint, content, {});
    connect(PdtTreeFrm, &TPdtTreeFrm::NodeSelected, this, Guarded(this, [this] { PdtTreeChange(); }));
    // Row changes preview the picture. ListFolder and ClearList block these signals while they
    // refill, then preview once themselves.
    connect(FileListBox1, &QListWidget::currentRowChanged, this, Guarded(this, [this] { FileListBox1Click(); }));
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this, Guarded(this, [this] { FileListBox1DblClick(); }));
    // Double clicks on the preview area reach eventFilter, since neither widget has a double-click
    // signal of its own.
    Panel6->installEventFilter(this);
    Image1->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Single-shot at 500 ms: FormShow starts it, Timer1Timer runs the root and build prompts once
    // the window is up, and hideEvent stops it so a hidden window does not prompt.
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, Guarded(this, [this] { Timer1Timer(); }));
}

TPdtDirFrm::~TPdtDirFrm() = default;

void TPdtDirFrm::SetFolderOpener(FolderOpener opener) { Opener() = std::move(opener); }

QStringList TPdtDirFrm::PictureFiles(const QString& folder)
{
    // An empty path would mean the current directory to QDir, so it yields no files. Hidden files
    // are included, and names are sorted ignoring case.
    if (folder.isEmpty())
        return {};
    // Name filters of QDir compare without case unless told otherwise.
    return QDir(folder).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.gif"),
                                   QStringLiteral("*.bmp")},
                                  QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

bool TPdtDirFrm::IsValidFreeName(const QString& name)
{
    if (name.trimmed().isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Slashes, ASCII and C1 control codes, and line or paragraph separators are refused, so
        // "a.jpg" passes while "a/b" and "." do not.
        if (u == '/' || u == '\\' || u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) ||
            c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

bool TPdtDirFrm::RootSet() const
{
    // An empty root or "0" both mean that no root has been set.
    return !Settings.PdtRootDir.isEmpty() && Settings.PdtRootDir != QStringLiteral("0");
}

QString TPdtDirFrm::NodeFolder() const
{
    // Empty when there is no root, no tree or no selection; callers treat empty as "no folder".
    if (!RootSet() || !PdtTreeFrm->Tree || !PdtTreeFrm->SelectedTreeNode())
        return {};
    // The root may end with a separator (the program's folder does); cleanPath leaves one.
    return QDir::cleanPath(Settings.PdtRootDir + QLatin1Char('/') + PdtTreeFrm->Tree->GetSelectedPath());
}

QString TPdtDirFrm::SelectedFile() const
{
    const QListWidgetItem* item = FileListBox1->currentItem();
    // The path is built from m_listedFolder, the folder whose names fill the list, not from the
    // node now selected, so it matches the listed name.
    if (!item || m_listedFolder.isEmpty())
        return {};
    return m_listedFolder + QLatin1Char('/') + item->text();
}

void TPdtDirFrm::FormShow()
{
    // While m_showing is set, PdtTreeChange returns at once, so refreshing the tree here does not
    // prompt; the Reset guard clears the flag on every exit, including an exception.
    m_showing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_showing};
    Timer1->stop();
    // Both copies start equal, so SaveSettings writes nothing unless something below changes
    // Settings.
    m_stored = SysDao().GetPdtDirSetting();
    Settings = m_stored;
    // A root that is set but is no longer a folder is cleared, marked not built and stored at
    // once.
    if (RootSet() && !QFileInfo(Settings.PdtRootDir).isDir()) {
        Msg().Information(this, QStringLiteral("您设定商品图片根目录检测失败,请检查是否已被移除,并重新进行设定!"));
        Settings.PdtRootDir.clear();
        Settings.PdtCreateFlg = -1;
        SaveSettings();
    }
    PdtTreeFrm->Refresh();
    QryFrm->FillCombos();
    ClearList();
    // The naming fields keep what was typed at the showing before; a rename takes them
    // only when its button is pressed.
    // The list starts on the chosen node's folder when the folders are built; the offers
    // come from the timer, never from the opening itself.
    if (!(RootSet() && Settings.PdtCreateFlg == 1 && ShowNodeFolder()))
        QryFrm->SetProduct(nullptr, false);
    // Started last, after the tree and the list are set up, so the prompts see the state that the
    // showing left.
    Timer1->start();
}

void TPdtDirFrm::Timer1Timer()
{
    Timer1->stop();
    CheckPictureFolders();
}

bool TPdtDirFrm::SaveSettings()
{
    // Nothing is written when the settings match the stored copy, and success is reported.
    if (SameSettings(Settings, m_stored))
        return true;
    // m_stored is updated only after the write returns, so a failed write leaves the difference
    // for the next SaveSettings to try again, and false is returned.
    const bool ok = Guard(
        [this] {
            SysDao().SavePdtDirSetting(Settings.PdtRootDir, Settings.PdtCreateFlg, Settings.PdtRootDirType);
            m_stored = Settings;
        },
        QStringLiteral("保存商品图片目录设定失败: "));
    return ok;
}

bool TPdtDirFrm::EditRoot()
{
    PdtDirInfo chosen = Settings;
    auto* dialog = Sub<TPdtRootDirEditFrm>(QStringLiteral("TPdtRootDirEditFrm"));
    // A cancelled dialog leaves Settings untouched.
    if (!dialog->EditRootDir(chosen))
        return false;
    // The type is taken even when the path is unchanged; only a new path counts as a change.
    const bool changed = chosen.PdtRootDir != Settings.PdtRootDir;
    Settings.PdtRootDir = chosen.PdtRootDir;
    Settings.PdtRootDirType = chosen.PdtRootDirType;
    if (changed) {
        // The folders of the old root stay where they are; the new root is not built yet.
        Settings.PdtCreateFlg = -1;
        // The listed files belong to the old root, so the list is emptied.
        ClearList();
    }
    return changed;
}

void TPdtDirFrm::AskRootDir()
{
    if (RootSet())
        return;
    if (Msg().YesNo(this, QStringLiteral("您还未为您的商品树设定根目录,是否现在设定?"),
                    QStringLiteral("确认商品树根目录设定")) == MessageService::Yes)
        EditRoot();
    // Saves even when the user declined, which writes only if Settings changed.
    SaveSettings();
}

void TPdtDirFrm::CheckPictureFolders()
{
    AskRootDir();
    // Asks only when there is a root and the tree is not built. Button1Click saves by itself, so
    // the save after it then writes nothing.
    if (RootSet() && Settings.PdtCreateFlg != 1 &&
        Msg().YesNo(this, QStringLiteral("您已设定了商品树图片根目录,但还未重建整个商品树目录结构,是否现在进行重建?"),
                    QStringLiteral("确认商品树目录结构重建")) == MessageService::Yes)
        Button1Click();
    SaveSettings();
}

bool TPdtDirFrm::BuildFolders()
{
    // Without a tree, the root itself is reported as the one folder that failed.
    const QStringList failed = PdtTreeFrm->Tree ? PdtTreeFrm->Tree->CreateFolderTree(Settings.PdtRootDir)
                                                : QStringList{Settings.PdtRootDir};
    // The flag is 1 only when every folder was made, so any failure keeps the build prompt coming
    // back.
    Settings.PdtCreateFlg = failed.isEmpty() ? 1 : -1;
    if (!failed.isEmpty())
        ReportFailures(QStringLiteral("以下图片目录未能建立,请检查根目录是否可写:"), failed);
    return failed.isEmpty();
}

void TPdtDirFrm::Button1Click()
{
    AskRootDir();
    if (!RootSet())
        return;
    // The flag is saved whether or not the build succeeded, so a failure is stored as not built.
    const bool built = BuildFolders();
    const bool saved = SaveSettings();
    if (built && saved)
        Msg().Information(this, QStringLiteral("建立商品树图片目录成功!"));
    // The node folder is listed only when nothing is listed yet, so a folder already shown stays
    // as it is.
    if (built && m_listedFolder.isEmpty())
        ShowNodeFolder();
}

void TPdtDirFrm::PdtTreeChange()
{
    if (m_showing)
        return;
    // Until the tree's folders are built, selecting a node leads to the root and build prompts
    // instead of a listing.
    if (!RootSet() || Settings.PdtCreateFlg != 1) {
        CheckPictureFolders();
        return;
    }
    if (!ShowNodeFolder())
        OfferNodeFolder();
}

bool TPdtDirFrm::ShowNodeFolder()
{
    const QString folder = NodeFolder();
    // A missing folder returns false and leaves the current list unchanged.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QryFrm->SetProduct(PdtTreeFrm->GetSelectedPdt(), false);
    ListFolder(folder);
    return true;
}

void TPdtDirFrm::OfferNodeFolder()
{
    if (Msg().YesNo(this, QStringLiteral("此商品或类别节点图片目录不存在,是否生成这个目录?"),
                    QStringLiteral("确认生成")) != MessageService::Yes)
        return;
    const PdtTreeNode* node = PdtTreeFrm->SelectedTreeNode();
    if (!node || !PdtTreeFrm->Tree)
        return;
    bool made = false;
    // A node with a parent gets its folders made under the parent's folder; the parentless root
    // builds the whole tree and stores the flag.
    if (node->Parent()) {
        const QString base = QDir::cleanPath(Settings.PdtRootDir + QLatin1Char('/') +
                                             ProductTree::GetNodePath(node->Parent()));
        const QStringList failed = PdtTreeFrm->Tree->CreateNodeFolders(node, base);
        if (!failed.isEmpty())
            ReportFailures(QStringLiteral("以下图片目录未能建立,请检查根目录是否可写:"), failed);
        made = failed.isEmpty();
    } else {
        made = BuildFolders();
        SaveSettings();
    }
    if (made) {
        Msg().Information(this, QStringLiteral("生成完毕!"));
        ShowNodeFolder();
    }
}

void TPdtDirFrm::ClearList()
{
    m_listedFolder.clear();
    // Signals are blocked so that clearing does not preview a row that is going away; ShowPreview
    // then finds no file and shrinks the label.
    const QSignalBlocker block(FileListBox1);
    FileListBox1->clear();
    ShowPreview();
}

void TPdtDirFrm::ListFolder(const QString& folder, const QString& select)
{
    m_listedFolder = folder;
    const QStringList files = PictureFiles(folder);
    {
        const QSignalBlocker block(FileListBox1);
        FileListBox1->clear();
        FileListBox1->addItems(files);
        // The given name is selected when present, else the first file; with no files the row is
        // -1 and nothing is selected.
        int row = select.isEmpty() ? -1 : int(files.indexOf(select));
        if (row < 0 && !files.isEmpty())
            row = 0;
        FileListBox1->setCurrentRow(row);
    }
    ShowPreview();
}

void TPdtDirFrm::FileListBox1Click() { ShowPreview(); }

void TPdtDirFrm::ShowPreview()
{
    Image1->clear();
    const QString file = SelectedFile();
    if (file.isEmpty()) {
        Image1->setGeometry(0, 0, 0, 0);
        return;
    }
    QImageReader reader(file);
    QImage img;
    // A file that cannot be decoded shows the message across the whole preview area.
    if (!reader.read(&img) || img.isNull()) {
        Image1->setText(kUnreadable);
        Image1->setGeometry(0, 0, Panel6->width(), Panel6->height());
        return;
    }
    const int pw = Panel6->width(), ph = Panel6->height();
    int w = img.width(), h = img.height();
    // Pictures smaller than the panel on both sides keep their size; others are fitted by the side
    // that limits them. In the 300 by 320 panel, 600 by 400 (ratio 1.5, above 0.94) becomes 300 by
    // 200, and 200 by 800 (ratio 0.25) becomes 80 by 320.
    if (!(w < pw && h < ph)) {
        const double panelRatio = double(pw) / ph, pictureRatio = double(w) / h;
        if (panelRatio > pictureRatio) {
            h = ph;
            w = int(h * pictureRatio);
        } else {
            w = pw;
            h = int(w / pictureRatio);
        }
        // qMax keeps a very thin picture from scaling to a zero width or height.
        img = img.scaled(qMax(w, 1), qMax(h, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    Image1->setPixmap(QPixmap::fromImage(img));
    Image1->setGeometry(0, 0, w, h);
}

void TPdtDirFrm::ReportFailures(const QString& title, const QStringList& items)
{
    if (items.isEmpty())
        return;
    // At most ten paths are shown, then a count: twelve failures show ten paths and "……(共12项)".
    constexpr int kShown = 10;
    QStringList lines = items.mid(0, kShown);
    for (QString& l : lines)
        l = QDir::toNativeSeparators(l);
    if (items.size() > kShown)
        lines << QStringLiteral("……(共%1项)").arg(items.size());
    Msg().Error(this, title + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
}

void TPdtDirFrm::Button2Click()
{
    const QString folder = NodeFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        Msg().Information(this, kNoNodeFolder);
        return;
    }
    const QString all = QStringLiteral("所有支持的图片格式 (*.jpg *.bmp *.gif *.png)");
    const QStringList chosen = FileDialogs::OpenFiles(
        this, QStringLiteral("添加商品图片"),
        QStringLiteral("JPG图片 (*.jpg);;BMP图片 (*.bmp);;GIF图片 (*.gif);;PNG图片 (*.png);;") + all, all);
    if (chosen.isEmpty())
        return;
    QryFrm->SetProduct(PdtTreeFrm->GetSelectedPdt(), false);
    m_listedFolder = folder;
    QStringList failed;
    QString last;
    for (const QString& source : chosen) {
        const QString name = QFileInfo(source).fileName();
        const QString target = folder + QLatin1Char('/') + name;
        if (Taken(target))
            continue; // a picture of that name is there already: left as it is
        if (QFile::copy(source, target))
            last = name;
        else
            failed << source;
    }
    ListFolder(folder, last);
    ReportFailures(QStringLiteral("以下图片未能复制到此目录:"), failed);
}

void TPdtDirFrm::Button3Click()
{
    const QString file = SelectedFile();
    if (file.isEmpty())
        return;
    // The row is kept so the selection stays near the removed file. Deleting row 4 of five files
    // selects the new last file, row 3. Past the end value() gives an empty name, and ListFolder
    // then falls back to the first file.
    const int row = FileListBox1->currentRow();
    const bool removed = QFile::remove(file);
    // The folder is relisted whether or not the removal worked, so the list matches the disk
    // before any error is shown.
    const QStringList files = PictureFiles(m_listedFolder);
    ListFolder(m_listedFolder, files.value(qMin(row, int(files.size()) - 1)));
    if (!removed)
        Msg().Error(this, QStringLiteral("删除文件失败: ") + QDir::toNativeSeparators(file));
}

void TPdtDirFrm::RenameSelected(const QString& newName)
{
    const QString from = SelectedFile();
    const QString oldName = QFileInfo(from).fileName();
    // Renaming to the current name does nothing and shows no message.
    if (from.isEmpty() || newName == oldName)
        return;
    const QString to = m_listedFolder + QLatin1Char('/') + newName;
    QString error;
    if (!IsValidFreeName(newName))
        error = QStringLiteral("文件名无效: ") + newName;
    else if (Taken(to))
        error = QStringLiteral("文件") + newName + QStringLiteral("已经存在,没有重命名!");
    else if (!QFile::rename(from, to)) // never replaces an existing file
        error = QStringLiteral("重命名文件失败: ") + oldName;
    // The list is reread either way; the new name is selected after success and the old one after
    // a failure.
    ListFolder(m_listedFolder, error.isEmpty() ? newName : oldName);
    if (!error.isEmpty())
        Msg().Error(this, error);
}

void TPdtDirFrm::Button4Click()
{
    const QString file = SelectedFile();
    if (file.isEmpty())
        return;
    const QString style = QryFrm->GetStyleStringNameAll();
    // A style text that is empty or "0" means no style, and the query panel must hold a product.
    if (style.isEmpty() || style == QStringLiteral("0") || !QryFrm->Node()) {
        Msg().Information(this, QStringLiteral("当前商品没有规格,不能按规格重命名!"));
        return;
    }
    const PdtDefineInfo& node = *QryFrm->Node();
    const bool noFullName = node.Pdt_FullName.isEmpty() || node.Pdt_FullName == QStringLiteral("0");
    // The full name is used unless it is empty or "0". The style text and the Edit1 number in
    // brackets follow, then the name is made file-safe and the picture keeps its own extension.
    const QString base = (noFullName ? node.Pdt_Name : node.Pdt_FullName) + style + QLatin1Char('[') + Edit1->text() +
        QLatin1Char(']');
    RenameSelected(ProductTree::SafeFileName(base) + ExtensionOf(file));
}

void TPdtDirFrm::Button5Click()
{
    const QString file = SelectedFile();
    if (file.isEmpty())
        return;
    const QString name = Edit2->text();
    // The typed name is checked before the extension is added, so "." alone is refused here rather
    // than becoming "..jpg".
    if (!IsValidFreeName(name)) {
        Msg().Information(this, QStringLiteral("自定义名称不能为空,不能是.或..,也不能包含/、\\或控制字符!"));
        Edit2->setFocus();
        return;
    }
    RenameSelected(name + ExtensionOf(file));
}

void TPdtDirFrm::Button6Click()
{
    const QString folder = NodeFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        Msg().Information(this, kNoNodeFolder);
        return;
    }
    // The root and build prompts run before the folder opens.
    CheckPictureFolders();
    const QUrl url = QUrl::fromLocalFile(folder);
    // A set opener replaces the desktop service, and its result decides the error message just as
    // openUrl's result does.
    const bool opened = Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        Msg().Error(this, QStringLiteral("无法打开目录: ") + QDir::toNativeSeparators(folder));
}

void TPdtDirFrm::Button7Click()
{
    const bool changed = EditRoot();
    // Saved even when unchanged, which then writes nothing.
    const bool saved = SaveSettings();
    if (changed && saved)
        Msg().Information(this, QStringLiteral("重新设定商品树根目录完成!"));
}

void TPdtDirFrm::RootSettingClick()
{
    // A first root is asked for without a confirmation; replacing one needs a yes.
    if (!RootSet())
        EditRoot();
    else if (Msg().YesNo(this, QStringLiteral("您已经设定过商品图片根目录,是否要重新设置?"),
                         QStringLiteral("确认重新设置")) == MessageService::Yes)
        EditRoot();
    if (RootSet() && Settings.PdtCreateFlg != 1 &&
        Msg().YesNo(this,
                    QStringLiteral("您已设定了新的商品树图片根目录,还未重建整个商品树目录结构,是否现在进行重建?"),
                    QStringLiteral("确认商品树目录结构重建")) == MessageService::Yes)
        Button1Click();
    SaveSettings();
}

void TPdtDirFrm::ViewSelected()
{
    if (SelectedFile().isEmpty())
        return;
    // The viewer gets the list widget and the folder; the preview is redrawn afterwards from
    // whatever row is current then.
    Sub<TPdtImage>(QStringLiteral("TPdtImage"))->ShowFileList(FileListBox1, m_listedFolder);
    ShowPreview();
}

void TPdtDirFrm::ViewClick()
{
    if (SelectedFile().isEmpty())
        Msg().Information(this, QStringLiteral("当前无可查看对象!"));
    else
        ViewSelected();
}

void TPdtDirFrm::FileListBox1DblClick() { ViewSelected(); }

void TPdtDirFrm::Image1DblClick() { ViewSelected(); }

void TPdtDirFrm::hideEvent(QHideEvent* event)
{
    // Stopping here keeps a pending timeout from prompting over a hidden window.
    Timer1->stop();
    FrmBase::hideEvent(event);
}

bool TPdtDirFrm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Panel6 || watched == Image1) && event->type() == QEvent::MouseButtonDblClick) {
        Guard([this] { Image1DblClick(); });
        // The double click is consumed, so the panel and the label do nothing else with it.
        return true;
    }
    return FrmBase::eventFilter(watched, event);
}
