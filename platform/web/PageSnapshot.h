#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

// A read-only copy of a loaded web page's document: every element in document order
// (the order of document.all) with its tag, id, class, attributes, text and children.
// The page view takes it through the page; the program then reads pages in plain C++ and
// never runs the page's code or hands it anything.
struct PageElement {
    QString tag;                      // the DOM's tag name: "SPAN", "TABLE", ...
    QString id;
    QString className;                // the whole class attribute
    QMap<QString, QString> attributes;
    QString text;                     // what the element shows as text (innerText)
    int parent = -1;                  // index in the snapshot; -1 for the root
    QList<int> children;              // indexes in the snapshot, in order
};

class PageSnapshot {
public:
    // Reads what the page view's script returned. Anything malformed (not JSON, bad
    // indexes, loops) gives what can be read safely, never a crash: an element whose
    // parent or children do not fit the document order loses those links.
    static PageSnapshot FromJson(const QByteArray& json);

    const QUrl& Url() const { return m_url; }
    const QString& Title() const { return m_title; }
    bool IsEmpty() const { return m_elements.isEmpty(); }
    int Count() const { return int(m_elements.size()); }
    // The element at `index` of the document order; null when out of range.
    const PageElement* At(int index) const;
    const PageElement* Parent(const PageElement& element) const;
    // The element's child at `index`; null when it has no such child.
    const PageElement* Child(const PageElement& element, int index) const;
    // Every element with that tag (and class, compared with the whole class attribute,
    // when given), in document order.
    QList<const PageElement*> Find(const QString& tag, const QString& className = QString()) const;
    // The first element with that id; null when none.
    const PageElement* ById(const QString& id) const;

private:
    QUrl m_url;
    QString m_title;
    QList<PageElement> m_elements;
};
