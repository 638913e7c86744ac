/*
 * Exercises the settings-file functions against a real Kestal.ini in a temporary program folder
 * made for each test. The tests cover defaults on reads, round trips of every key, integer
 * parsing, keeping unrelated lines, skipping rewrites that change nothing, noticing outside
 * changes, GBK text, Python configparser compatibility, failed writes, the encryption-key format
 * and the server-time probe. SetUp records the program folder, data file and clock setting before
 * pointing AppPaths at the temporary folder. TearDown puts them back and clears the server-time
 * user id, so no test leaks settings into the next. WriteRaw and ReadRaw bypass the module to
 * plant or inspect exact bytes.
 */
#include "core/IniFile.h"

#include "core/AppPaths.h"
#include "core/Cipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A fresh program folder per test; the previous paths and clock setting come back after.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Recorded before the program folder is switched, so TearDown can restore what the process
        // had.
        m_savedProgramDir = AppPaths::ProgramDir();
        m_savedDataFile = AppPaths::DataFilePath();
        m_savedUseLocalClock = UseLocalClock();
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::SetProgramDirForTests(m_dir.path());
    }

    void TearDown() override
    {
        AppPaths::SetProgramDirForTests(m_savedProgramDir);
        if (m_savedDataFile != AppPaths::DefaultDataFilePath())
            AppPaths::SetDataFilePath(m_savedDataFile);
        SetUseLocalClock(m_savedUseLocalClock);
        // No earlier value was recorded for this, so it is always reset to 0; the server-time test
        // sets it to 7.
        SetServerTimeUserId(0);
    }

    // The path the module is expected to use, as the first test checks through IniFilePath.
    QString IniPath() const { return m_dir.filePath(QStringLiteral("Kestal.ini")); }

    // Truncates first, so each case starts from exactly these bytes; a failed ASSERT here only
    // returns from this helper.
    void WriteRaw(const QByteArray& bytes) const
    {
        QFile file(IniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A missing or unreadable file gives an empty array, the same as an empty file.
    QByteArray ReadRaw() const
    {
        QFile file(IniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;

private:
    QString m_savedProgramDir;
    QString m_savedDataFile;
    bool m_savedUseLocalClock = true;
};

// Reading alone must not create the file; every getter gives its empty or zero value, and the key
// falls back to the first 8 bytes of kDefaultEncryptKey.
TEST_F(IniFileTest, MissingFileReadsDefaultsAndReadsCreateNothing)
{
    EXPECT_EQ(IniFilePath(), IniPath());
    const IniInfo paths = LoadIniInfo();
    EXPECT_TRUE(paths.DataPath.isEmpty());
    EXPECT_TRUE(paths.BakDataPath.isEmpty());
    const LastLoginInfo login = LoadLastLoginInfo();
    EXPECT_TRUE(login.LastLoginUser.isEmpty());
    EXPECT_TRUE(login.LastLoginPass.isEmpty());
    EXPECT_EQ(login.RememberLastLogin, QString());  // neither "1" nor "0"
    EXPECT_EQ(GetMainModuleId(), 0);
    // Kinds 0 to 3 are valid; 4 throws in SetInputModeWritesOnlyItsOwnKey.
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(GetInputMode(kind), 0);
    EXPECT_EQ(GetPrintPosOrder(), 0);
    EXPECT_EQ(GetPdtCountOrderBy(), 0);
    EXPECT_EQ(LoadEncryptKeySetting(), QByteArray(kDefaultEncryptKey, 8));
    EXPECT_FALSE(QFileInfo::exists(IniPath()));
}

TEST_F(IniFileTest, EveryKeyRoundTripsThroughTheFile)
{
    IniInfo paths;
    paths.DataPath = QStringLiteral("/srv/共享/数据/Kestal.mdb");
    paths.BakDataPath = QStringLiteral("/srv/共享/数据库备份");
    SaveIniInfo(paths);
    LastLoginInfo login;
    login.LastLoginUser = QStringLiteral("店长");
    // The file layer is expected to return this ciphertext exactly as given.
    login.LastLoginPass = EncryptText(QStringLiteral("密码"));
    login.RememberLastLogin = QStringLiteral("1");
    SaveLastLoginInfo(login);
    SetMainModuleId(10);
    for (int kind = 0; kind < 4; ++kind)
        SetInputMode(kind + 1, kind);
    SetPrintPosOrder(1);
    // A negative value checks that the sign survives the text round trip.
    SetPdtCountOrderBy(-23);

    const IniInfo pathsBack = LoadIniInfo();
    EXPECT_EQ(pathsBack.DataPath, paths.DataPath);
    EXPECT_EQ(pathsBack.BakDataPath, paths.BakDataPath);
    const LastLoginInfo loginBack = LoadLastLoginInfo();
    EXPECT_EQ(loginBack.LastLoginUser, login.LastLoginUser);
    EXPECT_EQ(loginBack.LastLoginPass, login.LastLoginPass);
    EXPECT_EQ(loginBack.RememberLastLogin, QStringLiteral("1"));
    EXPECT_EQ(GetMainModuleId(), 10);
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(GetInputMode(kind), kind + 1);
    EXPECT_EQ(GetPrintPosOrder(), 1);
    EXPECT_EQ(GetPdtCountOrderBy(), -23);

    // One [Infos] section, keys in the order they were first written.
    const QString text = QString::fromUtf8(ReadRaw());
    // A count of exactly 1 catches a later write appending a second [Infos] section.
    EXPECT_EQ(text.count(QStringLiteral("[Infos]")), 1);
    // Non-ASCII text is expected to be written as plain UTF-8, without escapes.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Infos]\nDataPath=/srv/共享/数据/Kestal.mdb\n"
                                               "BakDataPath=/srv/共享/数据库备份\n"
                                               "LastLoginUser=店长\n")));
}

// Only decimal integers that fit in int are read. Outer spaces and a leading '+' are allowed; hex,
// fractions, trailing letters and 99999999999 (above 2147483647) read as 0.
TEST_F(IniFileTest, IntegerKeysThatAreNotWholeNumbersReadZero)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"abc", 0}, {"", 0},   {"3.5", 0},          {"7x", 0},
        {"0x10", 0}, {"12", 12}, {" 4 ", 4},          {"-3", -3},
        {"99999999999", 0},     {"+5", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the whole file, so no earlier case affects it.
        WriteRaw(QByteArray("[Infos]\nMainModuleId=") + c.text + "\n");
        EXPECT_EQ(GetMainModuleId(), c.value);
    }
}

// Each kind has a key of its own. Writing kind 2 last with value 1 leaves the other three
// unchanged, and the raw check shows that kind 2's key is PosInput.
TEST_F(IniFileTest, SetInputModeWritesOnlyItsOwnKey)
{
    SetInputMode(5, 0);
    SetInputMode(6, 1);
    SetInputMode(7, 3);
    SetInputMode(1, 2);
    EXPECT_EQ(GetInputMode(0), 5);
    EXPECT_EQ(GetInputMode(1), 6);
    EXPECT_EQ(GetInputMode(2), 1);
    EXPECT_EQ(GetInputMode(3), 7);
    // The surrounding newlines make the match a whole line, not a prefix of another value.
    EXPECT_TRUE(ReadRaw().contains("\nPosInput=1\n"));

    // Both getter and setter reject an out-of-range kind, a negative one included.
    EXPECT_THROW(GetInputMode(4), std::out_of_range);
    EXPECT_THROW(SetInputMode(1, -1), std::out_of_range);
}

// Only [Infos] counts, matched without case, so MainModuleId=9 under [Other] is untouched. The
// spaced lower-case line is rewritten in place with the canonical key and no spaces. The new
// PrintPosOrder line goes after the section's last line, before the blank line, and takes the
// file's CRLF ending; comments, blank lines and other sections stay byte for byte.
TEST_F(IniFileTest, WritesKeepEverythingElseInTheFile)
{
    const QByteArray before = "; workstation settings\r\n"
                              "[Other]\r\n"
                              "MainModuleId=9\r\n"
                              "\r\n"
                              "[infos]\r\n"
                              "mainmoduleid = 2\r\n"
                              "# kept comment\r\n"
                              "Custom=值\r\n"
                              "\r\n"
                              "[Last]\r\n"
                              "Key=1\r\n";
    WriteRaw(before);
    EXPECT_EQ(GetMainModuleId(), 2);  // section and key names compare without case

    SetMainModuleId(4);
    SetPrintPosOrder(1);
    EXPECT_EQ(QString::fromUtf8(ReadRaw()), QStringLiteral("; workstation settings\r\n"
                                                           "[Other]\r\n"
                                                           "MainModuleId=9\r\n"
                                                           "\r\n"
                                                           "[infos]\r\n"
                                                           "MainModuleId=4\r\n"
                                                           "# kept comment\r\n"
                                                           "Custom=值\r\n"
                                                           "PrintPosOrder=1\r\n"
                                                           "\r\n"
                                                           "[Last]\r\n"
                                                           "Key=1\r\n"));
}

// A rewrite is expected to replace the file, giving it a new inode, so an unchanged inode means no
// rewrite happened. Unchanged cases also compare the bytes, CRLF ones included.
TEST_F(IniFileTest, AWriteThatChangesNoLineLeavesTheFileAlone)
{
    const auto login = [](const char* remember) {
        LastLoginInfo info;
        info.LastLoginUser = QStringLiteral("张三");
        info.LastLoginPass = QStringLiteral("ABC");
        info.RememberLastLogin = QString::fromLatin1(remember);
        return info;
    };
    // The login group as SaveLastLoginInfo writes it; "one value of a group" differs only in
    // RememberLastLogin.
    const QByteArray loginLines = "[Infos]\nLastLoginUser=张三\nLastLoginPass=ABC\nRememberLastLogin=1\n";
    const struct {
        const char* name;
        QByteArray before;
        std::function<void()> write;
        bool rewritten;
    } cases[] = {
        {"the same value", "[Infos]\nPrintPosOrder=1\n", [] { SetPrintPosOrder(1); }, false},
        {"the same value, Windows line ends", "; kept\r\n[Infos]\r\nPosInput=1\r\n", [] { SetInputMode(1, 2); }, false},
        {"the same values of a group", loginLines, [&] { SaveLastLoginInfo(login("1")); }, false},
        {"another value", "[Infos]\nPrintPosOrder=1\n", [] { SetPrintPosOrder(0); }, true},
        {"one value of a group", loginLines, [&] { SaveLastLoginInfo(login("0")); }, true},
        {"a key not there yet", "[Infos]\nMainModuleId=2\n", [] { SetPrintPosOrder(0); }, true},
        {"no section yet", "[Other]\nPrintPosOrder=0\n", [] { SetPrintPosOrder(0); }, true},
    };
    // Yields 0 when stat fails.
    const auto inode = [this] {
        struct stat st {};
        return ::stat(QFile::encodeName(IniPath()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(IniPath());
        WriteRaw(c.before);
        const ino_t was = inode();
        c.write();
        EXPECT_EQ(inode() != was, c.rewritten) << "the file was replaced";
        if (!c.rewritten)
            EXPECT_EQ(ReadRaw(), c.before);
    }
    EXPECT_EQ(GetPrintPosOrder(), 0);
}

// The file's text is kept between reads while the file stays as it was; whatever changes
// it afterwards is seen by the next read: the program's own write, another running copy
// replacing it, an edit by hand in place (also one that keeps the size and puts the
// modification time back), the file removed.
TEST_F(IniFileTest, ChangesMadeAfterTheFileWasReadAreSeen)
{
    // Every replacement below differs only in its digit, so the file size never reveals the
    // change.
    const QByteArray before = "[Infos]\nSellInput=0\n";
    // Rewrites through the existing file, keeping the inode, unlike the rename case.
    const auto inPlace = [this](const QByteArray& bytes) { WriteRaw(bytes); };
    const struct {
        const char* name;
        std::function<void()> change;
        int after;
    } cases[] = {
        {"written by the program", [] { SetInputMode(1, 1); }, 1},
        {"replaced by another copy",
         [this] {
             // The rename puts a new inode at the same path with the same size, as another copy's
             // replacement would.
             const QString other = IniPath() + QStringLiteral(".other");
             QFile f(other);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("[Infos]\nSellInput=2\n");
             f.close();
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(IniPath()).constData()), 0);
         },
         2},
        {"edited in place, same size", [&] { inPlace("[Infos]\nSellInput=3\n"); }, 3},
        {"edited in place, same size, modification time put back",
         [&] {
             // The times are captured before the edit and restored after it, so size and
             // modification time both look unchanged, yet the next read must still see 4.
             struct stat st {};
             ASSERT_EQ(::stat(QFile::encodeName(IniPath()).constData(), &st), 0);
             inPlace("[Infos]\nSellInput=4\n");
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(IniPath()).constData(), times, 0), 0);
         },
         4},
        {"removed", [this] { QFile::remove(IniPath()); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(IniPath());
        WriteRaw(before);
        // A file changed a moment ago is read every time: let this one settle, then read it
        // twice (the second read from what was kept).
        QThread::msleep(150);
        // The first read fills the kept text; the second is served from it, and both must give 0.
        ASSERT_EQ(GetInputMode(1), 0);
        ASSERT_EQ(GetInputMode(1), 0);
        c.change();
        // Read twice, so that the text kept after noticing the change also gives the new value.
        EXPECT_EQ(GetInputMode(1), c.after);
        EXPECT_EQ(GetInputMode(1), c.after);
    }
}

TEST_F(IniFileTest, FileEditedInTheChineseCodePageIsReadAndKept)
{
    QStringEncoder gbk("GBK");
    // GBK bytes for Chinese text are not valid UTF-8, so the module must recognise the code page
    // when reading.
    WriteRaw(gbk.encode(QStringLiteral("[Infos]\nDataPath=D:\\进销存\\Kestal.mdb\n")));
    EXPECT_EQ(LoadIniInfo().DataPath, QStringLiteral("D:\\进销存\\Kestal.mdb"));
    // A write of another key must not garble the GBK DataPath line, which is read again
    // afterwards.
    SetMainModuleId(3);
    EXPECT_EQ(LoadIniInfo().DataPath, QStringLiteral("D:\\进销存\\Kestal.mdb"));
    EXPECT_EQ(GetMainModuleId(), 3);
}

// Spaces, backslashes, '=', ';' and '#' inside values must survive configparser with interpolation
// off and keys kept case-sensitive (optionxform = str), reading the file as UTF-8.
TEST_F(IniFileTest, FileIsReadableByPythonConfigparser)
{
    IniInfo paths;
    paths.DataPath = QStringLiteral("/home/店铺 A/数据/Kestal.mdb");
    paths.BakDataPath = QStringLiteral("D:\\进销存\\数据库备份");
    SaveIniInfo(paths);
    LastLoginInfo login;
    // Checks that only the first '=' splits the line, and that neither side strips "; #" from the
    // value as a comment.
    login.LastLoginUser = QStringLiteral("收银员=1; #2");
    login.LastLoginPass = EncryptText(QStringLiteral("口令"));
    login.RememberLastLogin = QStringLiteral("0");
    SaveLastLoginInfo(login);
    SetInputMode(1, 2);

    const char* script =
        "import configparser, json, sys\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform = str\n"
        "with open(sys.argv[1], encoding='utf-8') as f:\n"
        "    c.read_file(f)\n"
        "sys.stdout.buffer.write(json.dumps(dict(c['Infos'])).encode('utf-8'))\n";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), IniPath()});
    // Waits up to 30 s; a missing /usr/bin/python3 fails here or at the exit code.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_EQ(read.value(QStringLiteral("DataPath")).toString(), paths.DataPath);
    EXPECT_EQ(read.value(QStringLiteral("BakDataPath")).toString(), paths.BakDataPath);
    EXPECT_EQ(read.value(QStringLiteral("LastLoginUser")).toString(), login.LastLoginUser);
    EXPECT_EQ(read.value(QStringLiteral("LastLoginPass")).toString(), login.LastLoginPass);
    EXPECT_EQ(read.value(QStringLiteral("RememberLastLogin")).toString(), QStringLiteral("0"));
    // Written by SetInputMode(1, 2), since kind 2 is PosInput.
    EXPECT_EQ(read.value(QStringLiteral("PosInput")).toString(), QStringLiteral("1"));
    EXPECT_EQ(LoadLastLoginInfo().LastLoginUser, login.LastLoginUser);
}

// The error must name the missing folder in native separators, and the write must not create that
// folder.
TEST_F(IniFileTest, WriteIntoAMissingFolderReportsThePath)
{
    const QString missing = m_dir.filePath(QStringLiteral("没有/这个"));
    AppPaths::SetProgramDirForTests(missing);
    try {
        SetMainModuleId(1);
        FAIL() << "no error reported";
    } catch (const IniError& error) {
        EXPECT_TRUE(error.Message().contains(QDir::toNativeSeparators(missing)))
            << error.what();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileIntact)
{
    const QByteArray before = "[Infos]\nMainModuleId=2\nDataPath=/data/Kestal.mdb\n";
    WriteRaw(before);

    // A value that cannot be stored is refused before anything is written.
    IniInfo paths;
    // A newline would split the value over two lines, which the format cannot hold; the save must
    // throw before touching the file.
    paths.DataPath = QStringLiteral("/data/a\nb");
    EXPECT_THROW(SaveIniInfo(paths), IniError);
    EXPECT_EQ(ReadRaw(), before);

    // The disk refuses the new content part way (file size limit): the write fails as
    // a whole, with no truncated settings file and no temporary file left behind.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ ends the process by default; ignoring it makes the oversized write fail with an
    // error instead.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The existing file is already 49 bytes, so any new content over the 16-byte limit fails part
    // way.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        SetPdtCountOrderBy(123);
    } catch (const IniError&) {
        threw = true;
    }
    // Restored before any EXPECT, so later writes work whatever happened.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadRaw(), before);
    // QDir::Hidden also lists dot-files, so a leftover hidden temporary file would show here.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Kestal.ini")});

    // A settings file that exists but cannot be read is not overwritten blindly.
    QFile::remove(IniPath());
    // A directory at the settings path exists but cannot be read as a file: reads give the
    // default, and a write must throw rather than replace it.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Kestal.ini")));
    EXPECT_EQ(GetMainModuleId(), 0);
    EXPECT_THROW(SetMainModuleId(1), IniError);
}

// After trimming outer spaces, exactly 16 hex digits in either case give the 8-byte key. Fifteen
// or seventeen digits, a 'g', an inner space or an empty value all fall back to the default key.
TEST_F(IniFileTest, EncryptKeySettingIsSixteenHexDigits)
{
    const struct {
        const char* text;
        QByteArray key;
    } cases[] = {
        {"0123456789abcdef", QByteArray::fromHex("0123456789ABCDEF")},
        {" 133457799BBCDFF1 ", QByteArray::fromHex("133457799BBCDFF1")},
        {"0123456789abcde", QByteArray(kDefaultEncryptKey, 8)},
        {"0123456789abcdef0", QByteArray(kDefaultEncryptKey, 8)},
        {"0123456789abcdeg", QByteArray(kDefaultEncryptKey, 8)},
        {"0123 456789abcde", QByteArray(kDefaultEncryptKey, 8)},
        {"", QByteArray(kDefaultEncryptKey, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteRaw(QByteArray("[Infos]\nEncryptKey=") + c.text + "\n");
        EXPECT_EQ(LoadEncryptKeySetting(), c.key);
    }
}

TEST_F(IniFileTest, ServerTimeComesFromAProbeFileBesideTheData)
{
    const QString dataDir = m_dir.filePath(QStringLiteral("数据"));
    ASSERT_TRUE(QDir().mkpath(dataDir));
    AppPaths::SetDataFilePath(dataDir + QStringLiteral("/Kestal.mdb"));
    // The probe name the module is expected to use inside the data folder.
    const QString probe = dataDir + QStringLiteral("/$8329236103891238473132127.tmp");

    // The local clock, the default, touches no file.
    SetUseLocalClock(true);
    EXPECT_TRUE(GetServerTime().isValid());
    // With the local clock nothing is written beside the data file.
    EXPECT_TRUE(QDir(dataDir).isEmpty());

    // The server's clock: a stale probe file of the same name is replaced, and the
    // probe is gone afterwards.
    SetUseLocalClock(false);
    SetServerTimeUserId(7);
    {
        QFile stale(probe);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // The stale probe is dated 2001, so a year after 2001 shows that a fresh probe was made
        // instead of the old one being reused.
        ASSERT_TRUE(stale.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)),
                                      QFileDevice::FileModificationTime));
    }
    const QDateTime serverTime = GetServerTime();
    EXPECT_GT(serverTime.date().year(), 2001);
    // Even seconds and zero milliseconds: the time is expected at two-second resolution.
    EXPECT_EQ(serverTime.time().second() % 2, 0);
    EXPECT_EQ(serverTime.time().msec(), 0);
    // The probe must be removed after its time is read.
    EXPECT_TRUE(QDir(dataDir).isEmpty());

    // No probe file possible: the fixed early date.
    AppPaths::SetDataFilePath(m_dir.filePath(QStringLiteral("missing/Kestal.mdb")));
    // The data folder does not exist, so no probe can be made and the fixed date is returned.
    EXPECT_EQ(GetServerTime(), QDateTime(QDate(1899, 1, 1), QTime(0, 0)));
}

} // namespace
