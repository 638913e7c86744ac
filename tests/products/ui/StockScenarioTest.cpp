// Stock as a new user would work it: the opening stock loaded by a transfer-in, seen in the
// stock list, a loss, a transfer-out and an allocation booked, and the four movement lists
// showing them. Everything through the main window's menu.
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/IniFile.h"
#include "core/ui/MainFrm.h"
#include "core/ui/kit/FormRegistry.h"
#include "products/ui/PdtCountFrm.h"
#include "products/ui/PdtTreeFrm.h"
#include "products/ui/PdtTreeModel.h"
#include "products/ui/StockEntryFrm.h"
#include "products/ui/StockMoveQryFrm.h"
#include "support/ProgramTest.h"
#include "core/ui/kit/QryFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTest>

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
                           ASSERT_EQ(frm->Model()->rowCount(), 1);
                           EXPECT_EQ(frm->Value(0, QStringLiteral("PdtCode")).toString(), QStringLiteral("X1"));
                           EXPECT_DOUBLE_EQ(frm->Value(0, QStringLiteral("PdtCount")).toDouble(), l.count);
                           // The totals row under the list.
                           ASSERT_NE(frm->SumModel(), nullptr);
                           EXPECT_EQ(frm->SumModel()->index(0, 0).data().toString(), QStringLiteral("合计"));
                       }),
                  QString::fromLatin1(l.window));
    }
}

// A shop with 20,000 products: the stock list and an entry window find one by its code
// and by its barcode, typed into the tree's search box from the keyboard alone. The
// search kind chosen in one window is the one the next window starts with.
TEST_F(StockScenarioTest, TheStockListAndAnEntryWindowFindAProductByCodeAndBarcodeAmong20000)
{
    {
        QSqlDatabase db = GetDBMgr()->GetConnection();
        ASSERT_TRUE(db.transaction());
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, "
                                             "QryCode, SortFlg, BarCode, PdtCodeInt, PdtIndex) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")));
        int n = 0;
        for (int c = 0; c < 100; ++c) {
            const QString category = QStringLiteral("P-%1").arg(c + 1);
            q.addBindValue(QStringLiteral("类别%1").arg(c));
            q.addBindValue(QStringLiteral("类别%1").arg(c));
            q.addBindValue(QStringLiteral("P"));
            q.addBindValue(QStringLiteral("C%1").arg(c, 3, 10, QLatin1Char('0')));
            q.addBindValue(category);
            q.addBindValue(1);
            q.addBindValue(QString());
            q.addBindValue(++n);
            q.addBindValue(n);
            ASSERT_TRUE(q.exec());
            for (int p = 0; p < 199; ++p) {
                const int k = c * 199 + p;
                q.addBindValue(QStringLiteral("商品%1").arg(k));
                q.addBindValue(QStringLiteral("商品%1").arg(k));
                q.addBindValue(category);
                q.addBindValue(QStringLiteral("G%1").arg(k, 5, 10, QLatin1Char('0')));
                q.addBindValue(category + QStringLiteral("-%1").arg(p + 1));
                q.addBindValue(0);
                q.addBindValue(QStringLiteral("69%1").arg(k, 8, 10, QLatin1Char('0')));
                q.addBindValue(++n);
                q.addBindValue(n);
                ASSERT_TRUE(q.exec());
            }
        }
        ASSERT_TRUE(db.commit());
        ASSERT_EQ(n, 20000); // 100 categories and 19,900 products, the last G19899
    }
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));

    // Types `text` into the search box (which has the keyboard) and presses Enter; the
    // query frame then shows the product found.
    const auto find = [](TPdtTreeFrm* tree, TQryFrm* qry, const QString& text, const QString& code) {
        ASSERT_EQ(QApplication::focusWidget(), tree->Edit1);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(tree->GetSelectedPdt()->PdtCode, code);
        EXPECT_EQ(qry->Edit2->text(), code);
        EXPECT_TRUE(tree->Edit1->text().isEmpty());
    };
    // Shift+Tab to the kind box left of the search box, an arrow key to choose, Tab back to
    // the search box.
    const auto switchKind = [](TPdtTreeFrm* tree, Qt::Key arrow) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), tree->ComboBox1);
        QTest::keyClick(QApplication::focusWidget(), arrow);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    };

    EXPECT_EQ(Open(0,
                   [&](QDialog* d) {
                       auto* frm = qobject_cast<TPdtCountFrm*>(d);
                       ASSERT_NE(frm, nullptr);
                       frm->show();
                       ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
                       EXPECT_TRUE(frm->PdtTreeFrm->Panel2->isVisible()) << "the search bar";
                       find(frm->PdtTreeFrm, frm->QryFrm, QStringLiteral("G15000"), QStringLiteral("G15000"));
                       switchKind(frm->PdtTreeFrm, Qt::Key_Down);
                       EXPECT_EQ(frm->PdtTreeFrm->ComboBox1->currentText(), QStringLiteral("商品条形码"));
                       find(frm->PdtTreeFrm, frm->QryFrm, QStringLiteral("6900019899"), QStringLiteral("G19899"));
                       QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                       EXPECT_FALSE(frm->isVisible());
                   }),
              QStringLiteral("TPdtCountFrm"));
    EXPECT_EQ(Open(3,
                   [&](QDialog* d) {
                       auto* frm = dynamic_cast<StockEntryFrm*>(d);
                       ASSERT_NE(frm, nullptr);
                       frm->show();
                       ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
                       // Barcodes, as chosen last in the stock list.
                       EXPECT_EQ(frm->PdtTreeFrm->ComboBox1->currentIndex(), 1);
                       find(frm->PdtTreeFrm, frm->QryFrm, QStringLiteral("6900000042"), QStringLiteral("G00042"));
                       switchKind(frm->PdtTreeFrm, Qt::Key_Up);
                       find(frm->PdtTreeFrm, frm->QryFrm, QStringLiteral("G12345"), QStringLiteral("G12345"));
                       QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                   }),
              QStringLiteral("TPdtImportFrm"));
    EXPECT_EQ(GetInputMode(3), 0) << "codes, chosen last";
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(QLatin1Char('\n')).toStdString();
}

// The login creates every window, and a dozen of them carry a product tree frame: none of
// them copies the product tree then. A window's frame takes the tree when the window is
// first shown, with the root selected; the frames of the windows not shown still wait.
TEST_F(StockScenarioTest, TreeFramesTakeTheProductTreeWhenTheirWindowIsFirstShown)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    QList<TPdtTreeFrm*> frames;
    QStringList hosts;
    for (const QString& className : FormRegistry::CreationOrder()) {
        QWidget* w = FormRegistry::Find(className);
        if (!w)
            continue;
        for (TPdtTreeFrm* f : w->findChildren<TPdtTreeFrm*>()) {
            frames << f;
            hosts << className;
        }
    }
    ASSERT_GE(frames.size(), 10) << hosts.join(QLatin1Char(' ')).toStdString();
    for (qsizetype i = 0; i < frames.size(); ++i)
        EXPECT_FALSE(frames[i]->Filled()) << hosts[i].toStdString();

    auto* list = FormRegistry::Get<TPdtCountFrm>(QStringLiteral("TPdtCountFrm"));
    ASSERT_NE(list, nullptr);
    list->show();
    QApplication::processEvents();
    EXPECT_TRUE(list->PdtTreeFrm->Filled());
    ASSERT_NE(list->PdtTreeFrm->GetSelectedPdt(), nullptr);
    EXPECT_EQ(list->PdtTreeFrm->SelectedTreeNode(), list->PdtTreeFrm->Tree->RootNode) << "the root is selected";
    EXPECT_GT(list->PdtTreeFrm->Model()->rowCount(), 0);
    for (qsizetype i = 0; i < frames.size(); ++i)
        if (frames[i] != list->PdtTreeFrm)
            EXPECT_FALSE(frames[i]->Filled()) << hosts[i].toStdString();
    list->hide();
}
