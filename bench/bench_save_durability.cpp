// What a save costs now that it is on the disk when it is told as saved. A save as the
// program makes it: one whole sales order of 10 lines in one transaction (OrderDao, on the
// program's connection as DBMgr opens it), timed from the call to the commit returned.
// Two ways: as the program saves (synchronous=EXTRA: the journal's removal, which commits
// the save, synced with its folder before the commit returns) and as it saved before
// (synchronous=FULL: the removal left to the file system, which writes it some seconds
// later; a power cut meanwhile rolled the save back). Beside each, its floor at the same
// durability: the same rows (the values of an order the program saved, under new numbers)
// written bare through the SQLite C interface, statements prepared once, on a connection of
// its own to the same file, in one transaction. The four take turns in every round, so all
// meet the same disk. Also printed: one bare commit of a single row at each setting, and
// the time each side waited for the disk (syncs and the journal's removal, BenchDisk.h).
// Medians and the 10th to 90th percentile of `rounds` rounds.
// Usage: bench_save_durability [rounds=200]
#include "BenchDisk.h"
#include "BenchTiming.h"
#include "core/BaseDao.h"
#include "core/DBMgr.h"
#include "core/Transaction.h"
#include "sales/OrderDao.h"
#include "tests/support/WholeOrder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 10;

[[noreturn]] void Fail(const char* what, sqlite3* db = nullptr)
{
    std::fprintf(stderr, "%s%s%s\n", what, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
    std::exit(1);
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void SaveOrder(const QString& orderId) { SaveWholeSellOrder(orderId, kLines); }

void Exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(sql, db);
}

// The floor: a connection of its own writing the rows of a template order under new numbers.
class Floor {
public:
    Floor(const QString& file, const QString& templateOrder)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            Fail("cannot open the floor's connection", m_db);
        Exec(m_db, "PRAGMA journal_mode=DELETE; PRAGMA busy_timeout=5000");
        m_lines = Rows("SellOrderItem", templateOrder, &m_lineInsert);
        m_order = Rows("SellOrders", templateOrder, &m_orderInsert);
        if (m_lines.size() != kLines || m_order.size() != 1)
            Fail("the template order is not there");
        Exec(m_db, "CREATE TABLE IF NOT EXISTS BenchOne (x)");
    }
    ~Floor()
    {
        sqlite3_finalize(m_lineInsert);
        sqlite3_finalize(m_orderInsert);
        sqlite3_close(m_db);
    }
    void SetSync(const char* level)
    {
        Exec(m_db, QByteArray("PRAGMA synchronous=").append(level).constData());
    }
    // The order's rows under `orderId`; returns the rows written.
    int Save(const QByteArray& orderId)
    {
        const int before = sqlite3_total_changes(m_db);
        Exec(m_db, "BEGIN IMMEDIATE");
        for (const auto& row : m_lines)
            Insert(m_lineInsert, row, orderId);
        Insert(m_orderInsert, m_order.front(), orderId);
        Exec(m_db, "COMMIT");
        return sqlite3_total_changes(m_db) - before;
    }
    // One row in a transaction of its own: what any commit costs.
    void One() { Exec(m_db, "BEGIN IMMEDIATE; INSERT INTO BenchOne VALUES (1); COMMIT"); }

private:
    using Row = std::vector<sqlite3_value*>;

    // The template's rows of `table` (every column but Id) and the insert of such a row.
    std::vector<Row> Rows(const char* table, const QString& orderId, sqlite3_stmt** insert)
    {
        QStringList columns;
        {
            sqlite3_stmt* st = nullptr;
            const QByteArray info = QByteArray("PRAGMA table_info(") + table + ")";
            if (sqlite3_prepare_v2(m_db, info.constData(), -1, &st, nullptr) != SQLITE_OK)
                Fail("table_info", m_db);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                if (name.compare(QLatin1String("Id"), Qt::CaseInsensitive) != 0)
                    columns << name;
            }
            sqlite3_finalize(st);
        }
        m_orderIdColumn[table] = int(columns.indexOf(QStringLiteral("OrderId")));
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(QLatin1String(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                         .toUtf8();
        if (sqlite3_prepare_v2(m_db, insertSql.constData(), -1, insert, nullptr) != SQLITE_OK)
            Fail("prepare insert", m_db);
        const QByteArray select = QStringLiteral("SELECT %1 FROM %2 WHERE OrderId = ?")
                                      .arg(columns.join(QLatin1Char(',')), QLatin1String(table))
                                      .toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, select.constData(), -1, &st, nullptr) != SQLITE_OK)
            Fail("prepare select", m_db);
        const QByteArray id = orderId.toUtf8();
        sqlite3_bind_text(st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        std::vector<Row> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                row.push_back(sqlite3_value_dup(sqlite3_column_value(st, c)));
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        return rows;
    }
    void Insert(sqlite3_stmt* st, const Row& row, const QByteArray& orderId)
    {
        const int idColumn = m_orderIdColumn[st == m_lineInsert ? "SellOrderItem" : "SellOrders"];
        for (int c = 0; c < int(row.size()); ++c) {
            if (c == idColumn)
                sqlite3_bind_text(st, c + 1, orderId.constData(), int(orderId.size()), SQLITE_STATIC);
            else
                sqlite3_bind_value(st, c + 1, row[size_t(c)]);
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            Fail("insert", m_db);
        sqlite3_reset(st);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_lineInsert = nullptr;
    sqlite3_stmt* m_orderInsert = nullptr;
    std::vector<Row> m_lines, m_order;
    std::map<std::string, int> m_orderIdColumn;
};

struct Series {
    std::vector<double> ms, diskMs;
    void Add(double t, double disk)
    {
        ms.push_back(t);
        diskMs.push_back(disk);
    }
    void Print(const char* name) const
    {
        std::printf("  %-34s median %6.3f ms (p10-p90 %6.3f-%6.3f); disk wait %6.3f ms, besides it %6.3f ms\n", name,
                    MedianMs(ms), Percentile(ms, 0.1), Percentile(ms, 0.9), MedianMs(diskMs),
                    MedianMs(ms) - MedianMs(diskMs));
    }
};

// Times `f`, and the disk wait inside it.
template <class F>
void Timed(Series& s, F f)
{
    const double disk0 = DiskWaitMs();
    const double t = ElapsedMs(f);
    s.Add(t, DiskWaitMs() - disk0);
}

} // namespace

int main(int argc, char** argv)
{
    InstallDiskClock(); // before any connection: the disk waits of every connection clocked
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    // A real file on the disk beside the program.
    QTemporaryDir dir(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_save_XXXXXX")));
    if (!dir.isValid())
        Fail("no folder for the data file");
    const QString file = dir.filePath(QStringLiteral("Kestal.mdb"));
    if (!QFile::copy(QStringLiteral(VENDREL_SHIPPED_DB), file))
        Fail("no shipped database");
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString why;
    if (!SetDBConnection(DBMgr::OpenDataFile(file, &why)))
        Fail(why.toUtf8().constData());
    BaseDao().ExecSql(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, "
                                     "Unit, QryCode) VALUES ('衬衫', '衬衫', 'P', '100001', 0, '件', 'P-1')"));
    const QString program = BaseDao().Scalar(QStringLiteral("PRAGMA synchronous")).toString();
    SaveOrder(QStringLiteral("T00000000"));
    Floor floor(file, QStringLiteral("T00000000"));
    sqlite3* own = DBMgr::HandleOf(GetDBMgr()->GetConnection());

    struct Level {
        const char* name;
        Series program, floor, one;
        std::vector<double> programRows, floorRows; // rows written (the text index merging now and then)
    };
    Level levels[] = {{"EXTRA"}, {"FULL"}};
    int n = 0;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            Level& l = levels[(r + k) % 2]; // the two settings take turns at going first
            BaseDao().ExecSql(QStringLiteral("PRAGMA synchronous=%1").arg(QLatin1String(l.name)));
            floor.SetSync(l.name);
            const QString id = QStringLiteral("P%1").arg(++n, 8, 10, QLatin1Char('0'));
            const int before = sqlite3_total_changes(own);
            Timed(l.program, [&] { SaveOrder(id); });
            l.programRows.push_back(sqlite3_total_changes(own) - before);
            Timed(l.floor, [&] { l.floorRows.push_back(floor.Save(QStringLiteral("F%1").arg(n, 8, 10, QLatin1Char('0')).toUtf8())); });
            Timed(l.one, [&] { floor.One(); });
        }
    }
    BaseDao().ExecSql(QStringLiteral("PRAGMA synchronous=%1").arg(program));

    std::printf("save durability: one sales order of %d lines in one transaction, %d rounds, data file on %s\n", kLines,
                rounds, QFile::encodeName(dir.path()).constData());
    std::printf("  the program opens its file with synchronous=%s (3 = EXTRA)\n", program.toUtf8().constData());
    for (const Level& l : levels) {
        std::printf("synchronous=%s%s (rows written, median: program %.0f, floor %.0f)\n", l.name,
                    std::strcmp(l.name, "EXTRA") == 0 ? " (now: told as saved once on the disk)" : " (before)",
                    MedianMs(l.programRows), MedianMs(l.floorRows));
        l.program.Print("program's save");
        l.floor.Print("floor (same rows bare)");
        l.one.Print("bare commit of one row");
        std::printf("  program / floor %.2fx\n", MedianMs(l.program.ms) / MedianMs(l.floor.ms));
    }
    std::printf("EXTRA over FULL: program's save %+.3f ms (%.2fx), floor %+.3f ms, one row %+.3f ms\n",
                MedianMs(levels[0].program.ms) - MedianMs(levels[1].program.ms),
                MedianMs(levels[0].program.ms) / MedianMs(levels[1].program.ms),
                MedianMs(levels[0].floor.ms) - MedianMs(levels[1].floor.ms),
                MedianMs(levels[0].one.ms) - MedianMs(levels[1].one.ms));
    FreeDBMgr();
    return 0;
}
