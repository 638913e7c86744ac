#pragma once
#include "platform/web/PageSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

// Test pages as trees of elements, turned into the snapshot a page view would take of
// them (document order, as document.all lists them).
struct PageNode {
    QString tag;
    QString cls;
    QString text;
    QList<PageNode> children;
};

inline void FlattenPageNode(const PageNode& node, int parent, QJsonArray& elements)
{
    const int index = int(elements.size());
    QJsonObject e{{"tag", node.tag}, {"cls", node.cls}, {"text", node.text}, {"parent", parent}};
    elements.append(e);
    QJsonArray children;
    for (const PageNode& child : node.children) {
        children.append(int(elements.size()));
        FlattenPageNode(child, index, elements);
    }
    QJsonObject done = elements[index].toObject();
    done.insert(QStringLiteral("children"), children);
    elements[index] = done;
}

inline PageSnapshot SnapshotOf(const PageNode& root, const QString& url = QStringLiteral("http://127.0.0.1/detail"))
{
    QJsonArray elements;
    FlattenPageNode(root, -1, elements);
    return PageSnapshot::FromJson(QJsonDocument(QJsonObject{{"url", url}, {"elements", elements}}).toJson());
}
