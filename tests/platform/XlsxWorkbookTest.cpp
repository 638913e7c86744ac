// Workbooks that cannot be written: what the user reads is Chinese and names the file, on
// a disk that fills up, is full, is read-only or refuses the folder; a full temporary
// folder elsewhere loses no rows.
#include "core/ui/kit/GridExport.h"
#include "platform/xlsx/XlsxWorkbook.h"
#include "support/MessageRecorder.h"
#include "support/WorkbookReadBack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What is left of a message once the file's path and the product name "Excel" are taken
// out: no Latin letter may remain (no English reaches the user).
QString LatinLeft(QString text, const QString& path)
{
    text.remove(QDir::toNativeSeparators(path));
    text.remove(QStringLiteral("Excel"));
    QString latin;
    for (QChar c : text)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            latin += c;
    return latin;
}

TEST(XlsxWriteErrorTextTest, EveryLibraryAndSystemErrorIsSaidInChineseNamingTheFile)
{
    const QString path = QStringLiteral("/home/店主/导出/销售清单.xlsx");
    // Every error code of the library, with and without the system's error numbers a
    // write meets.
    for (int code = LXW_NO_ERROR + 1; code < LXW_MAX_ERRNO; ++code) {
        for (int sys : {0, ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS, ENOENT, EISDIR, EBUSY, EIO, ENOMEM, EMFILE,
                        ENAMETOOLONG, 9999}) {
            const QString text = XlsxWriteErrorText(path, code, sys);
            SCOPED_TRACE(QStringLiteral("code %1, errno %2: %3").arg(code).arg(sys).arg(text).toStdString());
            EXPECT_TRUE(text.startsWith(QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(path) + QStringLiteral(": ")));
            EXPECT_TRUE(LatinLeft(text, path).isEmpty());
            EXPECT_GT(text.size(), path.size() + 10) << "says why";
        }
    }
    // The reasons a user can act on.
    struct Case {
        int code;
        int sys;
        const char* said;
    } cases[] = {
        {LXW_ERROR_ZIP_FILE_OPERATION, ENOSPC, "磁盘空间不足"},
        {LXW_ERROR_ZIP_FILE_OPERATION, EDQUOT, "磁盘配额"},
        {LXW_ERROR_ZIP_FILE_OPERATION, EFBIG, "大小上限"},
        {LXW_ERROR_CREATING_XLSX_FILE, EACCES, "权限"},
        {LXW_ERROR_CREATING_XLSX_FILE, EROFS, "只读"},
        {LXW_ERROR_CREATING_XLSX_FILE, ENOENT, "文件夹不存在"},
        {LXW_ERROR_CREATING_TMPFILE, ENOSPC, "磁盘空间不足"},
        {LXW_ERROR_ZIP_CLOSE, EIO, "读写磁盘时出错"},
        {LXW_ERROR_ZIP_FILE_OPERATION, 0, "磁盘空间可能不足"},
        {LXW_ERROR_MEMORY_MALLOC_FAILED, 0, "内存不足"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(XlsxWriteErrorText(path, c.code, c.sys).contains(QString::fromUtf8(c.said)))
            << c.code << " " << c.sys << ": " << XlsxWriteErrorText(path, c.code, c.sys).toStdString();
}

// A small disk of its own (tmpfs) mounted on a temporary folder for one test, unmounted
// when it ends. Needs the right to mount (root); Mounted() says whether it worked.
class SmallDisk {
public:
    SmallDisk(int kilobytes, bool readOnly)
    {
        if (!m_dir.isValid() || ::geteuid() != 0)
            return;
        const QByteArray where = QFile::encodeName(m_dir.path());
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        m_mounted = ::mount("tmpfs", where.constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV | MS_NOEXEC | (readOnly ? MS_RDONLY : 0), options.constData())
            == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    QString Path(const QString& name = QString()) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }
    // Fills the disk to its last byte.
    void Fill() const
    {
        QFile f(Path(QStringLiteral("filler")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size() && f.flush()) {
        }
        f.close();
    }
    QStringList Files() const { return QDir(Path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// A list of `rows` rows of texts that do not compress well (about 60 bytes a row once
// packed), shown in a grid.
struct BigList {
    QStandardItemModel model;
    QTableView view;
    explicit BigList(int rows) : model(rows, 4)
    {
        QRandomGenerator random(41);
        for (int r = 0; r < rows; ++r) {
            model.setItem(r, 0, new QStandardItem(QStringLiteral("商品%1").arg(random.generate(), 8, 16, QLatin1Char('0'))));
            model.setItem(r, 1, new QStandardItem(QString::number(random.generate64())));
            model.setItem(r, 2, new QStandardItem(QString::number(random.bounded(100000) / 100.0)));
            model.setItem(r, 3, new QStandardItem(QStringLiteral("备注%1").arg(random.generate())));
        }
        model.setHorizontalHeaderLabels({QStringLiteral("商品名称"), QStringLiteral("编码"), QStringLiteral("单价"),
                                         QStringLiteral("备注")});
        view.setModel(&model);
    }
};

// The places a user may export to that cannot take the workbook, each on a real disk: the
// failure is told once, in Chinese, naming the file and why; nothing is left behind and
// an earlier file of that name stays as it was.
TEST(XlsxDiskTest, DisksThatCannotTakeTheWorkbookAreToldInChineseNamingTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";
    enum class Setup { FillsUp, AlreadyFull, ReadOnly };
    struct Case {
        const char* what;
        Setup setup;
        int rows;
        const char* said;
    } cases[] = {
        {"the disk fills up during the export", Setup::FillsUp, 20000, "磁盘空间不足"},
        {"the disk is full before it starts", Setup::AlreadyFull, 3, "磁盘空间不足"},
        {"the disk is read-only", Setup::ReadOnly, 3, "只读"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(256, c.setup == Setup::ReadOnly);
        if (!disk.Mounted())
            GTEST_SKIP() << "no small disk could be mounted";
        const QString path = disk.Path(QStringLiteral("销售清单.xlsx"));
        QByteArray earlier;
        if (c.setup != Setup::ReadOnly) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier");
            old.close();
            earlier = "earlier";
        }
        if (c.setup == Setup::AlreadyFull)
            disk.Fill();
        const QStringList before = disk.Files();
        BigList list(c.rows);
        MessageRecorder messages;
        EXPECT_FALSE(DBGrid2Excel(&list.view, path));
        ASSERT_EQ(messages.Entries().size(), 1) << messages.Texts().join(QStringLiteral(" | ")).toStdString();
        const QString said = messages.Last();
        EXPECT_EQ(messages.Entries().at(0).kind, QStringLiteral("error"));
        EXPECT_TRUE(said.startsWith(QStringLiteral("导出Excel文件失败!"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
        EXPECT_TRUE(LatinLeft(said, path).isEmpty()) << said.toStdString();
        EXPECT_EQ(disk.Files(), before) << "nothing left behind";
        QFile kept(path);
        if (!earlier.isEmpty() && kept.open(QIODevice::ReadOnly))
            EXPECT_EQ(kept.readAll(), earlier);
    }
}

// A folder the user may not write to (root may write anywhere, so this runs as another user).
TEST(XlsxDiskTest, FolderWithoutWritePermissionIsToldInChinese)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("只读"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString path = folder + QStringLiteral("/清单.xlsx");
    BigList list(3);
    MessageRecorder messages;
    EXPECT_FALSE(DBGrid2Excel(&list.view, path));
    ASSERT_EQ(messages.Entries().size(), 1);
    EXPECT_TRUE(messages.Last().contains(QDir::toNativeSeparators(path))) << messages.Last().toStdString();
    EXPECT_TRUE(messages.Last().contains(QStringLiteral("权限"))) << messages.Last().toStdString();
    EXPECT_TRUE(LatinLeft(messages.Last(), path).isEmpty()) << messages.Last().toStdString();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The system's temporary folder is full but the target's disk is not: the export writes
// every row (it used to claim success for a workbook whose rows were lost).
TEST(XlsxDiskTest, FullTemporaryFolderElsewhereLosesNoRows)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "/usr/bin/python3 lacks openpyxl";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    SmallDisk tmp(64, false);
    if (!tmp.Mounted())
        GTEST_SKIP() << "no small disk could be mounted";
    tmp.Fill();
    struct Env {
        const char* name;
        std::optional<QByteArray> was;
    } env[] = {{"TMPDIR", {}}, {"TMP", {}}, {"TEMP", {}}};
    for (Env& e : env) {
        if (qEnvironmentVariableIsSet(e.name))
            e.was = qgetenv(e.name);
        qputenv(e.name, QFile::encodeName(tmp.Path()));
    }
    const QString path = out.filePath(QStringLiteral("清单.xlsx"));
    BigList list(5000);
    MessageRecorder messages;
    const bool ok = DBGrid2Excel(&list.view, path);
    for (const Env& e : env) {
        if (e.was)
            qputenv(e.name, *e.was);
        else
            qunsetenv(e.name);
    }
    ASSERT_TRUE(ok) << messages.Last().toStdString();
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("导出Excel文件成功!")});
    const QJsonArray rows = ReadBack(path);
    ASSERT_EQ(rows.size(), 5001) << "header and every row";
    EXPECT_EQ(rows.at(5000).toArray().at(0).toString(), list.model.item(4999, 0)->text());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

} // namespace
