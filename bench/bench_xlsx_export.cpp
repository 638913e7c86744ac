// Time to export a list of 100,000 rows (mixed text and number columns) to .xlsx: the
// workbook writer alone, the whole grid export (query model, shown columns only), and the
// grid export with its amounts written as the list windows show them ("0.##") beside the
// same columns written as stored.
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/MessageService.h"
#include "platform/xlsx/XlsxWorkbook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 100000;

class QuietMessages : public MessageService {
public:
    void Information(QWidget*, const QString& text, const QString&) override { last = text; }
    void Error(QWidget*, const QString& text, const QString&) override { last = text; }
    QString last;
};

QVariant Cell(int r, int c)
{
    switch (c) {
    case 0:
        return QStringLiteral("XS2401%1").arg(r, 8, 10, QLatin1Char('0'));
    case 1:
        return QStringLiteral("2024-01-%1 10:20:30").arg(r % 28 + 1, 2, 10, QLatin1Char('0'));
    case 2:
        return QStringLiteral("客户名称%1号「测试」").arg(r % 500);
    case 3:
        return QStringLiteral("商品%1 红色/XL").arg(r % 2000);
    case 4:
        return double(r % 17 + 1);
    case 5:
        return (r % 1000) * 1.37;
    case 6:
        return (r % 17 + 1) * (r % 1000) * 1.37;
    default:
        return QStringLiteral("备注 memo %1").arg(r);
    }
}

void Report(const char* what, qint64 ms, const QString& path)
{
    std::printf("%-44s %7lld ms  %6.1f MB\n", what, static_cast<long long>(ms),
                QFileInfo(path).size() / (1024.0 * 1024.0));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;

    // 1. The workbook writer fed by a reader of cells.
    QList<XlsxColumn> columns;
    for (const char* c : {"订单编号", "日期", "客户", "商品", "数量", "单价", "金额", "备注"})
        columns << XlsxColumn{QString::fromUtf8(c), XlsxCellKind::Auto, 14};
    const QString path1 = dir.filePath(QStringLiteral("writer.xlsx"));
    QElapsedTimer t;
    t.start();
    QString error;
    if (!WriteXlsxWorkbook(path1, columns, kRows, Cell, &error)) {
        std::printf("write failed: %s\n", qPrintable(error));
        return 1;
    }
    Report("workbook writer, 100000 rows x 8 columns", t.elapsed(), path1);

    // 2. The grid export: a query model over SQLite with two hidden columns.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE L(OrderNo TEXT, OrderDate TEXT, Client TEXT, Pdt TEXT, Qty REAL, Price REAL, "
                          "Amount REAL, Memo TEXT, Cost REAL, IsSum TEXT)"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO L VALUES(?,?,?,?,?,?,?,?,?,'0')"));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < 8; ++c)
            q.bindValue(c, Cell(r, c));
        q.bindValue(8, 1.5);
        q.exec();
    }
    db.commit();
    QuietMessages messages;
    SetMessageService(&messages);
    {
        QSqlQueryModel model;
        model.setQuery(QStringLiteral("SELECT * FROM L"), db);
        QTableView view;
        view.setModel(&model);
        HideGridColumns(&view, {QStringLiteral("Cost"), QStringLiteral("IsSum")});
        const QString path2 = dir.filePath(QStringLiteral("grid.xlsx"));
        t.restart();
        const bool ok = DBGrid2Excel(&view, path2);
        Report("grid export (query model), 100000 rows", t.elapsed(), path2);
        if (!ok)
            std::printf("export failed: %s\n", qPrintable(messages.last));

        // 3. As the list windows show amounts ("0.##"): each number written as shown, beside
        // its floor, the same columns written from the model without that step.
        for (int c : {4, 5, 6})
            view.setItemDelegateForColumn(c, new NumberColumnDelegate(2, &view));
        const QString path3 = dir.filePath(QStringLiteral("shown.xlsx"));
        t.restart();
        DBGrid2Excel(&view, path3);
        Report("grid export, amounts as shown (0.##)", t.elapsed(), path3);
        const QString path4 = dir.filePath(QStringLiteral("floor.xlsx"));
        t.restart();
        WriteModelToXlsx(&model, {0, 1, 2, 3, 4, 5, 6, 7}, {}, path4);
        Report("  floor: the same columns, values as stored", t.elapsed(), path4);
    }
    SetMessageService(nullptr);
    db.close();
    return 0;
}
