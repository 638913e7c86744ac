#pragma once
#include "products/ProductTree.h"
#include "support/WindowTest.h"

#include <QString>

// Window tests of the product tree: a small stored tree.
//   所有类别
//   ├ 20001 服装 (category, P-1)
//   │ ├ 20002 上衣 (category, P-1-1)
//   │ │ ├ 10001 T恤 (barcode 690001)
//   │ │ └ Ab1 衬衫 (barcode 690002)
//   │ └ 10003 帽子 (barcode 690002)
//   └ 20003 鞋 (category, P-2)
//     └ 10004 球鞋 (barcode 690004)
class TreeWindowTest : public WindowTest {
protected:
    void SetUp() override;
    // Inserts a ProductDefine row (names = short and full name).
    void Row(const QString& name, const QString& code, const QString& parent, const QString& qry, int codeInt,
             bool category, const QString& barCode = QString());
    // Adds a stock row of the code (warehouse -1 unless given).
    void Stock(const QString& code, int warehouseId = -1);
    // The shared tree's node with that code (null when none).
    static PdtTreeNode* Find(ProductTree& tree, const QString& code);
};
