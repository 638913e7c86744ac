#include "core/IniFile.h"

#include "core/AppPaths.h"
#include "core/Cipher.h"
#include "core/FolderSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

const QString kSection = QStringLiteral("Infos");

const char* const kInputModeKeys[4] = {"BuyInput", "SellInput", "PosInput", "PdtTreeInput"};

bool g_useLocalClock = true;
int g_serverTimeUserId = 0;

using KeyValues = std::vector<std::pair<QString, QString>>;

// The file as lines, with the line ending it uses.
struct IniText {
    QStringList lines;
    QString eol = QStringLiteral("\n");
};

QString NativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The file as last read, kept while the file on disk is still that file (device and
// inode) with the same size, modification and change times: the windows read and write
// their settings each time they open and close, and looking at the file costs a fraction
// of reading and parsing it. Every write of this program, also of another running copy,
// replaces the file, which makes it another file; an edit by hand changes its times.
// The file system's clock moves in ticks, so two changes within one tick can leave the
// same times: a file whose times are not yet a while in the past is read every time.
#ifdef Q_OS_UNIX
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool operator==(const FileStamp& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
            && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

struct KeptText {
    QString path;
    FileStamp stamp;
    IniText text;
};

QMutex g_keptLock;
KeptText g_kept; // path empty: nothing kept

// Whether the file's times lie far enough in the past that a change made now would show
// in them: 100 ms covers the clock ticks of the usual file systems; a file system that
// keeps whole seconds (FAT keeps two) needs three seconds.
bool Settled(const FileStamp& stamp)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool wholeSeconds = stamp.mtime.tv_nsec == 0 && stamp.ctime.tv_nsec == 0;
    const qint64 marginNs = wholeSeconds ? 3'000'000'000LL : 100'000'000LL;
    const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; };
    return std::max(ns(stamp.mtime), ns(stamp.ctime)) + marginNs < ns(now);
}

// The file's stamp; false when it cannot be looked at (missing, say).
bool StampOf(const QString& path, FileStamp* stamp)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    stamp->dev = st.st_dev;
    stamp->ino = st.st_ino;
    stamp->size = st.st_size;
    stamp->mtime = st.st_mtim;
    stamp->ctime = st.st_ctim;
    return true;
}
#endif

void ForgetKeptText()
{
#ifdef Q_OS_UNIX
    QMutexLocker lock(&g_keptLock);
    g_kept.path.clear();
#endif
}

IniText ReadIniTextFromDisk(const QString& path, bool forWrite, bool* read = nullptr);

// Reads the settings file. A missing file is empty. A file that exists but cannot be
// read is empty for a reader; a writer gets an IniError, since writing would otherwise
// replace settings it never saw.
IniText ReadIniText(const QString& path, bool forWrite)
{
#ifdef Q_OS_UNIX
    FileStamp before;
    if (!StampOf(path, &before))
        return ReadIniTextFromDisk(path, forWrite);
    {
        QMutexLocker lock(&g_keptLock);
        if (g_kept.path == path && g_kept.stamp == before)
            return g_kept.text;
    }
    bool read = false;
    IniText text = ReadIniTextFromDisk(path, forWrite, &read);
    // Kept only when the file was read and did not change meanwhile.
    FileStamp after;
    if (read && Settled(before) && StampOf(path, &after) && after == before) {
        QMutexLocker lock(&g_keptLock);
        g_kept = KeptText{path, before, text};
    }
    return text;
#else
    return ReadIniTextFromDisk(path, forWrite);
#endif
}

IniText ReadIniTextFromDisk(const QString& path, bool forWrite, bool* read)
{
    IniText text;
    QFile file(path);
    if (!file.exists())
        return text;
    if (!file.open(QIODevice::ReadOnly)) {
        if (forWrite)
            throw IniError(QStringLiteral("无法读取设置文件 %1：%2")
                               .arg(NativePath(path), file.errorString()));
        return text;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (read)
        *read = true;

    // UTF-8 as written by this program; a file edited by hand in the Chinese ANSI code
    // page is read as such so that rewriting it does not garble its other lines.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString content = utf8.decode(bytes);
    if (utf8.hasError())
        content = QStringDecoder("GBK").decode(bytes);
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);

    if (content.contains(QStringLiteral("\r\n")))
        text.eol = QStringLiteral("\r\n");
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    content.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.lines = content.split(QLatin1Char('\n'));
    if (!text.lines.isEmpty() && text.lines.last().isEmpty())
        text.lines.removeLast();  // the final line ending
    return text;
}

// The section name when the line is a section header.
bool SectionHeader(const QString& line, QString* name)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

// The key and value when the line is a "key=value" line.
bool KeyLine(const QString& line, QString* key, QString* value)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))
        || trimmed.startsWith(QLatin1Char('#')))
        return false;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *key = trimmed.left(eq).trimmed();
    if (value)
        *value = trimmed.mid(eq + 1).trimmed();
    return true;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line range [begin, end) of the first [Infos] section's body; begin = -1 when absent.
std::pair<qsizetype, qsizetype> SectionRange(const QStringList& lines)
{
    qsizetype begin = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (!SectionHeader(lines[i], &name))
            continue;
        if (begin >= 0)
            return {begin, i};
        if (SameName(name, kSection))
            begin = i + 1;
    }
    return {begin, lines.size()};
}

QString ReadString(const QString& key)
{
    const IniText text = ReadIniText(IniFilePath(), false);
    const auto [begin, end] = SectionRange(text.lines);
    if (begin < 0)
        return QString();
    for (qsizetype i = begin; i < end; ++i) {
        QString name, value;
        if (KeyLine(text.lines[i], &name, &value) && SameName(name, key))
            return value;
    }
    return QString();
}

int ReadInteger(const QString& key)
{
    bool ok = false;
    const int value = ReadString(key).toInt(&ok, 10);
    return ok ? value : 0;
}

// Sets the keys in [Infos] (existing lines replaced in place, new keys added at the end
// of the section in the given order) and replaces the file atomically.
void WriteStrings(const KeyValues& values)
{
    const QString path = IniFilePath();
    for (const auto& [key, value] : values) {
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
            || value.contains(QChar(0)))
            throw IniError(QStringLiteral("设置 %1 的值含有换行符，无法保存到设置文件 %2。")
                               .arg(key, NativePath(path)));
    }

    IniText text = ReadIniText(path, true);
    auto [begin, end] = SectionRange(text.lines);
    bool changed = begin < 0;
    if (begin < 0) {
        if (!text.lines.isEmpty() && !text.lines.last().trimmed().isEmpty())
            text.lines.append(QString());
        text.lines.append(QLatin1Char('[') + kSection + QLatin1Char(']'));
        begin = end = text.lines.size();
    }
    for (const auto& [key, value] : values) {
        const QString line = key + QLatin1Char('=') + value;
        bool replaced = false;
        for (qsizetype i = begin; i < end; ++i) {
            QString name;
            if (KeyLine(text.lines[i], &name, nullptr) && SameName(name, key)) {
                changed = changed || text.lines[i] != line;
                text.lines[i] = line;
                replaced = true;
                break;
            }
        }
        if (replaced)
            continue;
        changed = true;
        // After the section's last non-blank line, so a blank line before the next
        // section stays where it is.
        qsizetype at = end;
        while (at > begin && text.lines[at - 1].trimmed().isEmpty())
            --at;
        text.lines.insert(at, line);
        ++end;
    }

    // A file that already holds every line as it would be written stays as it is: the
    // windows save their settings each time they close, mostly unchanged, and a write
    // waits for the disk.
    if (!changed) {
        // A file an older version left readable by everybody is closed to others all the
        // same (a change of its mode only, nothing written).
#ifdef Q_OS_UNIX
        struct stat st {};
        const QByteArray name = QFile::encodeName(path);
        if (::stat(name.constData(), &st) == 0 && (st.st_mode & 077) != 0)
            ::chmod(name.constData(), S_IRUSR | S_IWUSR);
#endif
        return;
    }
    QString content = text.lines.join(text.eol);
    content += text.eol;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw IniError(QStringLiteral("无法保存设置文件 %1：%2")
                           .arg(NativePath(path), file.errorString()));
    const QByteArray bytes = content.toUtf8();
    // The explicit flush and sync matter: commit() alone renames a temporary file that
    // the disk took only in part (file too large, disk full) over the settings.
    bool failed = true;
    QString reason;
    if (file.write(bytes) != bytes.size() || !file.flush())
        reason = file.errorString();
#ifdef Q_OS_UNIX
    // The file holds the remembered password (enciphered, but reversibly): only its owner
    // may read it, also when an older version left it readable by everybody.
    else if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (::fsync(file.handle()) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
#endif
    else if (!file.commit())
        reason = file.errorString();
    else
        failed = false;
    ForgetKeptText();
    if (failed) {
        file.cancelWriting();
        throw IniError(QStringLiteral("无法保存设置文件 %1：%2").arg(NativePath(path), reason));
    }
    // The new file took the old one's name (the name a symbolic link reaches): that is on
    // the disk once its folder is.
    const QFileInfo written(path);
    const QString reached = written.canonicalFilePath().isEmpty() ? written.absoluteFilePath() : written.canonicalFilePath();
    if (const int err = FolderSync::SyncFolderOf(QFile::encodeName(reached)); err != 0)
        throw IniError(QStringLiteral("无法保存设置文件 %1：%2")
                           .arg(NativePath(path), QString::fromLocal8Bit(std::strerror(err))));
}

void WriteInteger(const QString& key, int value)
{
    WriteStrings({{key, QString::number(value)}});
}

const char* InputModeKey(int kind)
{
    if (kind < 0 || kind > 3)
        throw std::out_of_range("input kind must be 0 to 3");
    return kInputModeKeys[kind];
}

} // namespace

IniError::IniError(const QString& message)
    : AppError(message)
{
}

QString IniFilePath()
{
    return QDir(AppPaths::ProgramDir()).filePath(QStringLiteral("Kestal.ini"));
}

IniInfo LoadIniInfo()
{
    IniInfo info;
    info.DataPath = ReadString(QStringLiteral("DataPath"));
    info.BakDataPath = ReadString(QStringLiteral("BakDataPath"));
    return info;
}

void SaveIniInfo(const IniInfo& info)
{
    WriteStrings({{QStringLiteral("DataPath"), info.DataPath},
                  {QStringLiteral("BakDataPath"), info.BakDataPath}});
}

LastLoginInfo LoadLastLoginInfo()
{
    LastLoginInfo info;
    info.LastLoginUser = ReadString(QStringLiteral("LastLoginUser"));
    info.LastLoginPass = ReadString(QStringLiteral("LastLoginPass"));
    info.RememberLastLogin = ReadString(QStringLiteral("RememberLastLogin"));
    return info;
}

void SaveLastLoginInfo(const LastLoginInfo& info)
{
    WriteStrings({{QStringLiteral("LastLoginUser"), info.LastLoginUser},
                  {QStringLiteral("LastLoginPass"), info.LastLoginPass},
                  {QStringLiteral("RememberLastLogin"), info.RememberLastLogin}});
}

int GetMainModuleId() { return ReadInteger(QStringLiteral("MainModuleId")); }
void SetMainModuleId(int value) { WriteInteger(QStringLiteral("MainModuleId"), value); }

int GetInputMode(int kind) { return ReadInteger(QLatin1String(InputModeKey(kind))); }
void SetInputMode(int value, int kind) { WriteInteger(QLatin1String(InputModeKey(kind)), value); }

int GetPrintPosOrder() { return ReadInteger(QStringLiteral("PrintPosOrder")); }
void SetPrintPosOrder(int value) { WriteInteger(QStringLiteral("PrintPosOrder"), value); }

int GetPdtCountOrderBy() { return ReadInteger(QStringLiteral("PdtCountOrderBy")); }
void SetPdtCountOrderBy(int value) { WriteInteger(QStringLiteral("PdtCountOrderBy"), value); }

QByteArray LoadEncryptKeySetting()
{
    const QString text = ReadString(QStringLiteral("EncryptKey"));
    bool hex = text.size() == 16;
    for (const QChar c : text)
        hex = hex && c.unicode() < 128 && std::isxdigit(c.unicode());
    if (!hex)
        return QByteArray(kDefaultEncryptKey, 8);
    return QByteArray::fromHex(text.toLatin1());
}

bool UseLocalClock() { return g_useLocalClock; }
void SetUseLocalClock(bool value) { g_useLocalClock = value; }
void SetServerTimeUserId(int userId) { g_serverTimeUserId = userId; }

QDateTime GetServerTime()
{
    if (g_useLocalClock)
        return QDateTime::currentDateTime();

    QDateTime result(QDate(1899, 1, 1), QTime(0, 0));
    const QString dataFile = AppPaths::DataFilePath();
    if (dataFile.isEmpty())
        return result;

    // A name of the user's own, so two workstations probing at once use two files.
    const QString probePath = QDir(QFileInfo(dataFile).absolutePath())
                                  .filePath(QStringLiteral("$832923610389123847313212")
                                            + QString::number(g_serverTimeUserId)
                                            + QStringLiteral(".tmp"));
    QFile::remove(probePath);

    QFile probe(probePath);
    if (probe.open(QIODevice::ReadWrite)) {
        // Created on the server that holds the data file, the file carries the server's
        // clock as its last-write time; kept to two seconds like a packed file time.
        const QDateTime written = probe.fileTime(QFileDevice::FileModificationTime).toLocalTime();
        if (written.isValid()) {
            const QTime t = written.time();
            result = QDateTime(written.date(), QTime(t.hour(), t.minute(), t.second() / 2 * 2));
        }
        probe.close();
        probe.remove();
    }
    return result;
}
