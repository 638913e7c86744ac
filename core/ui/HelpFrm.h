#pragma once
#include "core/ui/kit/FrmBase.h"
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The user manual: a tree of topics on the left, the text of the chosen topic on the
// right. The texts are the program's resources (":/help/NN.txt", NN the topic's place
// in a depth-first walk of the tree, each node before its children).
class THelpFrm : public FrmBase {
    Q_OBJECT
public:
    explicit THelpFrm(QWidget* parent = nullptr);

    QWidget* Panel1 = nullptr;        // header
    QLabel* Image1 = nullptr;
    QWidget* Panel2 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* Panel3 = nullptr;         // title of the shown topic
    QLabel* Label1 = nullptr;         // text of the shown topic

    // The topic tree: root topics with their children, in display order.
    struct Topic {
        QString Caption;
        QStringList Children;
    };
    static const QList<Topic>& Topics();
    // Every topic caption in depth-first order (the order the texts are bound in).
    static QStringList TopicCaptions();
    // The text of topic `index` (depth-first), empty when there is none.
    static QString TopicText(int index);

    // Shows the text bound to the selected node; nothing when no node is selected.
    void TreeView1Click();
    // Selects the node of topic `index` (depth-first) and shows it.
    void ShowTopic(int index);
    // The depth-first index of a node, -1 for null.
    int TopicIndex(QTreeWidgetItem* item) const;

private:
    void Show(int index, const QString& caption);
    QList<QTreeWidgetItem*> m_nodes; // depth-first
};
