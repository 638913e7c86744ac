/*
 * Reads a report project (UTF-8 text with one statement per line) into a ReportProject of reports,
 * each with one page of placed items and at most one data region. SplitWords breaks a line into
 * words, Parser dispatches on the first word and keeps the state that spans lines (header seen,
 * paper set, inside a region, inside its footer), and Attributes hands out key=value and flag
 * words and refuses leftovers. Any SyntaxError is rethrown as a ReportError naming the file and
 * the line. The ReportProject methods then look up reports and pages and change texts and heights
 * before a ReportDocument is made; text targets that could not be found are collected and raised
 * by CheckTexts.
 */
#include "platform/report/ReportProject.h"

#include "core/AppPaths.h"
#include "platform/report/ReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <cmath>

namespace {

// Header word that the first statement of every project must carry, followed by the version 1.
const QString kMagic = QStringLiteral("vendrel-report");

// One word of a statement: a bare word, a quoted text, or key=value (the value may be
// quoted). `quoted` tells a quoted text from a bare word of the same letters.
struct Word {
    // Set from the text before the first '=' of a word, when that '=' comes before any quote.
    QString key;   // empty unless key=value
    QString value;
    // True only for a word without a key that contained a quote, so "left" in quotes is quoted but
    // align="left" is not.
    bool quoted = false;
};

// Why a statement cannot be read; turned into a ReportError with file and line.
struct SyntaxError {
    // Message in the user's language; Parse adds the file and the line.
    QString what;
};

// Words are split at unquoted blanks. Quoted pieces may sit inside a word and are joined to it:
// a"b c"d gives the one value ab cd. Inside quotes a backslash takes the next character literally.
// A quote left open, including one whose last character is a lone backslash, throws.
QList<Word> SplitWords(const QString& line)
{
    QList<Word> words;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && line.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        Word word;
        QString current;
        bool sawQuote = false;
        while (i < n && !line.at(i).isSpace()) {
            const QChar c = line.at(i);
            if (c == QLatin1Char('"')) {
                sawQuote = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar q = line.at(i++);
                    if (q == QLatin1Char('\\') && i < n) {
                        current += line.at(i++);
                    } else if (q == QLatin1Char('"')) {
                        closed = true;
                        break;
                    } else {
                        current += q;
                    }
                }
                if (!closed)
                    throw SyntaxError{QStringLiteral("引号不成对")};
            } else if (c == QLatin1Char('=') && word.key.isEmpty() && !sawQuote) {
                word.key = current;
                current.clear();
                ++i;
            } else {
                current += c;
                ++i;
            }
        }
        word.quoted = sawQuote && word.key.isEmpty();
        word.value = current;
        words.append(word);
    }
    return words;
}

// The attributes of one statement after its positional words.
class Attributes {
public:
    // A bare word becomes a flag (a key with no value) and key=value becomes a valued entry.
    // Quoted words and empty keys are refused as stray text, and a key given twice is refused.
    Attributes(const QList<Word>& words, qsizetype from)
    {
        for (qsizetype i = from; i < words.size(); ++i) {
            const Word& w = words.at(i);
            const QString key = w.key.isEmpty() ? w.value : w.key;
            if (key.isEmpty() || w.quoted)
                throw SyntaxError{QStringLiteral("多余的内容“%1”").arg(w.value)};
            if (m_values.contains(key))
                throw SyntaxError{QStringLiteral("属性“%1”重复").arg(key)};
            m_values.insert(key, w.key.isEmpty() ? std::optional<QString>() : std::optional<QString>(w.value));
        }
    }

    // Each getter removes the key it reads, which is what lets Finish spot unknown attributes. A
    // missing key returns the fallback unchecked, or throws when there is none; a flag, a
    // non-number, infinity or a negative value throws, so coordinates and sizes are never below
    // zero.
    double Number(const QString& key, std::optional<double> fallback = std::nullopt)
    {
        const auto it = m_values.find(key);
        if (it == m_values.end()) {
            if (fallback)
                return *fallback;
            throw SyntaxError{QStringLiteral("缺少属性“%1”").arg(key)};
        }
        const std::optional<QString> value = it.value();
        m_values.erase(it);
        bool ok = false;
        const double number = value ? value->toDouble(&ok) : 0;
        if (!ok || !std::isfinite(number) || number < 0)
            throw SyntaxError{QStringLiteral("属性“%1”不是有效的数值").arg(key)};
        return number;
    }

    // A missing key gives the fallback; a key written as a bare flag throws, because a value is
    // required.
    QString Text(const QString& key, const QString& fallback = QString())
    {
        const auto it = m_values.find(key);
        if (it == m_values.end())
            return fallback;
        const std::optional<QString> value = it.value();
        m_values.erase(it);
        if (!value)
            throw SyntaxError{QStringLiteral("属性“%1”缺少取值").arg(key)};
        return *value;
    }

    // True only for a bare word; giving a flag a value throws.
    bool Flag(const QString& key)
    {
        const auto it = m_values.find(key);
        if (it == m_values.end())
            return false;
        if (it.value())
            throw SyntaxError{QStringLiteral("属性“%1”不带取值").arg(key)};
        m_values.erase(it);
        return true;
    }

    // Defaults to left when align is absent; only the three lowercase words are accepted.
    ReportAlign Align()
    {
        const QString text = Text(QStringLiteral("align"), QStringLiteral("left"));
        if (text == QLatin1String("left"))
            return ReportAlign::Left;
        if (text == QLatin1String("center"))
            return ReportAlign::Center;
        if (text == QLatin1String("right"))
            return ReportAlign::Right;
        throw SyntaxError{QStringLiteral("对齐方式“%1”无效").arg(text)};
    }

    // Every attribute must have been used.
    void Finish() const
    {
        // Names one leftover key; which one comes first depends on the hash order.
        if (!m_values.isEmpty())
            throw SyntaxError{QStringLiteral("未知的属性“%1”").arg(m_values.keys().constFirst())};
    }

private:
    QHash<QString, std::optional<QString>> m_values;
};

QRectF ReadBox(Attributes& a)
{
    // All four of x, y, w and h are required; x and y may be zero, but width and height must be
    // above zero.
    const double x = a.Number(QStringLiteral("x")), y = a.Number(QStringLiteral("y"));
    const double w = a.Number(QStringLiteral("w")), h = a.Number(QStringLiteral("h"));
    if (w <= 0 || h <= 0)
        throw SyntaxError{QStringLiteral("宽度和高度必须大于零")};
    return QRectF(x, y, w, h);
}

void ReadTextLook(Attributes& a, ReportItem& item)
{
    // A size of 0, the default, makes painting use the project's font size.
    item.fontSize = a.Number(QStringLiteral("size"), 0.0);
    item.bold = a.Flag(QStringLiteral("bold"));
    item.wrap = a.Flag(QStringLiteral("wrap"));
    item.align = a.Align();
}

const QString& Positional(const QList<Word>& words, qsizetype index, const QString& what)
{
    // The word at index must exist and must not be key=value; a quoted word passes here, and
    // callers check quoting themselves.
    if (index >= words.size() || !words.at(index).key.isEmpty())
        throw SyntaxError{QStringLiteral("缺少%1").arg(what)};
    return words.at(index).value;
}

bool IsName(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Letters and digits of any script, underscore and dot are allowed; an empty text is not a
        // name.
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.')))
            return false;
    }
    return true;
}

// Reads the statements of a project; keeps its state between lines.
class Parser {
public:
    // Writes straight into the fields of the ReportProject being built, through references held
    // for the parser's lifetime.
    Parser(ReportUnit& unit, QString& family, double& size, QList<ReportDefinition>& reports)
        : m_unit(unit), m_family(family), m_size(size), m_reports(reports)
    {
    }

    void Statement(const QList<Word>& words)
    {
        // Every statement has at least one word, because Parse skips lines that are empty after
        // trimming.
        const QString& keyword = words.constFirst().value;
        if (words.constFirst().quoted || !words.constFirst().key.isEmpty())
            throw SyntaxError{QStringLiteral("语句应以关键字开头")};
        // Only the first statement is checked against the header, which must be exactly the magic
        // word and 1; after it, a header line is an unknown statement.
        if (!m_sawMagic) {
            if (keyword != kMagic || words.size() != 2 || words.at(1).value != QLatin1String("1"))
                throw SyntaxError{QStringLiteral("不是报表文件（缺少文件头 vendrel-report 1）")};
            m_sawMagic = true;
            return;
        }
        if (keyword == QLatin1String("units"))
            Units(words);
        else if (keyword == QLatin1String("paper"))
            Paper(words);
        else if (keyword == QLatin1String("font"))
            Font(words);
        else if (keyword == QLatin1String("report"))
            Report(words);
        else if (keyword == QLatin1String("page"))
            Page(words);
        else if (keyword == QLatin1String("text"))
            Text(words);
        else if (keyword == QLatin1String("label"))
            Label(words);
        else if (keyword == QLatin1String("line"))
            Line(words);
        else if (keyword == QLatin1String("region"))
            Region(words);
        else if (keyword == QLatin1String("column"))
            Column(words);
        else if (keyword == QLatin1String("footer"))
            Footer(words);
        else if (keyword == QLatin1String("end"))
            End(words);
        else
            throw SyntaxError{QStringLiteral("未知的语句“%1”").arg(keyword)};
    }

    // After the last line: every report has its page and no region is left open.
    void Finish() const
    {
        // Checked once after the last line; these errors carry no line number.
        if (!m_sawMagic)
            throw SyntaxError{QStringLiteral("不是报表文件（缺少文件头 vendrel-report 1）")};
        if (m_inRegion)
            throw SyntaxError{QStringLiteral("区域缺少 end")};
        if (m_reports.isEmpty())
            throw SyntaxError{QStringLiteral("文件中没有报表")};
        for (const ReportDefinition& r : m_reports) {
            if (r.page.name.isEmpty())
                throw SyntaxError{QStringLiteral("报表“%1”没有页面").arg(r.name)};
        }
    }

private:
    void BeforeReports(const QString& keyword) const
    {
        // units, paper and font set project-wide defaults and must come before the first report.
        if (!m_reports.isEmpty())
            throw SyntaxError{QStringLiteral("“%1”须写在第一个报表之前").arg(keyword)};
    }

    void Units(const QList<Word>& words)
    {
        BeforeReports(QStringLiteral("units"));
        const QString& unit = Positional(words, 1, QStringLiteral("单位"));
        if (words.size() != 2)
            throw SyntaxError{QStringLiteral("多余的内容")};
        if (unit == QLatin1String("mm"))
            m_unit = ReportUnit::Millimetre;
        else if (unit == QLatin1String("inch"))
            m_unit = ReportUnit::Inch;
        else
            throw SyntaxError{QStringLiteral("单位“%1”无效（mm 或 inch）").arg(unit)};
        // A units statement after paper is refused because paper sizes, and the A4 conversion, use
        // the unit in force when the paper line is read.
        if (m_paperSet)
            throw SyntaxError{QStringLiteral("units 须写在 paper 之前")};
    }

    void Paper(const QList<Word>& words)
    {
        BeforeReports(QStringLiteral("paper"));
        const QString& first = Positional(words, 1, QStringLiteral("纸张"));
        // A4 is converted to inches when that unit is in force; otherwise two bare numbers give
        // width and height in the current unit, both positive and finite.
        if (first == QLatin1String("A4") && words.size() == 2) {
            m_paper = m_unit == ReportUnit::Inch ? QSizeF(210 / 25.4, 297 / 25.4) : QSizeF(210, 297);
        } else if (words.size() == 3) {
            bool okW = false, okH = false;
            const double w = first.toDouble(&okW);
            const double h = Positional(words, 2, QStringLiteral("纸张高度")).toDouble(&okH);
            if (!okW || !okH || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
                throw SyntaxError{QStringLiteral("纸张尺寸无效")};
            m_paper = QSizeF(w, h);
        } else {
            throw SyntaxError{QStringLiteral("纸张应为 A4 或“宽 高”")};
        }
        m_paperSet = true;
    }

    void Font(const QList<Word>& words)
    {
        BeforeReports(QStringLiteral("font"));
        // The family must be quoted and the size must lie in (0, 200].
        if (words.size() != 3 || !words.at(1).quoted)
            throw SyntaxError{QStringLiteral("字体应写作 font \"名称\" 字号")};
        bool ok = false;
        const double size = words.at(2).value.toDouble(&ok);
        if (!ok || !(size > 0) || size > 200)
            throw SyntaxError{QStringLiteral("字号无效")};
        m_family = words.at(1).value;
        m_size = size;
    }

    void Report(const QList<Word>& words)
    {
        // A new report while a region is still open means the region's end is missing.
        if (m_inRegion)
            throw SyntaxError{QStringLiteral("区域缺少 end")};
        const QString& name = Positional(words, 1, QStringLiteral("报表名称"));
        // Report names must pass IsName and be unique within the file.
        if (words.size() != 2 || !IsName(name))
            throw SyntaxError{QStringLiteral("报表名称无效")};
        for (const ReportDefinition& r : m_reports) {
            if (r.name == name)
                throw SyntaxError{QStringLiteral("报表“%1”重复").arg(name)};
        }
        ReportDefinition report;
        report.name = name;
        m_reports.append(report);
    }

    void Page(const QList<Word>& words)
    {
        if (m_reports.isEmpty())
            throw SyntaxError{QStringLiteral("页面须写在报表之后")};
        if (m_inRegion)
            throw SyntaxError{QStringLiteral("区域缺少 end")};
        ReportPage& page = m_reports.last().page;
        // A non-empty page name marks that the report already has its page; Finish uses the same
        // test to find reports without one.
        if (!page.name.isEmpty())
            throw SyntaxError{QStringLiteral("一个报表只能有一个页面")};
        const QString& name = Positional(words, 1, QStringLiteral("页面名称"));
        if (!IsName(name))
            throw SyntaxError{QStringLiteral("页面名称无效")};
        Attributes a(words, 2);
        // Width and height default to the paper size in force when this line is read.
        const double w = a.Number(QStringLiteral("width"), m_paper.width());
        const double h = a.Number(QStringLiteral("height"), m_paper.height());
        a.Finish();
        if (!(w > 0) || !(h > 0))
            throw SyntaxError{QStringLiteral("页面尺寸必须大于零")};
        page.name = name;
        page.size = QSizeF(w, h);
    }

    ReportPage& CurrentPage()
    {
        // Items, regions and columns always go to the last report's page, which must already
        // exist.
        if (m_reports.isEmpty() || m_reports.last().page.name.isEmpty())
            throw SyntaxError{QStringLiteral("组件须写在页面之后")};
        return m_reports.last().page;
    }

    // Where a placed item goes: the region's footer after `footer`, else the page.
    QList<ReportItem>& Items()
    {
        ReportPage& page = CurrentPage();
        // Inside a region, items are allowed only after footer and then belong to the region's
        // footer; before footer only column, footer and end may appear.
        if (m_inRegion) {
            if (!m_inFooter)
                throw SyntaxError{QStringLiteral("区域中只能写 column、footer 和 end")};
            return page.region->footer;
        }
        return page.items;
    }

    void CheckNewName(const QString& name)
    {
        // Only Text items and the region carry names, so labels and lines never clash; a name must
        // differ from every Text item on the page, in the region's footer and from the region's
        // own name.
        if (!IsName(name))
            throw SyntaxError{QStringLiteral("组件名称“%1”无效").arg(name)};
        const ReportPage& page = CurrentPage();
        auto clash = [&](const QList<ReportItem>& items) {
            for (const ReportItem& item : items) {
                if (item.kind == ReportItem::Text && item.name == name)
                    return true;
            }
            return false;
        };
        if (clash(page.items) || (page.region && (page.region->name == name || clash(page.region->footer))))
            throw SyntaxError{QStringLiteral("组件名称“%1”重复").arg(name)};
    }

    void Text(const QList<Word>& words)
    {
        // Positional throws first when the name is absent, so words.at(1) below exists.
        const QString& name = Positional(words, 1, QStringLiteral("组件名称"));
        if (words.at(1).quoted)
            throw SyntaxError{QStringLiteral("组件名称不加引号")};
        // Items runs before CheckNewName, so a misplaced statement is reported as such rather than
        // as a name problem.
        QList<ReportItem>& items = Items();
        CheckNewName(name);
        Attributes a(words, 2);
        ReportItem item;
        item.kind = ReportItem::Text;
        item.name = name;
        item.box = ReadBox(a);
        ReadTextLook(a, item);
        // value is optional; without it the text stays empty until SetComponentText fills it, and
        // an empty text paints nothing.
        item.text = a.Text(QStringLiteral("value"));
        a.Finish();
        items.append(item);
    }

    void Label(const QList<Word>& words)
    {
        // The label's text is the quoted second word itself; a label has no name and cannot be set
        // later.
        if (words.size() < 2 || !words.at(1).quoted)
            throw SyntaxError{QStringLiteral("固定文字须加引号")};
        QList<ReportItem>& items = Items();
        Attributes a(words, 2);
        ReportItem item;
        item.kind = ReportItem::Label;
        item.text = words.at(1).value;
        item.box = ReadBox(a);
        ReadTextLook(a, item);
        a.Finish();
        items.append(item);
    }

    void Line(const QList<Word>& words)
    {
        QList<ReportItem>& items = Items();
        Attributes a(words, 1);
        ReportItem item;
        item.kind = ReportItem::Line;
        const double x1 = a.Number(QStringLiteral("x1")), y1 = a.Number(QStringLiteral("y1"));
        const double x2 = a.Number(QStringLiteral("x2")), y2 = a.Number(QStringLiteral("y2"));
        // The end points become the box's top-left and bottom-right as written, without
        // normalising, so PaintItem draws from (x1, y1) to (x2, y2); the width defaults to half a
        // point.
        item.box = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        item.lineWidth = a.Number(QStringLiteral("width"), 0.5);
        a.Finish();
        items.append(item);
    }

    void Region(const QList<Word>& words)
    {
        if (m_inRegion)
            throw SyntaxError{QStringLiteral("区域缺少 end")};
        ReportPage& page = CurrentPage();
        if (page.region)
            throw SyntaxError{QStringLiteral("一个页面只能有一个数据区域")};
        const QString& name = Positional(words, 1, QStringLiteral("区域名称"));
        CheckNewName(name);
        Attributes a(words, 2);
        ReportRegion region;
        region.name = name;
        // The region box is in page coordinates; its top and bottom bound the rows during
        // pagination.
        region.box = ReadBox(a);
        region.rowHeight = a.Number(QStringLiteral("row"));
        // header, footer and size default to 0: no caption row, a footer assumed to take no
        // height, and the project font.
        region.headerHeight = a.Number(QStringLiteral("header"), 0.0);
        region.footerHeight = a.Number(QStringLiteral("footer"), 0.0);
        region.fontSize = a.Number(QStringLiteral("size"), 0.0);
        region.grid = a.Flag(QStringLiteral("grid"));
        a.Finish();
        if (!(region.rowHeight > 0))
            throw SyntaxError{QStringLiteral("行高必须大于零")};
        page.region = region;
        // From here on, only column, footer, items after footer, and end are accepted until end
        // closes the region.
        m_inRegion = true;
        m_inFooter = false;
    }

    void Column(const QList<Word>& words)
    {
        if (!m_inRegion || m_inFooter)
            throw SyntaxError{QStringLiteral("column 须写在区域中、footer 之前")};
        ReportColumn column;
        const QString& source = Positional(words, 1, QStringLiteral("数据列"));
        // A # makes a row-number column; otherwise the source is a zero-based model column, so
        // column 0 reads the model's first column.
        if (source == QLatin1String("#")) {
            column.source = -1;
        } else {
            bool ok = false;
            column.source = source.toInt(&ok);
            if (!ok || column.source < 0)
                throw SyntaxError{QStringLiteral("数据列“%1”无效").arg(source)};
        }
        // The caption must be the quoted third word and the width a bare fourth word, e.g. column
        // 2 "Amount" 30 align=right format=0.##.
        if (words.size() < 4 || !words.at(2).quoted || !words.at(3).key.isEmpty())
            throw SyntaxError{QStringLiteral("列应写作 column 列号 \"标题\" 宽度")};
        column.caption = words.at(2).value;
        bool ok = false;
        column.width = words.at(3).value.toDouble(&ok);
        if (!ok || !(column.width > 0) || !std::isfinite(column.width))
            throw SyntaxError{QStringLiteral("列宽无效")};
        Attributes a(words, 4);
        column.align = a.Align();
        const QString format = a.Text(QStringLiteral("format"));
        a.Finish();
        // 0.## is the only format; giving it marks the column decimal, so CellText prints numbers
        // through FormatNumber.
        if (!format.isEmpty() && format != QLatin1String("0.##"))
            throw SyntaxError{QStringLiteral("格式“%1”无效（只支持 0.##）").arg(format)};
        column.decimal = !format.isEmpty();
        CurrentPage().region->columns.append(column);
    }

    void Footer(const QList<Word>& words)
    {
        // footer takes no other words and may appear once per region; columns come before it and
        // items after it.
        if (!m_inRegion || m_inFooter || words.size() != 1)
            throw SyntaxError{QStringLiteral("footer 须写在区域中，且只能一次")};
        m_inFooter = true;
    }

    void End(const QList<Word>& words)
    {
        if (!m_inRegion || words.size() != 1)
            throw SyntaxError{QStringLiteral("多余的 end")};
        // A region without columns is refused at its end, so every region has at least one column
        // to lay out.
        if (CurrentPage().region->columns.isEmpty())
            throw SyntaxError{QStringLiteral("数据区域没有列")};
        m_inRegion = false;
        m_inFooter = false;
    }

    ReportUnit& m_unit;
    QString& m_family;
    double& m_size;
    QList<ReportDefinition>& m_reports;
    // Default width and height for later page statements until a paper statement replaces it.
    QSizeF m_paper{210, 297};
    bool m_paperSet = false;
    bool m_sawMagic = false;
    bool m_inRegion = false;
    bool m_inFooter = false;
};

QString ShortName(const QString& fileName)
{
    // Errors name the file as the user knows it: rave/<name>.rav.
    const QFileInfo info(fileName);
    // Example: data/rave/sales.rav gives rave/sales.rav; a bare sales.rav, whose folder name is
    // ".", gives just sales.rav.
    const QString folder = info.dir().dirName();
    return folder.isEmpty() || folder == QLatin1String(".") ? info.fileName()
                                                             : folder + QLatin1Char('/') + info.fileName();
}

ReportItem* FindText(QList<ReportItem>& items, const QString& name)
{
    // Returns the first Text item of that name, skipping labels and lines; the pointer points into
    // the list and stays valid while the list is unchanged.
    for (ReportItem& item : items) {
        if (item.kind == ReportItem::Text && item.name == name)
            return &item;
    }
    return nullptr;
}

} // namespace

QString ReportProject::ProjectPath(const QString& projectName)
{
    // No check is made that the file exists; Open reports that.
    return AppPaths::ProgramDir() + QStringLiteral("/rave/") + projectName + QStringLiteral(".rav");
}

ReportProject ReportProject::Open(const QString& filePath)
{
    QFile file(filePath);
    // isFile is tested first, so a directory or a missing path gives the not-found message instead
    // of a read error.
    if (!QFileInfo(filePath).isFile())
        throw ReportError(QStringLiteral("找不到报表文件“%1”，无法打印。").arg(ShortName(filePath)), filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("报表文件“%1”无法读取，无法打印。").arg(ShortName(filePath)),
                          filePath + QStringLiteral(": ") + file.errorString());
    const QByteArray content = file.readAll();
    // readAll can stop short on an error; checking error() keeps a truncated file from being
    // parsed.
    if (file.error() != QFileDevice::NoError)
        throw ReportError(QStringLiteral("报表文件“%1”无法读取，无法打印。").arg(ShortName(filePath)),
                          filePath + QStringLiteral(": ") + file.errorString());
    return Parse(content, filePath);
}

ReportProject ReportProject::Parse(const QByteArray& content, const QString& fileName)
{
    ReportProject project;
    project.m_fileName = fileName;
    // Default font family used before any font statement.
    project.m_fontFamily = QString::fromLatin1(kReportDefaultFont);
    const QString shortName = ShortName(fileName);
    auto damaged = [&](int lineNo, const QString& what) {
        return ReportError(QStringLiteral("报表文件“%1”已损坏：第 %2 行%3。").arg(shortName).arg(lineNo).arg(what),
                           fileName);
    };

    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(content);
    // The decoder's error state rejects any invalid UTF-8; a NUL byte is refused too, although it
    // is valid UTF-8.
    if (decoder.hasError() || content.contains('\0'))
        throw ReportError(QStringLiteral("报表文件“%1”已损坏：不是 UTF-8 文本。").arg(shortName), fileName);

    Parser parser(project.m_unit, project.m_fontFamily, project.m_fontSize, project.m_reports);
    // Splitting on LF and trimming each line also accepts CRLF files; line numbers count every
    // line, blank and comment lines included, so they match an editor.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int lineNo = 0;
    for (const QString& raw : lines) {
        ++lineNo;
        const QString line = raw.trimmed();
        // Only a line whose first non-blank character is # is a comment; a # later in a line is
        // ordinary text.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        try {
            parser.Statement(SplitWords(line));
        } catch (const SyntaxError& e) {
            // The first bad line stops parsing; no later line is read.
            throw damaged(lineNo, QStringLiteral("：") + e.what);
        }
    }
    try {
        parser.Finish();
    } catch (const SyntaxError& e) {
        throw ReportError(QStringLiteral("报表文件“%1”已损坏：%2。").arg(shortName, e.what), fileName);
    }
    return project;
}

QStringList ReportProject::ReportNames() const
{
    QStringList names;
    for (const ReportDefinition& r : m_reports)
        names.append(r.name);
    return names;
}

const ReportDefinition& ReportProject::Report(const QString& reportName) const
{
    for (const ReportDefinition& r : m_reports) {
        if (r.name == reportName)
            return r;
    }
    throw ReportError(QStringLiteral("报表文件“%1”中没有报表“%2”，无法打印。").arg(ShortName(m_fileName), reportName),
                      m_fileName);
}

ReportPage* ReportProject::FindPage(const QString& pageName)
{
    for (ReportDefinition& r : m_reports) {
        // Page names are not required to differ between reports, so the first report with that
        // page name wins.
        if (r.page.name == pageName)
            return &r.page;
    }
    return nullptr;
}

const ReportPage* ReportProject::FindPage(const QString& pageName) const
{
    // Shares the lookup with the non-const overload, which itself changes nothing.
    return const_cast<ReportProject*>(this)->FindPage(pageName);
}

bool ReportProject::SetComponentText(const QString& pageName, const QString& componentName, const QString& text)
{
    // Looks in the page's items, then in its region footer. A miss throws nothing here: the
    // component name, or the page name when the page itself is unknown, is recorded, and
    // CheckTexts throws later when a ReportDocument is made.
    ReportPage* page = FindPage(pageName);
    ReportItem* item = nullptr;
    if (page) {
        item = FindText(page->items, componentName);
        if (!item && page->region)
            item = FindText(page->region->footer, componentName);
    }
    if (!item) {
        m_missed.append(page ? componentName : pageName);
        return false;
    }
    item->text = text;
    return true;
}

QString ReportProject::ComponentText(const QString& pageName, const QString& componentName) const
{
    // Unlike SetComponentText, this throws at once when the page or the component is missing; the
    // detail names the page.
    if (const ReportPage* page = FindPage(pageName)) {
        for (const ReportItem& item : page->items) {
            if (item.kind == ReportItem::Text && item.name == componentName)
                return item.text;
        }
        if (page->region) {
            for (const ReportItem& item : page->region->footer) {
                if (item.kind == ReportItem::Text && item.name == componentName)
                    return item.text;
            }
        }
    }
    throw ReportError(QStringLiteral("报表文件“%1”中没有组件“%2”，无法打印。").arg(ShortName(m_fileName), componentName),
                      m_fileName + QStringLiteral(": ") + pageName);
}

void ReportProject::CheckTexts() const
{
    // The user text names the first miss; the detail lists every miss in call order, repeats
    // included.
    if (!m_missed.isEmpty())
        throw ReportError(QStringLiteral("报表文件“%1”中没有组件“%2”，无法打印。")
                              .arg(ShortName(m_fileName), m_missed.constFirst()),
                          m_fileName + QStringLiteral(": ") + m_missed.join(QStringLiteral(", ")));
}

void ReportProject::SetRegionHeight(const QString& pageName, const QString& regionName, double height)
{
    ReportPage* page = FindPage(pageName);
    // The region must be on that page and carry that name.
    if (!page || !page->region || page->region->name != regionName)
        throw ReportError(QStringLiteral("报表文件“%1”中没有数据区域“%2”，无法打印。").arg(ShortName(m_fileName), regionName),
                          m_fileName + QStringLiteral(": ") + pageName);
    if (!(height > 0) || !std::isfinite(height))
        throw ReportError(QStringLiteral("数据区域“%1”的高度无效，无法打印。").arg(regionName), QString::number(height));
    // Only the height changes and the top stays, so the region's bottom moves and pagination fits
    // more or fewer rows per page; nothing checks that the region stays within the page.
    page->region->box.setHeight(height);
}

void ReportProject::SetPageHeight(const QString& pageName, double height)
{
    ReportPage* page = FindPage(pageName);
    if (!page)
        throw ReportError(QStringLiteral("报表文件“%1”中没有页面“%2”，无法打印。").arg(ShortName(m_fileName), pageName),
                          m_fileName);
    if (!(height > 0) || !std::isfinite(height))
        throw ReportError(QStringLiteral("页面“%1”的高度无效，无法打印。").arg(pageName), QString::number(height));
    // Only the page height changes; the width and the region stay as parsed.
    page->size.setHeight(height);
}
