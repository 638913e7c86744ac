// The product picture windows: the manager on a real folder tree, the viewer and the
// root dialog, driven by clicks and keys on what they show, with scripted questions and
// dialogs.
#include "core/CommonInfo.h"
#include "core/ModuleSlots.h"
#include "core/SysDao.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/kit/FileDialogs.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/QryFrm.h"
#include "products/ProductLists.h"
#include "products/ui/PdtDirFrm.h"
#include "products/ui/PdtImage.h"
#include "products/ui/PdtRootDirEditFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/PdtTreeModel.h"
#include "products/ui/ProductForms.h"
#include "products/ui/SeenWindow.h"
#include "products/ui/TreeWindowTest.h"
#include "support/ShownState.h"
#include "support/ShownWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

using A = MessageService::Answer;

const QString kTop = QStringLiteral("[000]所有类别");

// The small tree of TreeWindowTest; product 10001 is 男款T恤 with the groups 颜色 (红色,
// 蓝色) and 尺码 (XL, L); 10003 is "帽子/春款" with 颜色; 10004 has no groups.
class PdtDirFrmTest : public TreeWindowTest {
protected:
    void SetUp() override
    {
        TreeWindowTest::SetUp();
        Exec(QStringLiteral("UPDATE ProductDefine SET Pdt_FullName='男款T恤' WHERE PdtCode='10001'"));
        Exec(QStringLiteral("UPDATE ProductDefine SET Pdt_FullName='帽子/春款' WHERE PdtCode='10003'"));
        Exec(QStringLiteral("INSERT INTO StyleDefine (Id, StyleCode, StyleName) VALUES (901, '901', '颜色'), "
                            "(902, '902', '尺码')"));
        Exec(QStringLiteral("INSERT INTO AllStyle (Id, StyleId, ItemName) VALUES (9011, 901, '蓝色'), "
                            "(9012, 901, '红色'), (9021, 902, 'L'), (9022, 902, 'XL')"));
        Exec(QStringLiteral("INSERT INTO PdtStyle (PdtCode, StyleCode, StyleId) VALUES ('10001', '901', 901), "
                            "('10001', '902', 902), ('10003', '901', 901)"));
        LoginInfo login;
        login.UserId = 1;
        login.UserName = QStringLiteral("admin");
        login.Rights.fill(true);
        GetCommonInfo()->SetLoginInfo(login);
        ASSERT_TRUE(sources.isValid());
        ASSERT_TRUE(other.isValid());
    }
    void TearDown() override
    {
        FileDialogs::SetChooser({});
        FileDialogs::SetFilesChooser({});
        TPdtDirFrm::SetFolderOpener({});
        TreeWindowTest::TearDown();
    }

    static void StoreSettings(const QString& root, int flag, int type)
    {
        SysDao().SavePdtDirSetting(root, flag, type);
    }
    static PdtDirInfo Stored() { return SysDao().GetPdtDirSetting(); }

    // A picture file of that size (the format follows the extension).
    static QString Picture(const QString& path, int w = 40, int h = 30, QColor colour = Qt::red)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        EXPECT_TRUE(img.save(path)) << path.toStdString();
        return path;
    }
    QString Source(const QString& name, int w = 40, int h = 30, QColor colour = Qt::red)
    {
        return Picture(sources.filePath(name), w, h, colour);
    }
    static QByteArray Digest(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    static QStringList Items(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Every file below `dir` (relative paths).
    static QStringList FilesBelow(const QString& dir)
    {
        QStringList out;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(dir).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    // The program folder with its closing separator (what "使用当前程序目录" gives).
    QString ProgramRoot() const { return QDir::cleanPath(ProgramDir()) + QLatin1Char('/'); }
    QString TopFolder(const QString& root) const { return QDir::cleanPath(root + QLatin1Char('/') + kTop); }
    QString ShirtFolder(const QString& root) const
    {
        return TopFolder(root) + QStringLiteral("/[20001]服装/[20002]上衣/[10001]T恤");
    }

    // Root dialog steps: take the program folder / pick `folder` with "浏览".
    static ModalScript::Step TakeProgramFolder()
    {
        return [](QDialog* d) {
            auto* r = qobject_cast<TPdtRootDirEditFrm*>(d);
            EXPECT_NE(r, nullptr);
            ShowActive(d);
            EXPECT_TRUE(ClickSeen(r->RadioButton1));
            EXPECT_TRUE(r->RadioButton1->isChecked());
            EXPECT_TRUE(ClickSeen(r->Button2));
            d->hide();
            return d->result();
        };
    }
    static ModalScript::Step PickFolder(const QString& folder)
    {
        return [folder](QDialog* d) {
            auto* r = qobject_cast<TPdtRootDirEditFrm*>(d);
            EXPECT_NE(r, nullptr);
            ShowActive(d);
            FileDialogs::SetChooser([folder](FileDialogs::Kind kind, const QString& caption, const QString&) {
                EXPECT_EQ(kind, FileDialogs::Kind::Folder);
                EXPECT_EQ(caption, QStringLiteral("选择文件夹"));
                return folder;
            });
            EXPECT_TRUE(ClickSeen(r->RadioButton2));
            EXPECT_TRUE(r->RadioButton2->isChecked());
            EXPECT_TRUE(ClickSeen(r->Button1));
            EXPECT_TRUE(ClickSeen(r->Button2));
            d->hide();
            return d->result();
        };
    }

    // Shows the manager (or opens it again) with the timer's offer left out.
    void Open(TPdtDirFrm& frm)
    {
        if (frm.isVisible())
            frm.FormShow();
        else
            frm.show();
        frm.Timer1->stop();
        frm.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &frm; }));
    }
    // Opened on `root`, stored as built, with every node folder made.
    void OpenBuilt(TPdtDirFrm& frm, const QString& root)
    {
        StoreSettings(root, 1, 1);
        Open(frm);
        ASSERT_TRUE(frm.PdtTreeFrm->Tree->CreateFolderTree(root).isEmpty());
    }
    // Clicks the node of `code` in the product tree.
    static void Pick(TPdtDirFrm& frm, const QString& code)
    {
        TPdtTreeFrm* tree = frm.PdtTreeFrm;
        PdtTreeNode* node = Find(*tree->Tree, code);
        ASSERT_NE(node, nullptr) << code.toStdString();
        ClickItem(tree->TreeView, tree->Model()->IndexOf(node));
        ASSERT_NE(tree->GetSelectedPdt(), nullptr);
        ASSERT_EQ(tree->GetSelectedPdt()->PdtCode, code);
    }
    static void ChooseStyle(TPdtDirFrm& frm, int group, const QString& value)
    {
        QComboBox* c = frm.QryFrm->StyleCombo(group);
        ASSERT_NE(c, nullptr);
        const int i = c->findText(value);
        ASSERT_GE(i, 0) << value.toStdString();
        c->setCurrentIndex(i);
    }
    void AddFiles(TPdtDirFrm& frm, const QStringList& files)
    {
        FileDialogs::SetFilesChooser([files](const QString&, const QString&) { return files; });
        EXPECT_TRUE(ClickSeen(frm.Button2));
    }
    static void Select(TPdtDirFrm& frm, const QString& name)
    {
        const QList<QListWidgetItem*> found = frm.FileListBox1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        ClickItem(frm.FileListBox1, frm.FileListBox1->indexFromItem(found.first()));
        ASSERT_EQ(frm.FileListBox1->currentItem(), found.first());
    }
    // A double click on the current file of the list.
    static void DoubleClickCurrentFile(TPdtDirFrm& frm)
    {
        QListWidget* list = frm.FileListBox1;
        ASSERT_NE(list->currentItem(), nullptr);
        DoubleClickItem(list, list->currentIndex());
    }

    QTemporaryDir sources;
    QTemporaryDir other;
};

} // namespace

// A new user: no root yet. Half a second after the opening the window offers the root
// and the build; then two pictures are added to a product, renamed after its styles
// and viewed.
TEST_F(PdtDirFrmTest, NewUserSetsRootBuildsAddsRenamesAndViews)
{
    TPdtDirFrm frm;
    ModalScript dialogs;
    dialogs.Then(TakeProgramFolder());
    msgs.Script({A::Yes, A::Yes});
    frm.show();
    EXPECT_TRUE(frm.Timer1->isActive()) << "the offer waits for the timer";
    // The seven picture buttons stand in the operation column, top to bottom.
    int lastY = -1;
    for (QPushButton* b : {frm.Button1, frm.Button7, frm.Button6, frm.Button2, frm.Button3, frm.Button5, frm.Button4}) {
        ASSERT_NE(frm.PictureOf(b), nullptr);
        QWidget* host = frm.PictureOf(b)->Host();
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->isVisible()) << b->objectName().toStdString();
        EXPECT_EQ(b->parentWidget()->objectName(), QStringLiteral("Panel1")) << b->objectName().toStdString();
        const int y = host->mapTo(&frm, QPoint(0, 0)).y();
        EXPECT_GT(y, lastY) << b->objectName().toStdString();
        lastY = y;
    }
    EXPECT_TRUE(msgs.Entries().isEmpty());
    // The real timer (no time asserted: wait until it has run).
    ASSERT_TRUE(QTest::qWaitFor([&] { return msgs.Entries().size() >= 3; }, 60000));
    EXPECT_EQ(msgs.Texts(),
              (QStringList{QStringLiteral("您还未为您的商品树设定根目录,是否现在设定?"),
                           QStringLiteral("您已设定了商品树图片根目录,但还未重建整个商品树目录结构,是否现在进行重建?"),
                           QStringLiteral("建立商品树图片目录成功!")}));
    EXPECT_FALSE(frm.Timer1->isActive());
    const PdtDirInfo stored = Stored();
    EXPECT_EQ(stored.PdtRootDir, ProgramRoot());
    EXPECT_EQ(stored.PdtCreateFlg, 1);
    EXPECT_EQ(stored.PdtRootDirType, 0);
    // A folder for every node, the top node's first.
    const QString top = TopFolder(ProgramRoot());
    for (const char* path : {"", "/[20001]服装", "/[20001]服装/[20002]上衣", "/[20001]服装/[20002]上衣/[10001]T恤",
                             "/[20001]服装/[20002]上衣/[Ab1]衬衫", "/[20001]服装/[10003]帽子", "/[20003]鞋",
                             "/[20003]鞋/[10004]球鞋"})
        EXPECT_TRUE(QDir(top + QString::fromUtf8(path)).exists()) << path;

    // Two pictures into the T-shirt's folder; the manager has the keyboard again.
    ShowActive(&frm);
    msgs.Clear();
    Pick(frm, QStringLiteral("10001"));
    EXPECT_TRUE(msgs.Entries().isEmpty()) << msgs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(frm.ListedFolder(), ShirtFolder(ProgramRoot()));
    EXPECT_EQ(frm.FileListBox1->count(), 0);
    AddFiles(frm, {Source(QStringLiteral("front.jpg"), 120, 80), Source(QStringLiteral("back.PNG"), 60, 90)});
    EXPECT_EQ(Items(frm.FileListBox1), (QStringList{QStringLiteral("back.PNG"), QStringLiteral("front.jpg")}));
    EXPECT_TRUE(msgs.Entries().isEmpty());

    // Named after the product and its styles, sequence 1 and 2.
    ASSERT_EQ(frm.QryFrm->StyleCount(), 2);
    ChooseStyle(frm, 0, QStringLiteral("红色"));
    ChooseStyle(frm, 1, QStringLiteral("XL"));
    Select(frm, QStringLiteral("front.jpg"));
    TypeInto(frm.Edit1, QStringLiteral("1"));
    EXPECT_TRUE(ClickSeen(frm.Button4));
    Select(frm, QStringLiteral("back.PNG"));
    TypeInto(frm.Edit1, QStringLiteral("2"));
    EXPECT_TRUE(ClickSeen(frm.Button4));
    EXPECT_TRUE(msgs.Entries().isEmpty()) << msgs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(PdtDirFrmTest::FilesBelow(frm.ListedFolder()),
              (QStringList{QStringLiteral("男款T恤-红色-XL[1].jpg"), QStringLiteral("男款T恤-红色-XL[2].PNG")}));
    EXPECT_EQ(frm.FileListBox1->currentItem()->text(), QStringLiteral("男款T恤-红色-XL[2].PNG"));

    // Viewed: from the header strip, then by a double click on the list.
    TPdtImage* viewer = nullptr;
    QStringList seen;
    dialogs.Then([&](QDialog* d) {
        viewer = qobject_cast<TPdtImage*>(d);
        EXPECT_NE(viewer, nullptr);
        seen << viewer->StatusText(0) + QLatin1Char(' ') + viewer->StatusText(1) + QLatin1Char(' ') +
                    viewer->StatusText(2);
        ShowActive(viewer);
        EXPECT_TRUE(ClickSeen(PictureOf(viewer, "Image2"))); // 上一张
        seen << viewer->StatusText(0) + QLatin1Char(' ') + viewer->StatusText(1) + QLatin1Char(' ') +
                    viewer->StatusText(2);
        viewer->hide();
        return 0;
    });
    EXPECT_TRUE(ClickSeen(PictureOf(&frm, "Image2"))); // 查看图片
    EXPECT_EQ(seen, (QStringList{QStringLiteral("2/2 男款T恤-红色-XL[2].PNG 60x90"),
                                 QStringLiteral("1/2 男款T恤-红色-XL[1].jpg 120x80")}));
    EXPECT_EQ(frm.FileListBox1->currentRow(), 0) << "the viewer moves the manager's selection";
    dialogs.Then([&](QDialog*) { return 0; });
    DoubleClickCurrentFile(frm);
    EXPECT_EQ(dialogs.Shown().size(), 3);
    // A real double click on the preview opens the viewer too.
    dialogs.Then([&](QDialog*) { return 0; });
    QTest::mouseDClick(frm.Image1, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dialogs.Shown().size(), 4);
    EXPECT_TRUE(msgs.Entries().isEmpty());

    // Closed before the offer came: no offer from a hidden window.
    frm.FormShow();
    frm.show();
    EXPECT_TRUE(frm.Timer1->isActive());
    EXPECT_TRUE(ClickSeen(PictureOf(&frm, "Image4"))); // 退出
    EXPECT_FALSE(frm.isVisible());
    EXPECT_FALSE(frm.Timer1->isActive());
}

// Without a root nothing is built; a node picked before the build asks again; a node
// added after the build offers its own folder and makes only its subtree's.
TEST_F(PdtDirFrmTest, NodeFoldersAreOfferedAndMadeForTheSubtreeOnly)
{
    TPdtDirFrm frm;
    Open(frm);
    // No root: the build asks for one; No builds nothing and shows nothing more.
    msgs.Script({A::No});
    EXPECT_TRUE(ClickSeen(frm.Button1));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您还未为您的商品树设定根目录,是否现在设定?")});
    EXPECT_FALSE(QDir(TopFolder(ProgramDir())).exists());
    // Root set but not built: a node pick asks the rebuild question instead of listing.
    StoreSettings(other.path(), -1, 1);
    frm.FormShow();
    frm.Timer1->stop();
    msgs.Clear();
    msgs.Script({A::No});
    Pick(frm, QStringLiteral("10001"));
    EXPECT_EQ(msgs.Texts(),
              QStringList{QStringLiteral("您已设定了商品树图片根目录,但还未重建整个商品树目录结构,是否现在进行重建?")});
    EXPECT_TRUE(frm.ListedFolder().isEmpty());
    EXPECT_FALSE(QDir(TopFolder(other.path())).exists());

    // Built; then a category with a product is added to the tree and the shoes' folder
    // removed by hand.
    msgs.Clear();
    EXPECT_TRUE(ClickSeen(frm.Button1));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("建立商品树图片目录成功!")});
    EXPECT_EQ(Stored().PdtCreateFlg, 1);
    Row(QStringLiteral("配件"), QStringLiteral("20009"), QStringLiteral("P-1"), QStringLiteral("P-1-3"), 3, true);
    Row(QStringLiteral("腰带"), QStringLiteral("10009"), QStringLiteral("P-1-3"), QStringLiteral("P-1-3-1"), 1, false);
    ReloadProductTree();
    ASSERT_TRUE(QDir(TopFolder(other.path()) + QStringLiteral("/[20003]鞋/[10004]球鞋")).removeRecursively());
    frm.FormShow();
    frm.Timer1->stop();
    Pick(frm, QStringLiteral("10001"));
    const QString shirt = frm.ListedFolder();
    EXPECT_EQ(shirt, ShirtFolder(other.path()));

    // No: nothing is made and the list keeps the previous folder.
    msgs.Clear();
    msgs.Script({A::No});
    Pick(frm, QStringLiteral("20009"));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("此商品或类别节点图片目录不存在,是否生成这个目录?")});
    EXPECT_EQ(frm.ListedFolder(), shirt);
    // Yes: the category's folder and its product's, nothing else.
    msgs.Clear();
    msgs.Script({A::Yes});
    Pick(frm, QStringLiteral("10001"));
    Pick(frm, QStringLiteral("20009"));
    EXPECT_EQ(msgs.Texts(), (QStringList{QStringLiteral("此商品或类别节点图片目录不存在,是否生成这个目录?"),
                                         QStringLiteral("生成完毕!")}));
    const QString added = TopFolder(other.path()) + QStringLiteral("/[20001]服装/[20009]配件");
    EXPECT_TRUE(QDir(added + QStringLiteral("/[10009]腰带")).exists());
    EXPECT_EQ(frm.ListedFolder(), added) << "the new folder is listed";
    EXPECT_FALSE(QDir(TopFolder(other.path()) + QStringLiteral("/[20003]鞋/[10004]球鞋")).exists());
}

// Copies never overwrite, delete asks nothing, and failures are reported with the list
// showing the disk.
TEST_F(PdtDirFrmTest, CopyKeepsExistingFilesDeleteAsksNothingFailuresAreReported)
{
    TPdtDirFrm frm;
    OpenBuilt(frm, other.path());
    // No node folder: adding is refused before the file dialog.
    ASSERT_TRUE(QDir(ShirtFolder(other.path())).removeRecursively());
    int asked = 0;
    FileDialogs::SetFilesChooser([&](const QString&, const QString&) {
        ++asked;
        return QStringList();
    });
    msgs.Script({A::No});
    Pick(frm, QStringLiteral("10001"));
    msgs.Clear();
    EXPECT_TRUE(ClickSeen(frm.Button2));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("当前商品节点图片目录不存在！")});
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(QDir().mkpath(ShirtFolder(other.path())));
    Pick(frm, QStringLiteral("10003"));
    Pick(frm, QStringLiteral("10001"));

    const QString kept = Picture(ShirtFolder(other.path()) + QStringLiteral("/a.jpg"), 10, 10, Qt::blue);
    const QByteArray before = Digest(kept);
    frm.FormShow();
    frm.Timer1->stop();
    Pick(frm, QStringLiteral("10001"));
    msgs.Clear();
    // a.jpg is there already: skipped without a word; b.bmp copied; a missing source is
    // reported.
    AddFiles(frm, {Source(QStringLiteral("a.jpg"), 50, 50, Qt::green), Source(QStringLiteral("b.bmp")),
                   sources.filePath(QStringLiteral("gone.jpg"))});
    EXPECT_EQ(Digest(kept), before);
    EXPECT_EQ(Items(frm.FileListBox1), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.bmp")}));
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_EQ(msgs.Entries().first().kind, QStringLiteral("error"));
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("以下图片未能复制到此目录:")));
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("gone.jpg")));
    EXPECT_FALSE(QFile::exists(ShirtFolder(other.path()) + QStringLiteral("/gone.jpg")));

    // Delete: no question, the next file is selected.
    msgs.Clear();
    Select(frm, QStringLiteral("a.jpg"));
    EXPECT_TRUE(ClickSeen(frm.Button3));
    EXPECT_TRUE(msgs.Entries().isEmpty());
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_EQ(Items(frm.FileListBox1), QStringList{QStringLiteral("b.bmp")});
    EXPECT_EQ(frm.FileListBox1->currentRow(), 0);
    // A file already gone from the disk: reported, and the list shows the disk.
    ASSERT_TRUE(QFile::remove(ShirtFolder(other.path()) + QStringLiteral("/b.bmp")));
    EXPECT_TRUE(ClickSeen(frm.Button3));
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("删除文件失败: ")));
    EXPECT_EQ(frm.FileListBox1->count(), 0);
    // Nothing selected: the buttons do nothing.
    msgs.Clear();
    EXPECT_TRUE(ClickSeen(frm.Button3));
    EXPECT_TRUE(ClickSeen(frm.Button4));
    EXPECT_TRUE(ClickSeen(frm.Button5));
    EXPECT_TRUE(msgs.Entries().isEmpty());
}

// Names after the style or free names: refused names and existing names change nothing,
// and no file ever leaves its folder.
TEST_F(PdtDirFrmTest, RenamesStayInTheFolderAndNeverOverwrite)
{
    TPdtDirFrm frm;
    OpenBuilt(frm, other.path());
    Pick(frm, QStringLiteral("10001"));
    const QString folder = frm.ListedFolder();
    Picture(folder + QStringLiteral("/a.jpg"));
    Picture(folder + QStringLiteral("/taken.jpg"), 10, 10, Qt::blue);
    const QByteArray taken = Digest(folder + QStringLiteral("/taken.jpg"));
    frm.FormShow();
    frm.Timer1->stop();
    ASSERT_EQ(frm.ListedFolder(), folder);

    // Style name: 红色, XL and sequence 2.
    ChooseStyle(frm, 0, QStringLiteral("红色"));
    ChooseStyle(frm, 1, QStringLiteral("XL"));
    TypeInto(frm.Edit1, QStringLiteral("2"));
    Select(frm, QStringLiteral("a.jpg"));
    EXPECT_TRUE(ClickSeen(frm.Button4));
    EXPECT_TRUE(msgs.Entries().isEmpty()) << msgs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(FilesBelow(folder), (QStringList{QStringLiteral("taken.jpg"), QStringLiteral("男款T恤-红色-XL[2].jpg")}));
    EXPECT_EQ(frm.FileListBox1->currentItem()->text(), QStringLiteral("男款T恤-红色-XL[2].jpg"));
    // The same name again: nothing to do.
    EXPECT_TRUE(ClickSeen(frm.Button4));
    EXPECT_TRUE(msgs.Entries().isEmpty());

    // Free names.
    struct Case {
        QString name;
        bool refused;
    };
    const QList<Case> refused = {{QStringLiteral("../x"), true},  {QStringLiteral("a/b"), true},
                                 {QString(), true},               {QStringLiteral("."), true},
                                 {QStringLiteral(".."), true},    {QStringLiteral("a\\b"), true},
                                 {QStringLiteral("  "), true},    {QStringLiteral("a\nb"), true},
                                 {QStringLiteral("x\x7f"), true}, {QStringLiteral("/etc/passwd"), true}};
    for (const Case& c : refused) {
        msgs.Clear();
        frm.Edit2->setText(c.name); // pasted: control characters included
        EXPECT_TRUE(ClickSeen(frm.Button5));
        EXPECT_EQ(msgs.Texts(),
                  QStringList{QStringLiteral("自定义名称不能为空,不能是.或..,也不能包含/、\\或控制字符!")})
            << c.name.toStdString();
    }
    EXPECT_EQ(FilesBelow(folder), (QStringList{QStringLiteral("taken.jpg"), QStringLiteral("男款T恤-红色-XL[2].jpg")}));
    EXPECT_EQ(FilesBelow(other.path()).size(), 2) << "no file left its folder";

    // An existing name: reported, both files unchanged.
    msgs.Clear();
    TypeInto(frm.Edit2, QStringLiteral("taken"));
    EXPECT_TRUE(ClickSeen(frm.Button5));
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_EQ(msgs.Last(), QStringLiteral("文件taken.jpg已经存在,没有重命名!"));
    EXPECT_EQ(Digest(folder + QStringLiteral("/taken.jpg")), taken);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/男款T恤-红色-XL[2].jpg")));
    // A good free name keeps the old extension.
    msgs.Clear();
    TypeInto(frm.Edit2, QStringLiteral("正面 照"));
    EXPECT_TRUE(ClickSeen(frm.Button5));
    EXPECT_TRUE(msgs.Entries().isEmpty());
    EXPECT_EQ(FilesBelow(folder), (QStringList{QStringLiteral("taken.jpg"), QStringLiteral("正面 照.jpg")}));

    // A product whose full name holds "/": the name stays in the folder.
    Pick(frm, QStringLiteral("10003"));
    const QString hats = frm.ListedFolder();
    Picture(hats + QStringLiteral("/h.bmp"));
    frm.FormShow();
    frm.Timer1->stop();
    ChooseStyle(frm, 0, QStringLiteral("蓝色"));
    TypeInto(frm.Edit1, QStringLiteral("1"));
    EXPECT_TRUE(ClickSeen(frm.Button4));
    EXPECT_EQ(FilesBelow(hats), QStringList{QStringLiteral("帽子_春款-蓝色[1].bmp")});
    // A product without style groups renames nothing.
    Pick(frm, QStringLiteral("10004"));
    const QString shoes = frm.ListedFolder();
    Picture(shoes + QStringLiteral("/s.png"));
    frm.FormShow();
    frm.Timer1->stop();
    msgs.Clear();
    EXPECT_TRUE(ClickSeen(frm.Button4));
    EXPECT_EQ(FilesBelow(shoes), QStringList{QStringLiteral("s.png")});
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("当前商品没有规格,不能按规格重命名!")});
}

// A vanished root is reported once at the opening; a new root leaves the old folders and
// asks for a rebuild; the root dialog never shows a picked folder again.
TEST_F(PdtDirFrmTest, VanishedAndNewRootsClearTheBuiltFlag)
{
    QTemporaryDir gone;
    ASSERT_TRUE(gone.isValid());
    const QString goneRoot = gone.path() + QStringLiteral("/pictures");
    StoreSettings(goneRoot, 1, 1);
    TPdtDirFrm frm;
    Open(frm);
    EXPECT_EQ(msgs.Texts(),
              QStringList{QStringLiteral("您设定商品图片根目录检测失败,请检查是否已被移除,并重新进行设定!")});
    EXPECT_EQ(Stored().PdtRootDir, QString());
    EXPECT_EQ(Stored().PdtCreateFlg, -1);
    EXPECT_FALSE(frm.RootSet());

    // A root "0" counts as none; the timer's offer then asks for one.
    StoreSettings(QStringLiteral("0"), -1, -1);
    msgs.Clear();
    frm.FormShow();
    EXPECT_TRUE(msgs.Entries().isEmpty()) << "reported once, not again";
    msgs.Script({A::No});
    frm.Timer1Timer();
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您还未为您的商品树设定根目录,是否现在设定?")});

    // Built under the program folder, then moved to a picked folder with Button7.
    OpenBuilt(frm, ProgramRoot());
    Pick(frm, QStringLiteral("10001"));
    Picture(frm.ListedFolder() + QStringLiteral("/old.jpg"));
    ModalScript dialogs;
    dialogs.Then(PickFolder(other.path()));
    msgs.Clear();
    EXPECT_TRUE(ClickSeen(frm.Button7));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("重新设定商品树根目录完成!")});
    EXPECT_EQ(Stored().PdtRootDir, other.path());
    EXPECT_EQ(Stored().PdtCreateFlg, -1);
    EXPECT_EQ(Stored().PdtRootDirType, 1);
    EXPECT_TRUE(QFile::exists(ShirtFolder(ProgramRoot()) + QStringLiteral("/old.jpg")));
    EXPECT_FALSE(QDir(TopFolder(other.path())).exists());
    EXPECT_TRUE(frm.ListedFolder().isEmpty()) << "the old root's folder is no longer listed";
    // The next pick offers the rebuild.
    msgs.Clear();
    msgs.Script({A::No});
    Pick(frm, QStringLiteral("10004"));
    EXPECT_EQ(msgs.Texts(),
              QStringList{QStringLiteral("您已设定了商品树图片根目录,但还未重建整个商品树目录结构,是否现在进行重建?")});

    // Reopened on the picked folder: "自定义目录" checked, field empty, "确定" refused.
    bool checked = false;
    dialogs.Then([&](QDialog* d) {
        auto* r = qobject_cast<TPdtRootDirEditFrm*>(d);
        ShowActive(d);
        checked = r->RadioButton2->isChecked() && r->Edit2->isEnabled();
        EXPECT_TRUE(r->Edit2->text().isEmpty());
        EXPECT_EQ(r->Edit1->text(), ProgramRoot());
        EXPECT_TRUE(ClickSeen(r->Button2));
        EXPECT_TRUE(d->isVisible()) << "stays open";
        EXPECT_TRUE(ClickSeen(r->Button3));
        d->hide();
        return d->result();
    });
    msgs.Clear();
    EXPECT_TRUE(ClickSeen(frm.Button7));
    EXPECT_TRUE(checked);
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您选择了自定义目录,但是目录为空!")});
    EXPECT_EQ(Stored().PdtRootDir, other.path()) << "cancel keeps the settings";

    // Header strip: a root is set, so it asks first; then the rebuild.
    dialogs.Then(TakeProgramFolder());
    msgs.Clear();
    msgs.Script({A::Yes, A::Yes});
    EXPECT_TRUE(ClickSeen(PictureOf(&frm, "Image3"))); // 设定商品图片根目录
    EXPECT_EQ(msgs.Texts(),
              (QStringList{QStringLiteral("您已经设定过商品图片根目录,是否要重新设置?"),
                           QStringLiteral("您已设定了新的商品树图片根目录,还未重建整个商品树目录结构,是否现在进行重建?"),
                           QStringLiteral("建立商品树图片目录成功!")}));
    EXPECT_EQ(Stored().PdtRootDir, ProgramRoot());
    EXPECT_EQ(Stored().PdtRootDirType, 0);
    EXPECT_EQ(Stored().PdtCreateFlg, 1);
    // No to the first question: nothing more is asked.
    msgs.Clear();
    msgs.Script({A::No});
    EXPECT_TRUE(ClickSeen(PictureOf(&frm, "Image3"))); // 设定商品图片根目录
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("您已经设定过商品图片根目录,是否要重新设置?")});
    EXPECT_EQ(dialogs.Shown().size(), 3);
}

// The root dialog opened one time after another: a root of the program's kind is shown
// in its field, and that field keeps its folder from one showing to the next ("生成" puts
// the program's folder there again); a picked root is not shown again, so "确定" asks for
// it until it is picked anew with "浏览".
TEST_F(PdtDirFrmTest, RootDialogKeepsTheProgramFolderFieldAndAsksForAPickedFolderAgain)
{
    const QString elsewhere = QStringLiteral("/elsewhere/"); // another workstation's program folder
    struct Step {
        const char* what;
        QString root;
        int type;
        QString edit1;                                   // the program's-folder field shown
        bool picked;                                     // "自定义目录" chosen
        std::function<void(TPdtRootDirEditFrm*)> before; // what the user does before "确定"
        QStringList messages;                            // of the first "确定"
        QString rootAfter;
        int typeAfter;
    };
    const auto useProgramFolder = [](TPdtRootDirEditFrm* r) {
        EXPECT_TRUE(ClickSeen(r->RadioButton1));
        EXPECT_TRUE(ClickSeen(r->Button4)); // 生成
    };
    const QStringList askedAgain{QStringLiteral("您选择了自定义目录,但是目录为空!")};
    const Step steps[] = {
        {"program folder", ProgramRoot(), 0, ProgramRoot(), false, nullptr, {}, ProgramRoot(), 0},
        {"another workstation's program folder", elsewhere, 0, elsewhere, false, nullptr, {}, elsewhere, 0},
        {"picked folder", other.path(), 1, elsewhere, true, nullptr, askedAgain, sources.path(), 1},
        {"picked folder left for the program's", other.path(), 1, elsewhere, true, useProgramFolder, {}, ProgramRoot(), 0},
        {"no root yet", QStringLiteral("0"), 0, ProgramRoot(), false, nullptr, {}, ProgramRoot(), 0},
    };
    FileDialogs::SetChooser([&](FileDialogs::Kind, const QString&, const QString&) { return sources.path(); });
    TPdtRootDirEditFrm dialog;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        PdtDirInfo info;
        info.PdtRootDir = s.root;
        info.PdtRootDirType = s.type;
        info.PdtCreateFlg = 1;
        const Opening seen = OpenDialog([&] { dialog.EditRootDir(info); }, [&](QDialog* d) {
            auto* r = static_cast<TPdtRootDirEditFrm*>(d);
            EXPECT_EQ(r->Edit1->text(), s.edit1);
            EXPECT_TRUE(r->Edit2->text().isEmpty());
            EXPECT_EQ(r->RadioButton2->isChecked(), s.picked);
            if (s.before)
                s.before(r);
            msgs.Clear();
            EXPECT_TRUE(ClickSeen(r->Button2));
            EXPECT_EQ(msgs.Texts(), s.messages);
            if (d->isVisible()) { // refused: the folder picked anew
                EXPECT_TRUE(ClickSeen(r->Button1));
                EXPECT_TRUE(ClickSeen(r->Button2));
            }
            EXPECT_FALSE(d->isVisible());
        });
        EXPECT_EQ(seen.result, int(QDialog::Accepted));
        EXPECT_EQ(info.PdtRootDir, s.rootAfter);
        EXPECT_EQ(info.PdtRootDirType, s.typeAfter);
    }
}

// The manager's naming fields keep what was typed at the showing before; a rename takes
// them when its button is pressed.
TEST_F(PdtDirFrmTest, NamingFieldsKeepWhatWasTyped)
{
    TPdtDirFrm frm;
    OpenBuilt(frm, other.path());
    TypeInto(frm.Edit1, QStringLiteral("3"));
    TypeInto(frm.Edit2, QStringLiteral("夏款"));
    frm.hide();
    ShowWindow(&frm);
    frm.Timer1->stop();
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("3"));
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("夏款"));
    // The kept name renames the picture chosen now, with its own extension.
    Pick(frm, QStringLiteral("10001"));
    const QString folder = frm.ListedFolder();
    Picture(folder + QStringLiteral("/a.jpg"));
    frm.FormShow();
    frm.Timer1->stop();
    Select(frm, QStringLiteral("a.jpg"));
    EXPECT_TRUE(ClickSeen(frm.Button5));
    EXPECT_EQ(FilesBelow(folder), QStringList{QStringLiteral("夏款.jpg")});
    frm.hide();
}

// A folder that cannot be made and a setting that cannot be written are reported; no
// success text follows and the built flag stays -1.
TEST_F(PdtDirFrmTest, FailedFoldersAndSettingWritesAreReported)
{
    StoreSettings(other.path(), -1, 1);
    // A file where a category's folder belongs.
    ASSERT_TRUE(QDir().mkpath(TopFolder(other.path())));
    QFile blocker(TopFolder(other.path()) + QStringLiteral("/[20003]鞋"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TPdtDirFrm frm;
    Open(frm);
    EXPECT_TRUE(ClickSeen(frm.Button1));
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_EQ(msgs.Entries().first().kind, QStringLiteral("error"));
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("以下图片目录未能建立")));
    EXPECT_TRUE(msgs.Last().contains(QStringLiteral("[20003]鞋")));
    EXPECT_EQ(Stored().PdtCreateFlg, -1);
    EXPECT_TRUE(QDir(ShirtFolder(other.path())).exists()) << "the others are made";
    ASSERT_TRUE(blocker.remove());

    // Settings cannot be written: reported, no success text, the next write tries again.
    FailWrites(QStringLiteral("SysSetting"));
    msgs.Clear();
    EXPECT_TRUE(ClickSeen(frm.Button1));
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("保存商品图片目录设定失败: "))) << msgs.Last().toStdString();
    EXPECT_EQ(Stored().PdtCreateFlg, -1);
    ModalScript dialogs;
    dialogs.Then(TakeProgramFolder());
    msgs.Clear();
    EXPECT_TRUE(ClickSeen(frm.Button7));
    ASSERT_EQ(msgs.Entries().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("保存商品图片目录设定失败: ")));
    EXPECT_EQ(Stored().PdtRootDir, other.path());
}

// The folder is opened through the replaceable opener as a file URL.
TEST_F(PdtDirFrmTest, OpenFolderAsksTheOpenerForTheFolderUrl)
{
    QList<QUrl> asked;
    bool answer = true;
    TPdtDirFrm::SetFolderOpener([&](const QUrl& url) {
        asked << url;
        return answer;
    });
    TPdtDirFrm frm;
    Open(frm);
    EXPECT_TRUE(ClickSeen(frm.Button6));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("当前商品节点图片目录不存在！")});
    EXPECT_TRUE(asked.isEmpty());

    // The program folder ends with a separator: no second one in the URL.
    OpenBuilt(frm, ProgramRoot());
    Pick(frm, QStringLiteral("10001"));
    msgs.Clear();
    EXPECT_TRUE(ClickSeen(frm.Button6));
    EXPECT_TRUE(msgs.Entries().isEmpty());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QUrl::fromLocalFile(ShirtFolder(ProgramRoot())));
    EXPECT_EQ(asked.first().toLocalFile(), QDir::cleanPath(ProgramDir()) + QLatin1Char('/') + kTop +
                                               QStringLiteral("/[20001]服装/[20002]上衣/[10001]T恤"));
    answer = false;
    EXPECT_TRUE(ClickSeen(frm.Button6));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("无法打开目录: ") + ShirtFolder(ProgramRoot())});
}

// Preview: small pictures at their size, larger ones fitted (fractions cut off), an
// unreadable one named as such.
TEST_F(PdtDirFrmTest, PreviewFitsThePictureToThePanel)
{
    TPdtDirFrm frm;
    OpenBuilt(frm, other.path());
    Pick(frm, QStringLiteral("10001"));
    const QString folder = frm.ListedFolder();
    const int pw = frm.Panel6->width(), ph = frm.Panel6->height();
    ASSERT_EQ(pw, 300);
    ASSERT_EQ(ph, 320);
    struct Case {
        const char* name;
        int w, h;
        QSize shown;
    };
    const QList<Case> cases = {
        {"small.png", 100, 50, {100, 50}},
        {"wide.png", 600, 200, {300, 100}},     // panel 300/320 < 3: the width fills
        {"tall.png", 200, 700, {91, 320}},      // 320 * 200/700 = 91.4
        {"edge.png", 300, 100, {300, 100}},     // as wide as the panel: fitted
        {"odd.bmp", 301, 7, {300, 6}},          // 300 / (301/7) = 6.97
    };
    for (const Case& c : cases)
        Picture(folder + QLatin1Char('/') + QString::fromLatin1(c.name), c.w, c.h);
    QFile bad(folder + QStringLiteral("/broken.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    frm.FormShow();
    frm.Timer1->stop();
    for (const Case& c : cases) {
        Select(frm, QString::fromLatin1(c.name));
        EXPECT_EQ(frm.Image1->size(), c.shown) << c.name;
        EXPECT_EQ(frm.Image1->pos(), QPoint(0, 0));
        EXPECT_FALSE(frm.Image1->pixmap().isNull());
    }
    Select(frm, QStringLiteral("broken.jpg"));
    EXPECT_EQ(frm.Image1->text(), QStringLiteral("无法读取此图片文件!"));
    EXPECT_TRUE(msgs.Entries().isEmpty());
    // Still usable: the next file previews.
    Select(frm, QStringLiteral("small.png"));
    EXPECT_EQ(frm.Image1->size(), QSize(100, 50));
}

// Viewer: zoom steps, frame fitting, status bar, no wrap-around, unreadable files.
TEST_F(PdtDirFrmTest, ViewerZoomsFitsAndWalksTheList)
{
    QListWidget list;
    const QString folder = other.path();
    Picture(folder + QStringLiteral("/1.jpg"), 1200, 900);
    Picture(folder + QStringLiteral("/2.png"), 100, 80);
    QFile bad(folder + QStringLiteral("/3.gif"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("GIF89a broken");
    bad.close();
    list.addItems(TPdtDirFrm::PictureFiles(folder));
    ASSERT_EQ(list.count(), 3);
    list.setCurrentRow(0);

    TPdtImage viewer;
    QStringList status;
    auto statusLine = [&] {
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts << viewer.StatusText(i);
        return parts.join(QLatin1Char('|'));
    };
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        EXPECT_EQ(d, &viewer);
        ShowActive(d);
        // The header pictures: Image2 上一张, Image3 下一张, Image5 放大, Image6 缩小, Image7 原始大小.
        auto press = [&](const char* picture) { EXPECT_TRUE(ClickSeen(PictureOf(&viewer, picture))); };
        EXPECT_EQ(statusLine(), QStringLiteral("1/3|1.jpg|1200x900|100%"));
        EXPECT_EQ(viewer.ScrollBox1->size(), QSize(850, 600));
        EXPECT_EQ(viewer.ScrollBox1->pos(), QPoint(0, 0));
        EXPECT_EQ(viewer.Image1->size(), QSize(1200, 900));
        EXPECT_EQ(viewer.Area->size(), QSize(850, 600));

        // Zoom table from 100 %.
        QList<int> seen;
        for (int i = 0; i < 3; ++i) {
            press("Image5");
            seen << viewer.ZoomPercent();
        }
        EXPECT_EQ(seen, (QList<int>{150, 200, 300}));
        EXPECT_EQ(viewer.Image1->size(), QSize(3600, 2700));
        EXPECT_EQ(viewer.StatusText(3), QStringLiteral("300%"));
        for (int i = 0; i < 20; ++i)
            press("Image5");
        EXPECT_EQ(viewer.ZoomPercent(), 5000);
        EXPECT_EQ(viewer.Image1->size(), QSize(60000, 45000));
        for (int i = 0; i < 20; ++i)
            press("Image6");
        EXPECT_EQ(viewer.ZoomPercent(), 5);
        EXPECT_EQ(viewer.Image1->size(), QSize(60, 45));
        EXPECT_EQ(viewer.ScrollBox1->geometry(), QRect((850 - 80) / 2, (600 - 65) / 2, 80, 65));
        press("Image6");
        EXPECT_EQ(viewer.ZoomPercent(), 5) << "stays at 5 %";
        press("Image7");
        EXPECT_EQ(viewer.Image1->size(), QSize(1200, 900));

        // Previous on the first file reloads it.
        press("Image5");
        press("Image2");
        EXPECT_EQ(statusLine(), QStringLiteral("1/3|1.jpg|1200x900|100%"));
        // Next: a small picture gets a small centred frame.
        press("Image3");
        EXPECT_EQ(statusLine(), QStringLiteral("2/3|2.png|100x80|100%"));
        EXPECT_EQ(viewer.ScrollBox1->geometry(), QRect((850 - 120) / 2, (600 - 100) / 2, 120, 100));
        EXPECT_EQ(list.currentRow(), 1) << "the list's selection moves with the viewer";
        // The unreadable last file; next on it reloads it at 100 %.
        press("Image3");
        EXPECT_EQ(statusLine(), QStringLiteral("3/3|3.gif||100%"));
        EXPECT_TRUE(viewer.Message->isVisible());
        EXPECT_EQ(viewer.Message->text(), QStringLiteral("无法读取此图片文件!"));
        press("Image5");
        press("Image3");
        EXPECT_EQ(list.currentRow(), 2);
        EXPECT_EQ(viewer.ZoomPercent(), 100);
        // Back to a readable one: the window is still usable.
        press("Image2");
        EXPECT_FALSE(viewer.Message->isVisible());
        press("Image5");
        press("Image3");
        press("Image2");
        EXPECT_EQ(statusLine(), QStringLiteral("2/3|2.png|100x80|100%"));
        d->hide();
        return 0;
    });
    viewer.ShowFileList(&list, folder);
    EXPECT_EQ(dialogs.Shown().size(), 1);
    // Without a selection nothing is shown.
    list.setCurrentRow(-1);
    viewer.ShowFileList(&list, folder);
    EXPECT_EQ(dialogs.Shown().size(), 1);
}

// Slot 2 of the product module opens the manager; the three windows are made at login.
TEST_F(PdtDirFrmTest, SlotTwoOpensTheManager)
{
    RegisterProductForms();
    FormRegistry::CreateAllForms();
    const ModuleSlots::Slot& slot = ModuleSlots::SlotAt(ModuleSlots::SlotId(0, 2));
    EXPECT_EQ(slot.right, 1);
    for (const char* name : {"TPdtDirFrm", "TPdtImage", "TPdtRootDirEditFrm"})
        EXPECT_NE(FormRegistry::Find(QString::fromLatin1(name)), nullptr) << name;
    TFrmContainer container;
    ModalScript dialogs;
    dialogs.Then([](QDialog* d) { return d->objectName() == QStringLiteral("PdtDirFrm") ? 1 : 0; });
    container.OpenModulForm(0, 2);
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(dialogs.Shown().first(), FormRegistry::Find(QStringLiteral("TPdtDirFrm")));
    // Without right 1 the slot is refused.
    LoginInfo limited = *GetCommonInfo()->LoginInfo;
    limited.Rights[1] = false;
    GetCommonInfo()->SetLoginInfo(limited);
    container.OpenModulForm(0, 2);
    EXPECT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(msgs.Last(), QStringLiteral("您所在的用户组没有权限访问该模块!"));
    FormRegistry::DestroyAllForms();
}
