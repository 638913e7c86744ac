// Reading of the marketplace's downloaded order lists (orders file and items file).
#include "sales/MarketOrderFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

// ---- Rules -------------------------------------------------------------------------------

namespace MarketOrderRules {

QString KnownState(const QString& text)
{
    static const QStringList known{QStringLiteral("等待买家付款"), QStringLiteral("买家已付款"),
                                   QStringLiteral("卖家已发货"), QStringLiteral("交易成功"), QStringLiteral("交易关闭")};
    const QString t = text.trimmed();
    for (const QString& k : known) {
        if (t == k)
            return k;
        if (t.startsWith(k)) {
            const QChar next = t.at(k.size());
            if (next == QChar(0xFF0C) || next == QLatin1Char(',') || next == QChar(0xFF08) || next == QLatin1Char('('))
                return k;
        }
    }
    return QString();
}

QString Caption(Number kind)
{
    switch (kind) {
    case Number::Price:
        return QStringLiteral("价格");
    case Number::Amount:
        return QStringLiteral("购买数量");
    case Number::Total:
        return QStringLiteral("订单金额");
    case Number::PostFee:
        return QStringLiteral("邮费");
    }
    return QString();
}

namespace {
double Limit(Number kind)
{
    switch (kind) {
    case Number::Price:
        return 1e8;
    case Number::Amount:
        return 1e6;
    case Number::Total:
        return 1e9;
    case Number::PostFee:
        return 1e6;
    }
    return 0;
}

// "1,234.50" -> "1234.50"; other commas stay (and make the text no number).
QString WithoutThousands(const QString& text)
{
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    if (grouped.match(text).hasMatch()) {
        QString t = text;
        t.remove(QLatin1Char(','));
        return t;
    }
    return text;
}
} // namespace

QString CheckNumber(const QVariant& value, Number kind, double* out)
{
    const QString caption = Caption(kind);
    double v = 0;
    QString shown;
    bool ok = false;
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int || type == QMetaType::LongLong ||
        type == QMetaType::UInt || type == QMetaType::ULongLong) {
        v = value.toDouble();
        ok = true;
        shown = QString::number(v, 'g', 15);
    } else {
        shown = value.toString().trimmed();
        QString t = shown;
        for (const QString& sign : {QStringLiteral("￥"), QStringLiteral("¥"), QStringLiteral("RMB")})
            if (t.startsWith(sign))
                t = t.mid(sign.size()).trimmed();
        if (t.isEmpty())
            return QStringLiteral("%1为空").arg(caption);
        v = QLocale::c().toDouble(WithoutThousands(t), &ok);
    }
    if (!ok || !std::isfinite(v))
        return QStringLiteral("%1“%2”不是有效的数字").arg(caption, shown);
    if (kind == Number::Amount ? v <= 0 : v < 0)
        return kind == Number::Amount ? QStringLiteral("%1必须大于0（“%2”）").arg(caption, shown)
                                      : QStringLiteral("%1不能为负数（“%2”）").arg(caption, shown);
    if (v > Limit(kind))
        return QStringLiteral("%1“%2”超出范围").arg(caption, shown);
    if (out)
        *out = v;
    return QString();
}

QDateTime ParseOrderTime(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QDateTime();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = m.captured(4).isEmpty()
                           ? QTime(0, 0)
                           : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

} // namespace MarketOrderRules

// ---- Files -------------------------------------------------------------------------------

namespace MarketOrderFiles {

namespace {

constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// A cell as the seller pages write it: blanks around it dropped, and the spreadsheet form
// ="123" (which keeps long order numbers from turning into numbers) read as its text.
QString CellText(const QString& raw)
{
    QString t = raw.trimmed();
    if (t.size() >= 3 && t.startsWith(QStringLiteral("=\"")) && t.endsWith(QLatin1Char('"')))
        t = t.mid(2, t.size() - 3).trimmed();
    return t;
}

QString OrderNumber(const QString& cell)
{
    QString t = CellText(cell);
    if (t.startsWith(QLatin1Char('\'')))
        t = t.mid(1).trimmed();
    return t;
}

// "颜色分类：红色；尺码：XL" -> "颜色分类:红色/尺码:XL".
QString StyleText(const QString& attributes)
{
    static const QRegularExpression pairs(QStringLiteral("[;；]"));
    QStringList out;
    for (const QString& piece : CellText(attributes).split(pairs, Qt::SkipEmptyParts)) {
        QString p = piece.trimmed();
        if (p.isEmpty())
            continue;
        const qsizetype wide = p.indexOf(QChar(0xFF1A)), narrow = p.indexOf(QLatin1Char(':'));
        const qsizetype at = wide < 0 ? narrow : (narrow < 0 ? wide : qMin(wide, narrow));
        if (at < 0)
            out << p;
        else
            out << p.left(at).trimmed() + QLatin1Char(':') + p.mid(at + 1).trimmed();
    }
    return out.join(QLatin1Char('/'));
}

enum class Kind { None, Orders, Items };

// The captions only one of the two lists has.
const QStringList& OrderCaptions()
{
    static const QStringList c{QStringLiteral("买家会员名"), QStringLiteral("买家实际支付金额"),
                               QStringLiteral("订单创建时间"), QStringLiteral("订单付款时间"),
                               QStringLiteral("收货人姓名"), QStringLiteral("收货地址"), QStringLiteral("联系手机")};
    return c;
}
const QStringList& ItemCaptions()
{
    static const QStringList c{QStringLiteral("标题"), QStringLiteral("价格"), QStringLiteral("购买数量"),
                               QStringLiteral("商品属性"), QStringLiteral("商家编码")};
    return c;
}

Kind KindOf(const Table& t)
{
    if (!t.header.contains(QStringLiteral("订单编号")))
        return Kind::None;
    int orders = 0, items = 0;
    for (const QString& c : t.header) {
        orders += OrderCaptions().contains(c) ? 1 : 0;
        items += ItemCaptions().contains(c) ? 1 : 0;
    }
    if (orders == items)
        return Kind::None;
    return orders > items ? Kind::Orders : Kind::Items;
}

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

// The cells of one row by caption.
class Columns {
public:
    explicit Columns(const QStringList& header)
    {
        for (int i = 0; i < header.size(); ++i)
            if (!m_index.contains(header[i]))
                m_index.insert(header[i], i);
    }
    bool Has(const QString& caption) const { return m_index.contains(caption); }
    QString Cell(const QStringList& row, const QString& caption) const
    {
        const int i = m_index.value(caption, -1);
        return i >= 0 && i < row.size() ? CellText(row[i]) : QString();
    }
    QString Missing(const QStringList& required) const
    {
        for (const QString& c : required)
            if (!Has(c))
                return c;
        return QString();
    }

private:
    QHash<QString, int> m_index;
};

} // namespace

bool DecodeText(const QByteArray& bytes, QString* text)
{
    auto decode = [&](QStringDecoder decoder, qsizetype skip) {
        if (!decoder.isValid())
            return false;
        const QString t = decoder.decode(bytes.mid(skip));
        if (decoder.hasError() || t.contains(QChar(0)))
            return false;
        *text = t;
        return true;
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decode(QStringDecoder(QStringDecoder::Utf8), 3);
    if (bytes.startsWith("\xFF\xFE"))
        return decode(QStringDecoder(QStringDecoder::Utf16LE), 2);
    if (bytes.startsWith("\xFE\xFF"))
        return decode(QStringDecoder(QStringDecoder::Utf16BE), 2);
    if (decode(QStringDecoder(QStringDecoder::Utf8), 0))
        return true;
    QStringDecoder gb("GB18030");
    return decode(gb.isValid() ? std::move(gb) : QStringDecoder("GBK"), 0);
}

bool ParseCsv(const QString& text, Table* table)
{
    // The separator: a comma, or a tab for a tab-separated header row.
    const qsizetype firstEnd = text.indexOf(QLatin1Char('\n'));
    const QString firstLine = text.left(firstEnd < 0 ? text.size() : firstEnd);
    const QChar sep = firstLine.contains(QLatin1Char('\t')) && !firstLine.contains(QLatin1Char(','))
                          ? QLatin1Char('\t') : QLatin1Char(',');

    QList<QStringList> rows;
    QList<int> lines;
    QStringList row;
    QString cell;
    bool quoted = false;    // inside quotes
    bool cellStarted = false;
    int line = 1, rowLine = 1, quoteLine = 0;
    auto endCell = [&] {
        row << cell;
        cell.clear();
        cellStarted = false;
    };
    auto endRow = [&] {
        endCell();
        bool empty = true;
        for (const QString& c : row)
            empty = empty && c.trimmed().isEmpty();
        if (!empty) {
            rows << row;
            lines << rowLine;
        }
        row.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    cell += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                    continue; // a CRLF inside a cell is one line break
                cell += c == QLatin1Char('\r') ? QLatin1Char('\n') : c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && !cellStarted) {
            quoted = true;
            cellStarted = true;
            quoteLine = line;
        } else if (c == sep) {
            endCell();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRow();
            ++line;
            rowLine = line;
        } else {
            cell += c;
            if (!c.isSpace())
                cellStarted = true;
        }
    }
    if (quoted) {
        table->error = QStringLiteral("第%1行的引号没有结束").arg(quoteLine);
        return false;
    }
    if (!cell.isEmpty() || !row.isEmpty())
        endRow();
    if (rows.isEmpty())
        return true;
    table->header.clear();
    for (const QString& caption : rows.takeFirst())
        table->header << CellText(caption);
    lines.removeFirst();
    table->rows = rows;
    table->lines = lines;
    return true;
}

Table ReadTable(const QString& path)
{
    Table t;
    QFile file(path);
    if (!file.exists()) {
        t.error = QStringLiteral("文件“%1”不存在").arg(FileName(path));
        return t;
    }
    if (file.size() > kMaxFileSize) {
        t.error = QStringLiteral("文件“%1”太大，不是订单列表文件").arg(FileName(path));
        return t;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        t.error = QStringLiteral("无法读取文件“%1”：%2").arg(FileName(path), file.errorString());
        return t;
    }
    const QByteArray bytes = file.readAll();
    QString text;
    if (!DecodeText(bytes, &text)) {
        t.error = QStringLiteral("文件“%1”不是订单列表文件（文字编码无法识别，应为GBK或UTF-8的CSV文件）").arg(FileName(path));
        return t;
    }
    if (!ParseCsv(text, &t)) {
        t.error = QStringLiteral("文件“%1”格式有误：%2").arg(FileName(path), t.error);
        t.header.clear();
        t.rows.clear();
        t.lines.clear();
    }
    return t;
}

MarketFiles Read(const QString& pathA, const QString& pathB)
{
    using namespace MarketOrderRules;
    MarketFiles result;
    const Table a = ReadTable(pathA), b = ReadTable(pathB);
    for (const Table* t : {&a, &b})
        if (!t->error.isEmpty()) {
            result.Refusal = t->error;
            return result;
        }
    const Kind ka = KindOf(a), kb = KindOf(b);
    for (const auto& [t, k, path] : {std::tuple{&a, ka, pathA}, std::tuple{&b, kb, pathB}}) {
        if (t->header.isEmpty()) {
            result.Refusal = QStringLiteral("文件“%1”是空的，不是订单列表文件").arg(FileName(path));
            return result;
        }
        if (k == Kind::None) {
            result.Refusal = QStringLiteral("文件“%1”不是订单列表文件：第一行应是“订单编号”“买家会员名”等列名（订单文件）"
                                            "或“订单编号”“标题”“价格”“购买数量”等列名（宝贝明细文件）")
                                 .arg(FileName(path));
            return result;
        }
    }
    if (ka == kb) {
        result.Refusal = ka == Kind::Orders
                             ? QStringLiteral("两个文件都是订单文件，请选择一个订单文件和一个宝贝明细文件")
                             : QStringLiteral("两个文件都是宝贝明细文件，请选择一个订单文件和一个宝贝明细文件");
        return result;
    }
    const Table& orders = ka == Kind::Orders ? a : b;
    const Table& items = ka == Kind::Orders ? b : a;
    const QString ordersName = FileName(ka == Kind::Orders ? pathA : pathB);
    const QString itemsName = FileName(ka == Kind::Orders ? pathB : pathA);

    const Columns oc(orders.header), ic(items.header);
    const QString o1 = QStringLiteral("订单编号"), nick = QStringLiteral("买家会员名"),
                  paid = QStringLiteral("买家实际支付金额"), state = QStringLiteral("订单状态"),
                  created = QStringLiteral("订单创建时间"), title = QStringLiteral("标题"), price = QStringLiteral("价格"),
                  amount = QStringLiteral("购买数量"), attrs = QStringLiteral("商品属性");
    if (const QString m = oc.Missing({o1, nick, paid, state, created}); !m.isEmpty()) {
        result.Refusal = QStringLiteral("订单文件“%1”缺少“%2”列，不能导入").arg(ordersName, m);
        return result;
    }
    if (const QString m = ic.Missing({o1, title, price, amount}); !m.isEmpty()) {
        result.Refusal = QStringLiteral("宝贝明细文件“%1”缺少“%2”列，不能导入").arg(itemsName, m);
        return result;
    }

    // The orders, each with the first reason it cannot be used.
    QList<MarketFileOrder> all;
    QStringList reasons;
    QHash<QString, int> byId;
    auto refuse = [&](int index, const QString& reason) {
        if (reasons[index].isEmpty())
            reasons[index] = reason;
    };
    for (int r = 0; r < orders.rows.size(); ++r) {
        const QStringList& row = orders.rows[r];
        const QString where = QStringLiteral("订单文件第%1行：").arg(orders.lines[r]);
        MarketFileOrder o;
        o.OrderId = OrderNumber(oc.Cell(row, o1));
        if (o.OrderId.isEmpty()) {
            result.Problems << MarketFileProblem{QString(), where + QStringLiteral("没有订单编号")};
            continue;
        }
        if (const auto seen = byId.constFind(o.OrderId); seen != byId.constEnd()) {
            refuse(*seen, where + QStringLiteral("订单%1在订单文件中出现了不止一次").arg(o.OrderId));
            continue;
        }
        o.NickName = oc.Cell(row, nick);
        o.UserName = oc.Cell(row, QStringLiteral("收货人姓名"));
        o.PostType = oc.Cell(row, QStringLiteral("运送方式"));
        o.RemarkState = oc.Cell(row, QStringLiteral("评价状态"));
        QString reason;
        const QString stateText = oc.Cell(row, state);
        o.State = KnownState(stateText);
        if (o.State.isEmpty())
            reason = QStringLiteral("订单状态“%1”无法识别").arg(stateText);
        const QString timeText = oc.Cell(row, created);
        o.OrderDate = ParseOrderTime(timeText);
        if (reason.isEmpty() && !o.OrderDate.isValid())
            reason = QStringLiteral("订单创建时间“%1”无法识别").arg(timeText);
        if (reason.isEmpty())
            reason = CheckNumber(oc.Cell(row, paid), Number::Total, &o.TotalPrice);
        const QString fee = oc.Cell(row, QStringLiteral("买家应付邮费"));
        if (reason.isEmpty() && !fee.isEmpty())
            reason = CheckNumber(fee, Number::PostFee, &o.PostFee);
        byId.insert(o.OrderId, int(all.size()));
        all << o;
        reasons << (reason.isEmpty() ? QString() : where + reason);
    }

    // The items, in file order, to their orders.
    for (int r = 0; r < items.rows.size(); ++r) {
        const QStringList& row = items.rows[r];
        const QString where = QStringLiteral("宝贝明细文件第%1行：").arg(items.lines[r]);
        const QString id = OrderNumber(ic.Cell(row, o1));
        if (id.isEmpty()) {
            result.Problems << MarketFileProblem{QString(), where + QStringLiteral("没有订单编号")};
            continue;
        }
        const auto at = byId.constFind(id);
        if (at == byId.constEnd()) {
            result.Problems << MarketFileProblem{id, where + QStringLiteral("订单%1不在订单文件中").arg(id)};
            continue;
        }
        MarketFileLine line;
        line.PdtName = ic.Cell(row, title);
        line.StyleStr = StyleText(ic.Cell(row, attrs));
        QString reason;
        if (line.PdtName.isEmpty())
            reason = QStringLiteral("没有宝贝标题");
        if (reason.isEmpty())
            reason = CheckNumber(ic.Cell(row, price), Number::Price, &line.Price);
        if (reason.isEmpty())
            reason = CheckNumber(ic.Cell(row, amount), Number::Amount, &line.Amount);
        if (!reason.isEmpty())
            refuse(*at, where + reason);
        all[*at].Lines << line;
    }

    for (int i = 0; i < all.size(); ++i) {
        if (reasons[i].isEmpty() && all[i].Lines.isEmpty())
            reasons[i] = QStringLiteral("宝贝明细文件中没有订单%1的宝贝").arg(all[i].OrderId);
        if (reasons[i].isEmpty())
            result.Orders << all[i];
        else
            result.Problems << MarketFileProblem{all[i].OrderId, reasons[i]};
    }
    return result;
}

} // namespace MarketOrderFiles
