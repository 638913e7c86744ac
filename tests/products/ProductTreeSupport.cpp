/*
 * Turns product trees and their tables into lists of text lines, so tests can compare whole trees
 * or database states with one equality check and see the first line that differs. Also builds test
 * data: rows written straight to ProductDefine around the tree code, a freshly loaded tree, and a
 * large tree of nested categories with products spread under the deepest ones. The table helpers
 * read through their own BaseDao, so they show what the database holds at the time of the call.
 */
#include "ProductTreeSupport.h"

#include "core/BaseDao.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace ptest {

QStringList DumpTree(const ProductTree& tree, bool withIds)
{
    QStringList out;
    // A tree with no view or no first node dumps as an empty list.
    if (!tree.View || !tree.View->GetFirstNode())
        return out;
    PdtTreeNode* root = tree.View->GetFirstNode();
    root->ForEach([&](PdtTreeNode* n) {
        // The root is skipped, so the dump holds only the nodes below it.
        if (n == root)
            return;
        const PdtDefineInfo& r = *n->Data;
        // %1 is filled by the depth, and the eight strings that follow fill %2 to %9; the
        // remaining fields go into a second format string.
        QString line = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                           .arg(n->Level())
                           .arg(n->Text, r.Pdt_Name, r.Pdt_FullName, r.PdtCode, r.QryCode, r.ParentCode, r.Rem,
                                r.BarCode);
        line += QStringLiteral("|%1|%2|%3|%4|%5|%6|%7|%8")
                    .arg(r.Unit)
                    .arg(r.SortFlg)
                    .arg(r.WebId, r.WebUrl)
                    .arg(r.PdtIndex)
                    .arg(r.PdtCodeInt)
                    .arg(r.DefaultPrice)
                    .arg(n->ImageIndex);
        // With withIds false, trees whose records carry different Ids can still compare equal.
        if (withIds)
            line += QStringLiteral("|id=%1").arg(r.Id);
        // "|S" marks a present group list, so an empty list dumps differently from no list.
        if (r.Styles) {
            line += QStringLiteral("|S");
            for (const StyleInfo& s : *r.Styles)
                line += QStringLiteral(";%1,%2,%3,%4").arg(s.Id).arg(s.StyleCode, s.StyleName).arg(s.Index);
        }
        out << line;
    });
    return out;
}

std::string Diff(const QStringList& actual, const QStringList& expected)
{
    const qsizetype n = std::max(actual.size(), expected.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString a = i < actual.size() ? actual.at(i) : QStringLiteral("<none>");
        const QString e = i < expected.size() ? expected.at(i) : QStringLiteral("<none>");
        if (a != e)
            return QStringLiteral("line %1 of %2/%3:\n  actual   %4\n  expected %5")
                .arg(i).arg(actual.size()).arg(expected.size()).arg(a, e).toStdString();
    }
    // The empty string means equal; tests compare against "".
    return std::string();
}

QStringList DumpTables()
{
    BaseDao dao;
    QStringList out;
    // Each table is closed by "--", so rows cannot shift from one table into the other unnoticed.
    for (const char* sql : {"SELECT * FROM ProductDefine ORDER BY Id", "SELECT * FROM PdtStyle ORDER BY Id"}) {
        QSqlQuery q = dao.SelectNew(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList cells;
            // Every column in record order, as text, joined by '|'.
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        out << QStringLiteral("--");
    }
    return out;
}

void InsertRow(const QString& name, const QString& code, const QString& parentCode, const QString& qryCode,
               int codeInt, int index, bool category)
{
    BaseDao dao;
    // Pdt_FullName is the name plus "全称" and SortFlg is 1 for a category; columns not listed get
    // the table's defaults.
    dao.InsertRecord(QStringLiteral("ProductDefine"),
                     {QStringLiteral("Pdt_Name"), QStringLiteral("Pdt_FullName"), QStringLiteral("ParentCode"),
                      QStringLiteral("PdtCode"), QStringLiteral("PdtCodeInt"), QStringLiteral("PdtIndex"),
                      QStringLiteral("SortFlg"), QStringLiteral("QryCode")},
                     {name, name + QStringLiteral("全称"), parentCode, code, codeInt, index, category ? 1 : 0, qryCode});
}

std::unique_ptr<ProductTree> LoadedTree()
{
    // The view is created first, then filled from the database.
    auto t = std::make_unique<ProductTree>();
    t->CreateTreeView();
    t->LoadTree();
    return t;
}

std::vector<PdtTreeNode*> BuildBigTree(ProductTree& tree, int total, const QList<StyleInfo>& groups)
{
    // Each depth gives every node of the previous level four category children: 4+16+64+256+1024 =
    // 1364 categories. Codes are "2" plus the running count padded to five digits, so the 7th
    // category is "200007".
    std::vector<PdtTreeNode*> level{tree.RootNode};
    int made = 0;
    for (int depth = 1; depth <= 5; ++depth) {
        std::vector<PdtTreeNode*> next;
        for (PdtTreeNode* parent : level) {
            for (int k = 0; k < 4; ++k) {
                ++made;
                const QString name = QStringLiteral("类别%1").arg(made);
                next.push_back(tree.AddChildNodeNoWeb(parent, name + QStringLiteral("全称"), name,
                                                      QStringLiteral("2%1").arg(made, 5, 10, QLatin1Char('0')), 0,
                                                      QString(), QString(), QString(), true, nullptr));
            }
        }
        level = std::move(next);
    }
    // Products continue the count up to total and go round-robin over the 1024 deepest categories.
    // Codes are "1" plus i padded to six digits (i 5 gives "1000005"), and the price is
    // 10+(i%97)*0.5. All five category levels are built first, so a total below 1364 still gives
    // 1364 categories and no products.
    for (int i = 0; made < total; ++i, ++made) {
        const QString name = QStringLiteral("商品%1").arg(i);
        tree.AddChildNodeNoWeb(level[size_t(i) % level.size()], name + QStringLiteral("全称"), name,
                               QStringLiteral("1%1").arg(i, 6, 10, QLatin1Char('0')), 10 + (i % 97) * 0.5,
                               QStringLiteral("69%1").arg(i), QStringLiteral("件"), QStringLiteral("备注'%1").arg(i),
                               false, &groups);
    }
    return level;
}

} // namespace ptest
