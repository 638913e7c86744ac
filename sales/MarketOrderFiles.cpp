// Reading of the marketplace's downloaded order lists (orders file and items file).
#include "sales/MarketOrderFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <utility>
#include <vector>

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

QString ClosedState() { return QStringLiteral("交易关闭"); }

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
    case Number::Refund:
        return QStringLiteral("退款金额");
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
    case Number::Refund:
        return 1e9;
    }
    return 0;
}

// "1,234.50" -> "1234.50"; other commas stay (and make the text no number).
QString WithoutThousands(const QString& text)
{
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    if (text.contains(QLatin1Char(',')) && grouped.match(text).hasMatch()) {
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
        v = WithoutThousands(t).toDouble(&ok); // the C locale's form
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
    // Making a local time from its fields asks the system for the time zone each time
    // (a file look-up per order); the orders of one day share the day's offset from UTC
    // instead, the same instant, unless the clock moved that day.
    thread_local QDate day;
    thread_local int offset = 0;
    thread_local bool oneOffset = false;
    if (date != day) {
        day = date;
        const QDateTime start(date, QTime(0, 0)), end(date, QTime(23, 59, 59));
        offset = start.offsetFromUtc();
        oneOffset = start.isValid() && end.isValid() && end.offsetFromUtc() == offset;
    }
    if (oneOffset)
        return QDateTime(date, time, Qt::OffsetFromUTC, offset);
    return QDateTime(date, time);
}

QString CheckOrderTime(const QString& text, const QString& caption, QDateTime* out, const QDate& today)
{
    const QDateTime t = ParseOrderTime(text);
    if (!t.isValid())
        return QStringLiteral("%1“%2”无法识别").arg(caption, text);
    if (t.date() > today.addDays(1))
        return QStringLiteral("%1“%2”是将来的时间，网店导出的订单不会有这样的时间（请检查文件，或电脑的日期是否正确）")
            .arg(caption, text);
    if (t.date().year() < 2000)
        return QStringLiteral("%1“%2”早于2000年，网店导出的订单不会有这样的时间").arg(caption, text);
    if (out)
        *out = t;
    return QString();
}

bool IsSpreadsheetNumber(const QString& text)
{
    static const QRegularExpression exponent(QStringLiteral("^[+-]?\\d+(?:[.,]\\d*)?[eE][+-]?\\d+$"));
    return exponent.match(text.trimmed()).hasMatch();
}

QString SpreadsheetNumberReason(const QString& text)
{
    return QStringLiteral("订单编号“%1”已被电子表格软件改成了科学计数法，原来的订单编号已经丢失。"
                          "请重新从网店导出订单文件，不要用电子表格软件打开后再保存")
        .arg(text.trimmed());
}

namespace {
// The position of the first colon (":" or "：") in `text`, or -1.
qsizetype ColonAt(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char(':') || text[i] == QChar(0xFF1A))
            return i;
    return -1;
}
} // namespace

QList<StylePair> StylePairs(const QString& text)
{
    QList<StylePair> pairs;
    QString separated = text;
    separated.replace(QChar(0xFF1B), QLatin1Char(';')); // "；"
    for (const QString& part : separated.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Within one part, "/" ends a pair only where the next piece names a group.
        bool partHasPair = false;
        for (const QString& rawPiece : part.split(QLatin1Char('/'))) {
            const QString piece = rawPiece.trimmed();
            const qsizetype colon = ColonAt(piece);
            if (colon < 0) {
                if (piece.isEmpty())
                    continue;
                if (partHasPair) {
                    // A piece of the value before: "红色/白色拼接", "175/92A".
                    StylePair& last = pairs.last();
                    last.Value = last.Value.isEmpty() ? piece : last.Value + QLatin1Char('/') + piece;
                } else {
                    pairs << StylePair{piece, QString()};
                    partHasPair = true;
                }
                continue;
            }
            pairs << StylePair{piece.left(colon).trimmed(), piece.mid(colon + 1).trimmed()};
            partHasPair = true;
        }
    }
    return pairs;
}

QString PairText(const StylePair& pair) { return pair.Group + QLatin1Char(':') + pair.Value; }

QString JoinStylePairs(const QList<StylePair>& pairs)
{
    QStringList out;
    for (const StylePair& p : pairs)
        out << PairText(p);
    return out.join(QLatin1Char('/'));
}

} // namespace MarketOrderRules

// ---- Files -------------------------------------------------------------------------------

namespace MarketOrderFiles {

namespace {

// Files larger than this are no order lists (a year of a busy shop is about 100 MB).
constexpr qint64 kMaxFileSize = qint64(2) * 1024 * 1024 * 1024;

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

// "颜色分类：红色/白色拼接；尺码：175/92A" -> "颜色分类:红色/白色拼接/尺码:175/92A".
QString StyleText(const QString& attributes)
{
    return MarketOrderRules::JoinStylePairs(MarketOrderRules::StylePairs(CellText(attributes)));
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

Kind KindOf(const QStringList& header)
{
    if (!header.contains(QStringLiteral("订单编号")))
        return Kind::None;
    int orders = 0, items = 0;
    for (const QString& c : header) {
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
    // The positions of the captions the file has.
    QList<int> Indexes(const QStringList& captions) const
    {
        QList<int> out;
        for (const QString& c : captions)
            if (const int i = m_index.value(c, -1); i >= 0)
                out << i;
        return out;
    }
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

// CSV split as the text comes, piece by piece: rows are handed on as they end, each with
// the line where it starts. Comma separated, or tab separated when the first line has
// tabs and no commas; quotes around cells, "" inside them, line breaks inside quoted
// cells (CR LF counts as one). Rows whose cells are all blank are dropped.
class CsvSplitter {
public:
    // `row` gets the cells and the line; returning false stops the splitting.
    explicit CsvSplitter(std::function<bool(QStringList&, int)> row) : m_row(std::move(row)) {}
    // Only these columns' texts are kept (the others come as empty cells); empty: all.
    void SetWanted(const QList<int>& columns)
    {
        m_wanted.clear();
        for (int c : columns)
            if (c >= 0) {
                if (c >= m_wanted.size())
                    m_wanted.resize(c + 1, false);
                m_wanted[c] = true;
            }
    }

    // False once the row handler asked to stop.
    bool Feed(QStringView text)
    {
        if (!m_sepKnown) {
            m_pending += text;
            const qsizetype end = m_pending.indexOf(QLatin1Char('\n'));
            if (end < 0)
                return true;
            return DecideAndFeedPending(end);
        }
        const qsizetype n = text.size();
        qsizetype i = 0;
        while (i < n) {
            // A run of plain characters goes into the cell at once.
            qsizetype j = i;
            if (m_quoted && !m_quotePending) {
                while (j < n && text[j] != QLatin1Char('"') && text[j] != QLatin1Char('\r') && text[j] != QLatin1Char('\n'))
                    ++j;
                if (j > i)
                    m_crInQuote = false;
            } else if (!m_quoted) {
                while (j < n && text[j] != QLatin1Char('"') && text[j] != m_sep && text[j] != QLatin1Char('\r')
                       && text[j] != QLatin1Char('\n'))
                    ++j;
                if (j > i) {
                    m_afterCr = false;
                    for (qsizetype k = i; k < j && !m_cellStarted; ++k)
                        m_cellStarted = !text[k].isSpace();
                }
            }
            if (j > i) {
                if (Keeping())
                    m_cell.append(text.mid(i, j - i));
                i = j;
                continue;
            }
            if (!Char(text[i++]))
                return false;
        }
        return true;
    }
    // Ends the text; false with `error` for a quote that never closed.
    bool Finish(QString* error)
    {
        if (!m_sepKnown && !DecideAndFeedPending(m_pending.size()))
            return true;
        if (m_quotePending) {
            m_quotePending = false;
            m_quoted = false;
        }
        if (m_quoted) {
            if (error)
                *error = QStringLiteral("第%1行的引号没有结束").arg(m_quoteLine);
            return false;
        }
        if (!m_cell.isEmpty() || !m_cells.isEmpty())
            EndRow();
        return true;
    }

private:
    bool DecideAndFeedPending(qsizetype firstLineEnd)
    {
        const QStringView firstLine = QStringView(m_pending).left(firstLineEnd);
        m_sep = firstLine.contains(QLatin1Char('\t')) && !firstLine.contains(QLatin1Char(',')) ? QLatin1Char('\t')
                                                                                                : QLatin1Char(',');
        m_sepKnown = true;
        const QString pending = std::move(m_pending);
        m_pending.clear();
        return Feed(pending);
    }

    bool Char(QChar c)
    {
        if (m_quoted) {
            if (m_quotePending) {
                m_quotePending = false;
                if (c == QLatin1Char('"')) {
                    if (Keeping())
                        m_cell += c; // "" inside quotes
                    return true;
                }
                m_quoted = false; // the closing quote; this character is read outside
            } else if (c == QLatin1Char('"')) {
                m_quotePending = true;
                return true;
            } else {
                if (c == QLatin1Char('\n')) {
                    if (m_crInQuote) { // CR LF is one line break
                        m_crInQuote = false;
                        return true;
                    }
                    ++m_line;
                } else if (c == QLatin1Char('\r')) {
                    ++m_line;
                    m_crInQuote = true;
                    if (Keeping())
                        m_cell += QLatin1Char('\n');
                    return true;
                }
                m_crInQuote = false;
                if (Keeping())
                    m_cell += c;
                return true;
            }
        }
        const bool afterCr = m_afterCr;
        m_afterCr = false;
        if (c == QLatin1Char('"') && !m_cellStarted) {
            m_quoted = true;
            m_crInQuote = false;
            m_cellStarted = true;
            m_quoteLine = m_line;
        } else if (c == m_sep) {
            EndCell();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\n') && afterCr)
                return true; // the LF of CR LF
            m_afterCr = c == QLatin1Char('\r');
            const bool go = EndRow();
            ++m_line;
            m_rowLine = m_line;
            return go;
        } else {
            if (Keeping())
                m_cell += c;
            if (!c.isSpace())
                m_cellStarted = true;
        }
        return true;
    }
    bool Keeping() const { return m_wanted.isEmpty() || (m_column < m_wanted.size() && m_wanted[m_column]); }
    void EndCell()
    {
        m_cells << (Keeping() ? m_cell : QString());
        m_cell.clear();
        m_cellStarted = false;
        ++m_column;
    }
    bool EndRow()
    {
        EndCell();
        bool empty = true;
        for (qsizetype c = 0; c < m_cells.size() && empty; ++c)
            for (const QChar ch : m_cells[c])
                if (!ch.isSpace()) {
                    empty = false;
                    break;
                }
        bool go = true;
        if (!empty)
            go = m_row(m_cells, m_rowLine);
        m_cells.clear();
        m_column = 0;
        return go;
    }

    std::function<bool(QStringList&, int)> m_row;
    bool m_sepKnown = false;
    QString m_pending;
    QChar m_sep = QLatin1Char(',');
    bool m_quoted = false, m_quotePending = false, m_crInQuote = false, m_afterCr = false, m_cellStarted = false;
    QString m_cell;
    QStringList m_cells;
    QList<bool> m_wanted;
    int m_column = 0;
    int m_line = 1, m_rowLine = 1, m_quoteLine = 0;
};

enum class Encoding { Utf8, Utf16LE, Utf16BE, Gb18030 };

QStringDecoder DecoderFor(Encoding e)
{
    switch (e) {
    case Encoding::Utf8:
        return QStringDecoder(QStringDecoder::Utf8);
    case Encoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE);
    case Encoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE);
    case Encoding::Gb18030:
        break;
    }
    QStringDecoder gb("GB18030");
    return gb.isValid() ? std::move(gb) : QStringDecoder("GBK");
}

// One file of the pair: its encoding, its header row, and passes over its rows.
class CsvFile {
public:
    CsvFile(const QString& path, qint64 chunkBytes) : m_path(path), m_chunk(qMax<qint64>(chunkBytes, 16)) {}

    QString Path() const { return m_path; }
    QString Name() const { return FileName(m_path); }
    qint64 Size() const { return m_size; }
    const QStringList& Header() const { return m_header; }

    // Opens the file, finds its text encoding (a file that is UTF-8 throughout is read as
    // UTF-8, else as GBK; a byte-order mark decides) and reads its header row. Empty when
    // it can, else the refusal.
    QString Open(const std::function<bool(qint64)>& progress, bool* stopped)
    {
        QFile file(m_path);
        if (!file.exists())
            return QStringLiteral("文件“%1”不存在").arg(Name());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("无法读取文件“%1”：%2").arg(Name(), file.errorString());
        m_size = file.size();
        const QByteArray start = file.peek(3);
        if (start.startsWith("\xEF\xBB\xBF")) {
            m_encoding = Encoding::Utf8;
            m_skip = 3;
        } else if (start.startsWith("\xFF\xFE")) {
            m_encoding = Encoding::Utf16LE;
            m_skip = 2;
        } else if (start.startsWith("\xFE\xFF")) {
            m_encoding = Encoding::Utf16BE;
            m_skip = 2;
        } else {
            m_encoding = IsUtf8(file, progress, stopped) ? Encoding::Utf8 : Encoding::Gb18030;
            if (*stopped)
                return QString();
        }
        // The header row: the first row of the file.
        return Rows([&](QStringList& row, int) {
            for (const QString& caption : row)
                m_header << CellText(caption);
            return false;
        }, true, {}, stopped);
    }

    // Hands every row after the header (with `withHeader`, the header row too) to `row`
    // (cells and line), until it returns false; `progress` gets the bytes read of this
    // pass. Returns the refusal when the file cannot be read (text that does not decode,
    // a quote that never closes); `stopped` set when progress asked to stop.
    QString Rows(const std::function<bool(QStringList&, int)>& row, bool withHeader,
                 const std::function<bool(qint64)>& progress, bool* stopped, const QList<int>& wanted = {}) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("无法读取文件“%1”：%2").arg(Name(), file.errorString());
        file.seek(m_skip);
        QStringDecoder decoder = DecoderFor(m_encoding);
        const QString undecodable =
            QStringLiteral("文件“%1”不是订单列表文件（文字编码无法识别，应为GBK或UTF-8的CSV文件）").arg(Name());
        if (!decoder.isValid())
            return undecodable;
        bool first = true;
        CsvSplitter* me = nullptr;
        CsvSplitter splitter([&](QStringList& cells, int line) {
            if (first) {
                first = false;
                if (!wanted.isEmpty())
                    me->SetWanted(wanted); // the data rows: only the cells read
                if (!withHeader)
                    return true;
            }
            return row(cells, line);
        });
        me = &splitter;
        qint64 done = m_skip;
        while (!file.atEnd()) {
            const QByteArray bytes = file.read(m_chunk);
            if (bytes.isEmpty())
                break;
            done += bytes.size();
            const QString text = decoder.decode(bytes);
            if (decoder.hasError() || text.contains(QChar(0)))
                return undecodable;
            if (!splitter.Feed(text))
                return QString(); // the handler has what it wanted
            if (progress && !progress(done)) {
                *stopped = true;
                return QString();
            }
        }
        QString error;
        if (!splitter.Finish(&error))
            return QStringLiteral("文件“%1”格式有误：%2").arg(Name(), error);
        return QString();
    }

private:
    // True when the whole file is UTF-8.
    bool IsUtf8(QFile& file, const std::function<bool(qint64)>& progress, bool* stopped) const
    {
        QStringDecoder decoder(QStringDecoder::Utf8);
        file.seek(0);
        qint64 done = 0;
        while (!file.atEnd()) {
            const QByteArray bytes = file.read(m_chunk);
            if (bytes.isEmpty())
                break;
            done += bytes.size();
            const QString text = decoder.decode(bytes); // decoded only when taken as text
            if (decoder.hasError())
                return false;
            if (progress && !progress(done)) {
                *stopped = true;
                return true;
            }
        }
        return true;
    }

    QString m_path;
    qint64 m_chunk;
    qint64 m_size = 0;
    Encoding m_encoding = Encoding::Utf8;
    qint64 m_skip = 0;
    QStringList m_header;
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
        return decode(DecoderFor(Encoding::Utf8), 3);
    if (bytes.startsWith("\xFF\xFE"))
        return decode(DecoderFor(Encoding::Utf16LE), 2);
    if (bytes.startsWith("\xFE\xFF"))
        return decode(DecoderFor(Encoding::Utf16BE), 2);
    if (decode(DecoderFor(Encoding::Utf8), 0))
        return true;
    return decode(DecoderFor(Encoding::Gb18030), 0);
}

bool ParseCsv(const QString& text, Table* table)
{
    QList<QStringList> rows;
    QList<int> lines;
    CsvSplitter splitter([&](QStringList& cells, int line) {
        rows << cells;
        lines << line;
        return true;
    });
    splitter.Feed(text);
    if (!splitter.Finish(&table->error))
        return false;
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
    CsvFile file(path, 256 * 1024);
    bool stopped = false;
    t.error = file.Open({}, &stopped);
    if (!t.error.isEmpty())
        return t;
    t.header = file.Header();
    if (const QString why = file.Rows([&](QStringList& cells, int line) {
            t.rows << cells;
            t.lines << line;
            return true;
        }, false, {}, &stopped); !why.isEmpty()) {
        t = Table();
        t.error = why;
    }
    return t;
}

namespace {

// Hands the free memory of the C library's heaps back to the system (glibc keeps it for
// the process otherwise); nothing elsewhere.
void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// One row of the items file as the reading keeps it until its order is read. Its texts
// are kept once in the reading's table of texts (names, styles and states repeat over
// the file) and named here by their place there; -1 is an empty text.
struct ItemRow {
    double Price = 0, Amount = 0;
    int PdtName = -1, StyleStr = -1, State = -1, Reason = -1;
    int Next = -1; // the next item of the same order
};

// What the reading keeps of one order number until its order is read.
struct NumberSeen {
    bool Listed = false; // in the orders file
    int Second = 0;      // the line of its second row in the orders file (0: once; -1: handed on)
    int First = -1, Last = -1; // its first and last item (-1: none, or taken by its order)
};

// The order numbers of a pair, kept small: the whole reading holds every number of the
// files at once (169,000 in a 50 MB file). The marketplace's numbers are digits, kept as
// 64-bit numbers; any other text (a number with a leading zero or a quote, one a
// spreadsheet changed) as itself.
class OrderNumbers {
public:
    NumberSeen* Find(const QString& id)
    {
        quint64 n = 0;
        if (AsNumber(id, &n)) {
            const auto it = m_numbers.find(n);
            return it == m_numbers.end() ? nullptr : &*it;
        }
        const auto it = m_texts.find(id);
        return it == m_texts.end() ? nullptr : &*it;
    }
    // The number's entry, made when it has none.
    NumberSeen& Get(const QString& id)
    {
        quint64 n = 0;
        if (AsNumber(id, &n))
            return m_numbers[n];
        return m_texts[id];
    }

private:
    // Digits only, 1 to 19 of them, without a leading zero ("007" stays a text, so that it
    // never meets "7"); 19 digits always fit in 64 bits.
    static bool AsNumber(const QString& id, quint64* n)
    {
        const qsizetype size = id.size();
        if (size < 1 || size > 19 || (size > 1 && id.at(0) == QLatin1Char('0')))
            return false;
        quint64 v = 0;
        for (const QChar c : id) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            v = v * 10 + quint64(c.unicode() - '0');
        }
        *n = v;
        return true;
    }

    QHash<quint64, NumberSeen> m_numbers;
    QHash<QString, NumberSeen> m_texts;
};

class PairReader {
public:
    PairReader(const QString& a, const QString& b, const Handlers& handlers, qint64 chunk)
        : m_a(a, chunk), m_b(b, chunk), m_handlers(handlers)
    {
    }

    ReadEnd Read(QString* refusal)
    {
        using namespace MarketOrderRules;
        // The bytes of every pass: each file's encoding is checked over the whole file,
        // the orders file is read twice and the items file once.
        qint64 sizes[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const QFileInfo info(i == 0 ? m_a.Path() : m_b.Path());
            sizes[i] = info.exists() ? info.size() : 0;
            if (sizes[i] > kMaxFileSize) {
                *refusal = QStringLiteral("文件“%1”太大，不是订单列表文件").arg(info.fileName());
                return ReadEnd::Refused;
            }
        }
        // Until the files are known, the larger is taken for the orders file.
        m_total = Work(sizes[0] + sizes[1], std::max(sizes[0], sizes[1]), std::min(sizes[0], sizes[1]));
        for (CsvFile* f : {&m_a, &m_b}) {
            const QString why = f->Open(Tell(kCheckCost), &m_stopped);
            if (m_stopped)
                return ReadEnd::Stopped;
            if (!why.isEmpty()) {
                *refusal = why;
                return ReadEnd::Refused;
            }
            m_base += kCheckCost * f->Size();
        }
        const Kind ka = KindOf(m_a.Header()), kb = KindOf(m_b.Header());
        for (const auto& [f, k] : {std::pair{&m_a, ka}, std::pair{&m_b, kb}}) {
            if (f->Header().isEmpty()) {
                *refusal = QStringLiteral("文件“%1”是空的，不是订单列表文件").arg(f->Name());
                return ReadEnd::Refused;
            }
            if (k == Kind::None) {
                *refusal = QStringLiteral("文件“%1”不是订单列表文件：第一行应是“订单编号”“买家会员名”等列名（订单文件）"
                                          "或“订单编号”“标题”“价格”“购买数量”等列名（宝贝明细文件）")
                               .arg(f->Name());
                return ReadEnd::Refused;
            }
        }
        if (ka == kb) {
            *refusal = ka == Kind::Orders ? QStringLiteral("两个文件都是订单文件，请选择一个订单文件和一个宝贝明细文件")
                                          : QStringLiteral("两个文件都是宝贝明细文件，请选择一个订单文件和一个宝贝明细文件");
            return ReadEnd::Refused;
        }
        const CsvFile& orders = ka == Kind::Orders ? m_a : m_b;
        const CsvFile& items = ka == Kind::Orders ? m_b : m_a;
        m_total = Work(m_a.Size() + m_b.Size(), orders.Size(), items.Size());
        m_base = std::min(m_base, m_total);
        const Columns oc(orders.Header()), ic(items.Header());
        if (const QString m = oc.Missing({m_number, m_nick, m_paid, m_state, m_created}); !m.isEmpty()) {
            *refusal = QStringLiteral("订单文件“%1”缺少“%2”列，不能导入").arg(orders.Name(), m);
            return ReadEnd::Refused;
        }
        if (const QString m = ic.Missing({m_number, m_title, m_price, m_amount}); !m.isEmpty()) {
            *refusal = QStringLiteral("宝贝明细文件“%1”缺少“%2”列，不能导入").arg(items.Name(), m);
            return ReadEnd::Refused;
        }

        // First pass over the orders: the numbers, and the line of a number's second row.
        if (const QString why = orders.Rows([&](QStringList& row, int line) {
                const QString id = OrderNumber(oc.Cell(row, m_number));
                if (id.isEmpty() || IsSpreadsheetNumber(id))
                    return true;
                NumberSeen& seen = m_numbers.Get(id);
                if (!seen.Listed)
                    seen.Listed = true;
                else if (seen.Second == 0)
                    seen.Second = line;
                return true;
            }, false, Tell(kNumbersCost), &m_stopped, oc.Indexes({m_number})); !why.isEmpty()) {
            *refusal = why;
            return ReadEnd::Refused;
        }
        if (m_stopped)
            return ReadEnd::Stopped;
        m_base += kNumbersCost * orders.Size();

        // The items, kept by order number; rows that belong to no order are refused.
        QList<MarketFileProblem> loose;
        const bool itemStates = ic.Has(m_state);
        if (const QString why = items.Rows([&](QStringList& row, int line) {
                const auto where = [line] { return QStringLiteral("宝贝明细文件第%1行：").arg(line); };
                const QString id = OrderNumber(ic.Cell(row, m_number));
                if (id.isEmpty()) {
                    loose << MarketFileProblem{QString(), where() + QStringLiteral("没有订单编号")};
                    return true;
                }
                const NumberSeen* listed = m_numbers.Find(id);
                if (!(listed && listed->Listed) && !IsSpreadsheetNumber(id)) {
                    loose << MarketFileProblem{id, where() + QStringLiteral("订单%1不在订单文件中").arg(id)};
                    return true;
                }
                ItemRow item;
                const QString title = ic.Cell(row, m_title);
                item.PdtName = Shared(title);
                item.StyleStr = Shared(StyleText(ic.Cell(row, m_attributes)));
                if (itemStates)
                    item.State = Shared(KnownState(ic.Cell(row, m_state)));
                QString reason;
                if (title.isEmpty())
                    reason = QStringLiteral("没有宝贝标题");
                const QString priceReason = CheckNumber(ic.Cell(row, m_price), Number::Price, &item.Price);
                const QString amountReason = CheckNumber(ic.Cell(row, m_amount), Number::Amount, &item.Amount);
                for (const QString& r : {priceReason, amountReason})
                    if (reason.isEmpty())
                        reason = r;
                if (!reason.isEmpty())
                    item.Reason = Kept(where() + reason);
                const int index = int(m_items.size());
                NumberSeen& chain = m_numbers.Get(id);
                if (chain.First < 0)
                    chain.First = index;
                else
                    m_items[chain.Last].Next = index;
                chain.Last = index;
                m_items.push_back(item);
                return true;
            }, false, Tell(kItemsCost), &m_stopped, ic.Indexes({m_number, m_title, m_attributes, m_state, m_price, m_amount}));
            !why.isEmpty()) {
            *refusal = why;
            return ReadEnd::Refused;
        }
        if (m_stopped)
            return ReadEnd::Stopped;
        m_base += kItemsCost * items.Size();
        m_shared.clear();

        // Nothing refuses the pair from here on: both files were read through.
        for (const MarketFileProblem& p : loose)
            Problem(p);
        loose.clear();

        const bool refunds = oc.Has(m_refund);
        const QString shopColumn = oc.Has(m_shopName) ? m_shopName : (oc.Has(m_shopId) ? m_shopId : QString());
        if (const QString why = orders.Rows([&](QStringList& row, int line) {
                const auto where = [line] { return QStringLiteral("订单文件第%1行：").arg(line); };
                MarketFileOrder o;
                o.OrderId = OrderNumber(oc.Cell(row, m_number));
                if (o.OrderId.isEmpty()) {
                    Problem(MarketFileProblem{QString(), where() + QStringLiteral("没有订单编号")});
                    return true;
                }
                const bool spreadsheet = IsSpreadsheetNumber(o.OrderId);
                int second = 0;
                if (!spreadsheet) {
                    NumberSeen* seen = m_numbers.Find(o.OrderId);
                    if (!seen || !seen->Listed || seen->Second < 0)
                        return true; // a later row of a number: its first row is refused
                    second = seen->Second;
                    seen->Second = -1; // handed on
                }
                o.NickName = oc.Cell(row, m_nick);
                o.UserName = oc.Cell(row, QStringLiteral("收货人姓名"));
                o.PostType = oc.Cell(row, QStringLiteral("运送方式"));
                o.RemarkState = oc.Cell(row, QStringLiteral("评价状态"));
                if (!shopColumn.isEmpty())
                    o.Shop = oc.Cell(row, shopColumn);
                QString reason;
                if (spreadsheet)
                    reason = SpreadsheetNumberReason(o.OrderId);
                if (reason.isEmpty() && second > 0)
                    reason = QStringLiteral("订单文件第%1行：订单%2在订单文件中出现了不止一次").arg(second).arg(o.OrderId);
                const QString stateText = oc.Cell(row, m_state);
                o.State = KnownState(stateText);
                if (o.State.isEmpty()) {
                    o.State = stateText;
                    if (reason.isEmpty())
                        reason = QStringLiteral("订单状态“%1”无法识别").arg(stateText);
                }
                if (const QString r = CheckOrderTime(oc.Cell(row, m_created), m_created, &o.OrderDate); reason.isEmpty())
                    reason = r;
                double paid = 0, refund = 0;
                if (const QString r = CheckNumber(oc.Cell(row, m_paid), Number::Total, &paid); reason.isEmpty())
                    reason = r;
                const QString fee = oc.Cell(row, QStringLiteral("买家应付邮费"));
                if (!fee.isEmpty())
                    if (const QString r = CheckNumber(fee, Number::PostFee, &o.PostFee); reason.isEmpty())
                        reason = r;
                const QString refundText = refunds ? oc.Cell(row, m_refund) : QString();
                if (!refundText.isEmpty())
                    if (const QString r = CheckNumber(refundText, Number::Refund, &refund); reason.isEmpty())
                        reason = r;
                if (!reason.isEmpty() && !reason.startsWith(QStringLiteral("订单文件第")))
                    reason = where() + reason;

                // Its items, in file order.
                QString itemReason;
                double closedValue = 0;
                bool anyOpen = false;
                if (NumberSeen* chain = m_numbers.Find(o.OrderId)) {
                    for (int i = chain->First; i >= 0; i = m_items[i].Next) {
                        const ItemRow& item = m_items[i];
                        MarketFileLine l{Text(item.PdtName), Text(item.StyleStr), item.Price, item.Amount, Text(item.State)};
                        if (itemReason.isEmpty())
                            itemReason = Text(item.Reason);
                        if (l.Closed())
                            closedValue += l.Price * l.Amount;
                        else
                            anyOpen = true;
                        o.Lines << l;
                    }
                    if (!spreadsheet)
                        chain->First = chain->Last = -1; // each order takes its items once
                }
                if (reason.isEmpty())
                    reason = itemReason;
                if (reason.isEmpty() && o.Lines.isEmpty())
                    reason = QStringLiteral("宝贝明细文件中没有订单%1的宝贝").arg(o.OrderId);
                const bool closedOrder = o.State == ClosedState();
                if (reason.isEmpty() && !closedOrder && !anyOpen)
                    reason = where() + QStringLiteral("订单%1的宝贝都已在网店交易关闭（退款），订单状态却是“%2”")
                                         .arg(o.OrderId, o.State);
                // What the seller received: the refunds are no sale. Without a refund column
                // the amount paid leaves out the lines the marketplace closed already; with
                // one it holds them, and the refund (or, none given, those lines) comes off.
                o.TotalPrice = paid;
                if (!closedOrder && refunds) {
                    const double less = refund > 0 ? refund : closedValue;
                    o.TotalPrice = std::max(0.0, paid - less);
                }
                if (reason.isEmpty()) {
                    if (m_handlers.Order)
                        m_handlers.Order(o);
                } else {
                    Problem(MarketFileProblem{o.OrderId, reason, true, o});
                }
                return true;
            }, false, Tell(kOrdersCost), &m_stopped,
            oc.Indexes({m_number, m_nick, m_paid, m_state, m_created, m_refund, m_shopName, m_shopId,
                        QStringLiteral("收货人姓名"), QStringLiteral("运送方式"), QStringLiteral("评价状态"),
                        QStringLiteral("买家应付邮费")}));
            !why.isEmpty()) {
            *refusal = why;
            return ReadEnd::Refused;
        }
        return m_stopped ? ReadEnd::Stopped : ReadEnd::Done;
    }

private:
    void Problem(MarketFileProblem p)
    {
        if (!m_handlers.Problem)
            return;
        // Where the reason was found, and the reason without its place and without the
        // order's number ("订单123…", "订单编号“8.8E+18”…"), which orders refused for the
        // same thing share.
        p.Cause = p.Reason;
        for (const QString& file : {QStringLiteral("订单文件第"), QStringLiteral("宝贝明细文件第")}) {
            const qsizetype colon = p.Reason.indexOf(QChar(0xFF1A)); // "："
            if (p.Reason.startsWith(file) && colon > 0) {
                p.Place = p.Reason.left(colon);
                p.Cause = p.Reason.mid(colon + 1);
            }
        }
        if (!p.OrderId.isEmpty())
            p.Cause.remove(QStringLiteral("“%1”").arg(p.OrderId))
                .replace(QStringLiteral("订单") + p.OrderId, QStringLiteral("订单"));
        m_handlers.Problem(p);
    }

    // The work of a whole reading: the encoding check of `both` bytes, the orders file's
    // numbers, the items, and the orders handed on.
    static qint64 Work(qint64 both, qint64 orders, qint64 items)
    {
        return kCheckCost * both + kNumbersCost * orders + kItemsCost * items + kOrdersCost * orders;
    }

    // The progress of a pass that takes `cost` a byte, as work of the whole reading.
    std::function<bool(qint64)> Tell(qint64 cost)
    {
        if (!m_handlers.Progress)
            return {};
        return [this, cost](qint64 done) {
            // Never backwards: a file read again in another encoding counts once.
            m_told = std::max(m_told, std::min(m_base + cost * done, m_total));
            return m_handlers.Progress(m_told, m_total);
        };
    }

    // The place of a repeated text in the table of texts, kept there once; -1: empty.
    int Shared(const QString& text)
    {
        if (text.isEmpty())
            return -1;
        const auto it = m_shared.constFind(text);
        if (it != m_shared.constEnd())
            return *it;
        const int index = Kept(text);
        m_shared.insert(text, index);
        return index;
    }
    // `text` kept in the table of texts; its place there.
    int Kept(const QString& text)
    {
        m_texts.push_back(text);
        return int(m_texts.size()) - 1;
    }
    QString Text(int index) const { return index < 0 ? QString() : m_texts[size_t(index)]; }

    // What a byte of each pass takes, about, so that the progress follows the time: measured
    // on a seller's pair of 50 and 30 MB in GBK stored by PdtOrderDao::StoreMarketFiles
    // (numbers 22 ns a byte, items 110, orders with their storing 240; the encoding check
    // decodes a UTF-8 file at a fifth of the numbers' pace and stops at once in a GBK one).
    static constexpr qint64 kCheckCost = 1, kNumbersCost = 4, kItemsCost = 20, kOrdersCost = 45;

    CsvFile m_a, m_b;
    const Handlers& m_handlers;
    bool m_stopped = false;
    qint64 m_base = 0, m_total = 0, m_told = 0;
    OrderNumbers m_numbers;
    std::vector<ItemRow> m_items;
    std::vector<QString> m_texts;    // the items' texts, each repeated one once
    QHash<QString, int> m_shared;    // a repeated text -> its place in m_texts (while the items are read)
    const QString m_number = QStringLiteral("订单编号"), m_nick = QStringLiteral("买家会员名"),
                  m_paid = QStringLiteral("买家实际支付金额"), m_state = QStringLiteral("订单状态"),
                  m_created = QStringLiteral("订单创建时间"), m_title = QStringLiteral("标题"),
                  m_price = QStringLiteral("价格"), m_amount = QStringLiteral("购买数量"),
                  m_attributes = QStringLiteral("商品属性"), m_refund = QStringLiteral("退款金额"),
                  m_shopName = QStringLiteral("店铺名称"), m_shopId = QStringLiteral("店铺Id");
};

} // namespace

ReadEnd ReadPair(const QString& pathA, const QString& pathB, const Handlers& handlers, QString* refusal,
                 qint64 chunkBytes)
{
    QString why;
    ReadEnd end;
    {
        PairReader reader(pathA, pathB, handlers, chunkBytes);
        end = reader.Read(&why);
    }
    // What the reading held (every order number and item of the files) goes back to the
    // system: the C library keeps freed memory for the process, most of it in pieces
    // between blocks still in use, where it would stay long after a large pair.
    ReturnFreedMemory();
    if (refusal)
        *refusal = why;
    return end;
}

MarketFiles Read(const QString& pathA, const QString& pathB)
{
    MarketFiles result;
    Handlers h;
    h.Order = [&](const MarketFileOrder& o) { result.Orders << o; };
    h.Problem = [&](const MarketFileProblem& p) { result.Problems << p; };
    if (ReadPair(pathA, pathB, h, &result.Refusal) != ReadEnd::Done) {
        result.Orders.clear();
        result.Problems.clear();
    }
    return result;
}

} // namespace MarketOrderFiles
