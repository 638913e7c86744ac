/*
 * Gives each product tree window test a stored tree of two top categories, one subcategory and
 * four products, inserted as ProductDefine rows after the base setup. It also provides helpers to
 * add a stock row and to find a product's node in a loaded tree.
 */
#include "products/ui/TreeWindowTest.h"

#include "core/CommonInfo.h"

void TreeWindowTest::SetUp()
{
    WindowTest::SetUp();
    // Parent and query codes link the rows: each row's ParentCode is its parent's QryCode, and "P"
    // is the top.
    Row(QStringLiteral("服装"), QStringLiteral("20001"), QStringLiteral("P"), QStringLiteral("P-1"), 1, true);
    Row(QStringLiteral("上衣"), QStringLiteral("20002"), QStringLiteral("P-1"), QStringLiteral("P-1-1"), 1, true);
    Row(QStringLiteral("T恤"), QStringLiteral("10001"), QStringLiteral("P-1-1"), QStringLiteral("P-1-1-1"), 1, false,
        QStringLiteral("690001"));
    // 衬衫 has a non-numeric code, Ab1, and shares barcode 690002 with 帽子.
    Row(QStringLiteral("衬衫"), QStringLiteral("Ab1"), QStringLiteral("P-1-1"), QStringLiteral("P-1-1-2"), 2, false,
        QStringLiteral("690002"));
    Row(QStringLiteral("帽子"), QStringLiteral("10003"), QStringLiteral("P-1"), QStringLiteral("P-1-2"), 2, false,
        QStringLiteral("690002"));
    Row(QStringLiteral("鞋"), QStringLiteral("20003"), QStringLiteral("P"), QStringLiteral("P-2"), 2, true);
    Row(QStringLiteral("球鞋"), QStringLiteral("10004"), QStringLiteral("P-2"), QStringLiteral("P-2-1"), 1, false,
        QStringLiteral("690004"));
}

void TreeWindowTest::Row(const QString& name, const QString& code, const QString& parent, const QString& qry,
                         int codeInt, bool category, const QString& barCode)
{
    // The full name is the short name plus 全称. codeInt fills both PdtCodeInt and PdtIndex, and
    // SortFlg is 1 for a category.
    Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, PdtCode, QryCode, ParentCode, "
                        "PdtCodeInt, PdtIndex, SortFlg, BarCode) VALUES (?,?,?,?,?,?,?,?,?)"),
         {name, name + QStringLiteral("全称"), code, qry, parent, codeInt, codeInt, category ? 1 : 0, barCode});
}

void TreeWindowTest::Stock(const QString& code, int warehouseId)
{
    // Count and price are both 1, with an empty style string.
    Exec(QStringLiteral("INSERT INTO PdtCount (PdtCode, PdtStyleString, WarehouseId, PdtCount, PdtPrice) "
                        "VALUES (?, '', ?, 1, 1)"),
         {code, warehouseId});
}

PdtTreeNode* TreeWindowTest::Find(ProductTree& tree, const QString& code)
{
    PdtTreeNode* found = nullptr;
    // The first node carrying the code wins. Nodes without Data are skipped.
    tree.View->ForEach([&](PdtTreeNode* n) {
        if (!found && n->Data && n->Data->PdtCode == code)
            found = n;
    });
    return found;
}
