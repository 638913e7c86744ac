#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

// How dates travel to and from the database: ISO text 'YYYY-MM-DD HH:MM:SS' in local
// time, which sorts and compares as text and works with SQLite's date functions.
inline QString ToDbDateTime(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
inline QString ToDbDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
// The start of a day, in the stored form.
inline QString ToDbDayStart(const QDate& d) { return ToDbDate(d) + QStringLiteral(" 00:00:00"); }
inline QDateTime FromDbDateTime(const QString& s)
{
    // The stored form itself is read digit by digit (every order read has one; the
    // format parser costs far more); anything else, and a time the local clock skips,
    // takes the parser.
    if (s.size() == 19 && s[4] == u'-' && s[7] == u'-' && s[10] == u' ' && s[13] == u':' && s[16] == u':') {
        const auto number = [&s](int at, int digits) {
            int n = 0;
            for (int i = at; i < at + digits; ++i) {
                const char16_t c = s[i].unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                n = n * 10 + (c - u'0');
            }
            return n;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2));
        if (date.isValid() && time.isValid() && number(0, 4) >= 0) {
            const QDateTime t(date, time);
            if (t.isValid() && t.time() == time && t.date() == date)
                return t;
        }
    }
    QDateTime t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        t = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return t;
}

// A piece of SQL text together with the values bound to its '?' marks, in order.
// Builders of conditions return these; callers join them and bind the values.
struct SqlFragment {
    QString sql;
    QVariantList params;

    bool IsEmpty() const { return sql.isEmpty(); }
    SqlFragment& operator+=(const SqlFragment& other)
    {
        sql += other.sql;
        params += other.params;
        return *this;
    }
    friend SqlFragment operator+(SqlFragment a, const SqlFragment& b) { return a += b; }
};
