#pragma once
// The product tree of the tree benchmarks: categories four wide and five levels deep
// (1364), then products spread over the deepest categories, each bound to two style
// groups, until the tree has `total` nodes below the root.
#include "products/PdtStyleDao.h"
#include "products/ProductTree.h"

#include <vector>

inline QList<StyleInfo> MakeBenchGroups()
{
    PdtStyleDao dao;
    QList<StyleInfo> groups;
    for (const char* name : {"颜色", "尺码"}) {
        StyleInfo s;
        s.StyleName = QString::fromUtf8(name);
        // A group of that name already there (the busy shop's colours) is taken as it is.
        s.Id = dao.FindStyleIdByName(s.StyleName);
        if (s.Id < 0)
            s.Id = int(dao.AddStyle(s));
        s.Index = int(groups.size());
        groups << s;
    }
    return groups;
}

inline void BuildBenchTree(ProductTree& tree, int total, const QList<StyleInfo>& groups)
{
    std::vector<PdtTreeNode*> level{tree.RootNode};
    int made = 0;
    for (int depth = 1; depth <= 5; ++depth) {
        std::vector<PdtTreeNode*> next;
        for (PdtTreeNode* parent : level) {
            for (int k = 0; k < 4; ++k) {
                ++made;
                const QString name = QStringLiteral("类别%1").arg(made);
                next.push_back(tree.AddChildNodeNoWeb(parent, name, name,
                                                      QStringLiteral("2%1").arg(made, 5, 10, QLatin1Char('0')), 0,
                                                      QString(), QString(), QString(), true, nullptr));
            }
        }
        level = std::move(next);
    }
    for (int i = 0; made < total; ++i, ++made) {
        const QString name = QStringLiteral("商品%1").arg(i);
        tree.AddChildNodeNoWeb(level[size_t(i) % level.size()], name + QStringLiteral("全称"), name,
                               QStringLiteral("1%1").arg(i, 6, 10, QLatin1Char('0')), 10 + i % 50,
                               QStringLiteral("69%1").arg(i), QStringLiteral("件"), QString(), false, &groups);
    }
}
