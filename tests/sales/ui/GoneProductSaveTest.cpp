// An order editor opened before another workstation's tree save removed a product: saving
// a line of it is refused with the product named, and the window keeps the order as the
// user entered it, so it can be mended and saved.
#include "core/CommonInfo.h"
#include "core/SysDao.h"
#include "core/SysRecords.h"
#include "core/ui/kit/ComboFill.h"
#include "sales/ui/OrderLinesModel.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "sales/ui/SellOrderSaveOptionFrm.h"
#include "support/SeenInput.h"
#include "support/WindowTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {

class GoneProductSaveTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, SortFlg, Unit, "
                            "QryCode, DefaultPrice) VALUES ('毛巾', '毛巾', 'P', '10001', 0, '条', 'P-1', 20), "
                            "('浴巾', '浴巾', 'P', '10002', 0, '条', 'P-2', 40)"));
        Exec(QStringLiteral("INSERT INTO Warehouse (Name) VALUES ('一号仓')"));
        m_wh = Value(QStringLiteral("SELECT MAX(Id) FROM Warehouse")).toInt();
        LogInAsAdmin();
        GetCommonInfo()->LoadCommonLists();
    }
    void Quick(TSellOrderDetailFrm& frm, const QString& code, int count)
    {
        frm.Edit13->setText(QString::number(count));
        frm.Edit12->setText(code);
        frm.QuickAddItem();
    }
    int m_wh = 0;
};

} // namespace

TEST_F(GoneProductSaveTest, SaleOfARemovedProductIsRefusedNamingItAndTheOrderStaysOpen)
{
    const int counter = SysDao().GetOrderInt(SysDao::SellOrderKind);
    TSellOrderDetailFrm frm;
    frm.PrepareOrder(0);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    SelectComboId(frm.ComboBox3, m_wh);
    Quick(frm, QStringLiteral("10001"), 2);
    Quick(frm, QStringLiteral("10002"), 1);
    ASSERT_EQ(frm.Lines()->Count(), 2);
    const QString number = frm.Edit1->text();

    // Meanwhile another workstation's tree save removes the bath towel.
    Exec(QStringLiteral("DELETE FROM ProductDefine WHERE PdtCode = '10002'"));

    ModalScript dialogs;
    dialogs.Then([](QDialog* d) { // the save-option dialog: "买家已下单未付款"
        auto* f = static_cast<TSellOrderSaveOptionFrm*>(d);
        f->RadioButton(0)->setChecked(true);
        f->Button1->click();
        return f->result();
    });
    ASSERT_TRUE(ClickSeen(frm.Button4)); // "保存订单"
    ASSERT_EQ(msgs.Texts().size(), 1) << msgs.Texts().join(QStringLiteral(" | ")).toStdString();
    const QString said = msgs.Last();
    EXPECT_TRUE(said.startsWith(QStringLiteral("保存订单失败"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("第2行的商品\"10002\"已不在商品库中"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("保存成功")));

    // Nothing written, nothing lost: the window is open with both lines and its number.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrders WHERE OrderId = ?"), {number}), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ?"), {number}), 0);
    EXPECT_TRUE(frm.isVisible());
    EXPECT_FALSE(frm.Saved);
    EXPECT_TRUE(frm.Changed);
    ASSERT_EQ(frm.Lines()->Count(), 2);
    EXPECT_EQ(frm.Lines()->Line(1).PdtCode, QStringLiteral("10002"));
    EXPECT_EQ(frm.Edit1->text(), number);
    EXPECT_EQ(SysDao().GetOrderInt(SysDao::SellOrderKind), counter + 1) << "the number stays taken";

    // The user deletes the line and saves the rest.
    ClickItem(frm.DBGrid1, frm.DBGrid1->model()->index(1, 1));
    frm.Button3Click(); // "删除商品"
    ASSERT_EQ(frm.Lines()->Count(), 1);
    msgs.Clear();
    dialogs.Then([](QDialog* d) {
        auto* f = static_cast<TSellOrderSaveOptionFrm*>(d);
        f->RadioButton(0)->setChecked(true);
        f->Button1->click();
        return f->result();
    });
    ASSERT_TRUE(ClickSeen(frm.Button4));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SellOrderItem WHERE OrderId = ? AND PdtCode = '10001'"), {number}),
              1);
}
