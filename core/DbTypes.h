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
