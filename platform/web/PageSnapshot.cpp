/*
 * Rebuilds a page's element tree from a JSON snapshot and answers lookups on it. FromJson reads
 * each element's fields and its parent and child indexes. It keeps only links that follow document
 * order and that both ends confirm, so Parent and Child never reach an element that does not link
 * back. JSON that does not parse gives an empty snapshot, and the returned pointers stay valid
 * only while the snapshot is alive and unchanged.
 */
#include "platform/web/PageSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

PageSnapshot PageSnapshot::FromJson(const QByteArray& json)
{
    PageSnapshot snapshot;
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    snapshot.m_url = QUrl(root.value(QStringLiteral("url")).toString());
    snapshot.m_title = root.value(QStringLiteral("title")).toString();
    const QJsonArray elements = root.value(QStringLiteral("elements")).toArray();
    const int count = int(elements.size());
    snapshot.m_elements.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QJsonObject e = elements.at(i).toObject();
        PageElement element;
        element.tag = e.value(QStringLiteral("tag")).toString();
        element.id = e.value(QStringLiteral("id")).toString();
        element.className = e.value(QStringLiteral("cls")).toString();
        element.text = e.value(QStringLiteral("text")).toString();
        const QJsonObject attributes = e.value(QStringLiteral("attrs")).toObject();
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            element.attributes.insert(it.key(), it.value().toString());
        // Document order: a parent comes before its children, so links that point
        // backwards for a parent and forwards for a child are the only sound ones.
        const int parent = e.value(QStringLiteral("parent")).toInt(-1);
        // A parent outside 0..i-1, such as 5 for element 3 or the default -1, makes the element a
        // root.
        element.parent = parent >= 0 && parent < i ? parent : -1;
        const QJsonArray children = e.value(QStringLiteral("children")).toArray();
        for (const QJsonValue& c : children) {
            const int child = c.toInt(-1);
            // A child must lie after i, inside the array and above the last child kept, so [4, 4,
            // 2] for element 1 keeps only 4.
            if (child > i && child < count && (element.children.isEmpty() || child > element.children.last()))
                element.children.append(child);
        }
        snapshot.m_elements.append(element);
    }
    // Keep only links both ends agree on.
    for (int i = 0; i < count; ++i) {
        PageElement& element = snapshot.m_elements[i];
        QList<int> kept;
        for (int child : element.children) {
            // If element 0 lists [1, 2] but element 2 names no parent, element 0 keeps only [1].
            if (snapshot.m_elements[child].parent == i)
                kept.append(child);
        }
        element.children = kept;
    }
    for (int i = 0; i < count; ++i) {
        PageElement& element = snapshot.m_elements[i];
        // This runs after the children are pruned, so an element that its parent no longer lists
        // becomes a root.
        if (element.parent >= 0 && !snapshot.m_elements[element.parent].children.contains(i))
            element.parent = -1;
    }
    return snapshot;
}

const PageElement* PageSnapshot::At(int index) const
{
    // Out-of-range indexes, including a root's -1, give null.
    return index >= 0 && index < m_elements.size() ? &m_elements[index] : nullptr;
}

const PageElement* PageSnapshot::Parent(const PageElement& element) const
{
    return At(element.parent);
}

const PageElement* PageSnapshot::Child(const PageElement& element, int index) const
{
    return index >= 0 && index < element.children.size() ? At(element.children.at(index)) : nullptr;
}

QList<const PageElement*> PageSnapshot::Find(const QString& tag, const QString& className) const
{
    QList<const PageElement*> found;
    for (const PageElement& element : m_elements) {
        // A null className matches any class, while an empty but non-null one matches only
        // elements with an empty class.
        if (element.tag == tag && (className.isNull() || element.className == className))
            found.append(&element);
    }
    return found;
}

const PageElement* PageSnapshot::ById(const QString& id) const
{
    for (const PageElement& element : m_elements) {
        // When ids repeat, the first element in document order wins.
        if (element.id == id)
            return &element;
    }
    return nullptr;
}
