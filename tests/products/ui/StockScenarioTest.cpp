// Stock as a new user would work it: the opening stock loaded by a transfer-in, seen in the
// stock list, a loss, a transfer-out and an allocation booked, and the four movement lists
// showing them. Everything through the main window's menu.
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/ui/MainFrm.h"
#include "products/ui/PdtCountFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/StockEntryFrm.h"
#include "products/ui/StockMoveQryFrm.h"
#include "support/ProgramTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

class StockScenarioTest : public StartedProgramTest {
protected:
    // Opens item `item` of the stock menu with `step` as what the user does in the window;
    // returns the class name of the window shown.
    QString Open(int item, std::function<void(QDialog*)> step)
    {
        ModalScript dialogs;
        dialogs.Then([step](QDialog* d) {
            step(d);
            return 0;
        });
        Main()->MenuItemClick(3, item);
        return dialogs.Shown().isEmpty() ? QString()
                                         : QString::fromLatin1(dialogs.Shown().first()->metaObject()->className());
    }
    // An entry of `count` (and unit cost) of product X1 from warehouse item 0 (to item 1).
    static std::function<void(QDialog*)> Entry(const QString& count, const QString& cost = QString())
    {
        return [count, cost](QDialog* d) {
            auto* frm = dynamic_cast<StockEntryFrm*>(d);
            ASSERT_NE(frm, nullptr);
            frm->FormShow();
            ASSERT_NE(frm->PdtTreeFrm->SelectByPdtCode(QStringLiteral("X1")), nullptr);
            frm->ComboBox2->setCurrentIndex(0);
            frm->ComboBox2Select();
            if (frm->ComboBox3)
                frm->ComboBox3->setCurrentIndex(1);
            frm->Edit3->setText(count);
            if (!cost.isEmpty())
                frm->Edit4->setText(cost);
            EXPECT_TRUE(frm->SaveEntry());
        };
    }
};

} // namespace

TEST_F(StockScenarioTest, OpeningStockLossTransferOutAndAllocationShowInEveryList)
{
    {
        QSqlQuery q(GetDBMgr()->GetConnection());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, "
                                          "QryCode, SortFlg) VALUES ('测试品', '测试品', 'P', 'X1', 'P-99', 0)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT OR IGNORE INTO Warehouse (Id, Name) VALUES (2, '二号仓')")));
    }
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    ASSERT_NE(Main(), nullptr);

    EXPECT_EQ(Open(3, Entry(QStringLiteral("20"), QStringLiteral("2.5"))), QStringLiteral("TPdtImportFrm"));
    EXPECT_EQ(msgs.Last(), QStringLiteral("转入成功!"));
    EXPECT_EQ(Open(0,
                   [](QDialog* d) {
                       auto* frm = qobject_cast<TPdtCountFrm*>(d);
                       ASSERT_NE(frm, nullptr);
                       frm->FormShow();
                       frm->QryFrm->SetProduct(nullptr, true);
                       frm->QryFrm->ComboBox2->setCurrentIndex(0); // all warehouses
                       frm->RunQuery();
                       bool seen = false;
                       for (int r = 0; r < frm->Model()->rowCount(); ++r)
                           if (frm->Value(r, QStringLiteral("PdtCode")).toString() == QStringLiteral("X1")) {
                               seen = true;
                               EXPECT_DOUBLE_EQ(frm->Value(r, QStringLiteral("PdtCount")).toDouble(), 20);
                               EXPECT_DOUBLE_EQ(frm->Value(r, QStringLiteral("PdtPrice")).toDouble(), 2.5);
                           }
                       EXPECT_TRUE(seen);
                       frm->done(0);
                   }),
              QStringLiteral("TPdtCountFrm"));
    EXPECT_EQ(Open(1, Entry(QStringLiteral("1"))), QStringLiteral("TPdtLossFrm"));
    EXPECT_EQ(msgs.Last(), QStringLiteral("保存成功!"));
    EXPECT_EQ(Open(5, Entry(QStringLiteral("2"))), QStringLiteral("TPdtExportFrm"));
    EXPECT_EQ(msgs.Last(), QStringLiteral("转出成功!"));
    EXPECT_EQ(Open(7, Entry(QStringLiteral("3"))), QStringLiteral("TPdtTransferFrm"));
    EXPECT_EQ(msgs.Last(), QStringLiteral("调拨成功!"));

    const struct {
        int item;
        const char* window;
        double count;
    } lists[] = {{2, "TPdtLossQryFrm", 1}, {4, "TPdtImportQryFrm", 20}, {6, "TPdtExportQryFrm", 2},
                 {8, "TPdtTransferQryFrm", 3}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.window);
        EXPECT_EQ(Open(l.item,
                       [&](QDialog* d) {
                           auto* frm = dynamic_cast<StockMoveQryFrm*>(d);
                           ASSERT_NE(frm, nullptr);
                           frm->FormShow();
                           ASSERT_EQ(frm->Model()->rowCount(), 2);
                           EXPECT_EQ(frm->Value(0, QStringLiteral("PdtCode")).toString(), QStringLiteral("X1"));
                           EXPECT_DOUBLE_EQ(frm->Value(0, QStringLiteral("PdtCount")).toDouble(), l.count);
                           EXPECT_EQ(frm->Value(1, QStringLiteral("PdtCode")).toString(), QStringLiteral("合计"));
                       }),
                  QString::fromLatin1(l.window));
    }
}
