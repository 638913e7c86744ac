// A new sales or purchase order asked for in the started program while another
// workstation holds the data file locked past the wait: through the main window's
// function ("商品日常销售", "商品采购") or an order list's "新增订单". The order cannot be
// started (no number can be drawn), so no editor opens: the user is told why, and no
// number is drawn. Once the lock is gone the same control opens the editor on a new order
// with its number and boxes filled, which takes a line and is saved.
#include "core/CommonInfo.h"
#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/FolderSync.h"
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/MainFrm.h"
#include "core/ui/kit/ComboFill.h"
#include "partners/WarehouseDao.h"
#include "sales/ui/BuyOrderDetailFrm.h"
#include "sales/ui/OrderListFrm.h"
#include "sales/ui/OrderSaveOptionFrm.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "support/LockHolder.h"
#include "support/ProgramTest.h"
#include "support/SeenInput.h"
#include "support/ShownWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include <cerrno>
#include <functional>

namespace {

class NewOrderUnstartedSlotTest : public StartedProgramTest {
protected:
    static int Count(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q(GetDBMgr()->GetConnection());
        q.prepare(sql);
        for (const QVariant& v : params)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    }
    static int EditorsIn(const QList<QDialog*>& shown)
    {
        int n = 0;
        for (QDialog* d : shown)
            n += qobject_cast<TOrderEditFrmBase*>(d) ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(NewOrderUnstartedSlotTest, AnOrderThatCannotBeStartedOpensNoEditorAndTheNextOpeningWorks)
{
    {
        QSqlQuery q(GetDBMgr()->GetConnection());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO ProductDefine (Pdt_Name, Pdt_FullName, ParentCode, PdtCode, "
                                          "QryCode, SortFlg, Unit, DefaultPrice) VALUES ('毛巾', '毛巾', 'P', 'B1', "
                                          "'P-91', 0, '条', 20)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO SupplierInfo (SupplierName) VALUES ('供货甲')")));
    }
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    const std::optional<WarehouseInfo> warehouse = WarehouseDao().GetShopDefaultWarehouse();
    ASSERT_TRUE(warehouse.has_value());
    const qint64 me = GetCommonInfo()->LoginInfo->UserId;
    const QString file = ProgramDir() + QStringLiteral("/Data/Kestal.mdb");
    const ScopedLockWaitMs shortWait(200);

    const struct Case {
        const char* name;
        bool sales;
        int module, slot; // the function the user opens
        bool list;        // it is the order list: its "新增订单" opens the editor
    } cases[] = {
        {"商品日常销售", true, 1, 0, false},
        {"商品采购", false, 2, 0, false},
        {"销售订单管理, 新增订单", true, 1, 2, true},
        {"采购订单管理, 新增订单", false, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int kind = c.sales ? SysDao::SellOrderKind : SysDao::BuyOrderKind;
        const QString orders = c.sales ? QStringLiteral("SellOrders") : QStringLiteral("BuyOrders");
        const QString lines = c.sales ? QStringLiteral("SellOrderItem") : QStringLiteral("BuyOrderItem");
        const int before = SysDao().GetOrderInt(kind);
        ModalScript dialogs;

        // The editor as the user finds it, a towel typed in and the order saved.
        struct Seen {
            QString number;
            qint64 warehouse = -1, source = -1, charge = -1, oper = -1;
        } seen;
        const auto editorStep = [&](QDialog* d) {
            auto* editor = qobject_cast<TOrderEditFrmBase*>(d);
            EXPECT_NE(editor, nullptr);
            if (!editor)
                return int(QDialog::Rejected);
            ShowWindow(editor);
            seen = {editor->Edit1->text(), GetComboId(editor->ComboBox3), GetComboId(editor->ComboBox2),
                    GetComboId(editor->ComboBox4), GetComboId(editor->ComboBox5)};
            QLineEdit* code = nullptr;
            if (auto* buy = qobject_cast<TBuyOrderDetailFrm*>(editor)) {
                ChooseSeen(buy->ComboBox1, QStringLiteral("供货甲"));
                TypeSeen(buy->Edit10, QStringLiteral("12"));
                code = buy->Edit8;
            } else {
                code = static_cast<TSellOrderDetailFrm*>(editor)->Edit12;
            }
            TypeSeen(code, QStringLiteral("B1"));
            QTest::keyClick(code, Qt::Key_Return);
            EXPECT_TRUE(PressShown(editor->Button4));
            EXPECT_FALSE(editor->isVisible());
            return editor->result();
        };
        const auto optionStep = [](QDialog* d) {
            auto* option = qobject_cast<TOrderSaveOptionFrm*>(d);
            EXPECT_NE(option, nullptr);
            if (!option)
                return int(QDialog::Rejected);
            EXPECT_TRUE(PressShown(option->Button1)); // the first state, which moves no goods
            return option->result();
        };

        // Pressed under the lock, then again once it is released.
        const auto twice = [&](const std::function<void()>& press) {
            {
                LockHolder other(file);
                ASSERT_TRUE(other.Held());
                msgs.Clear();
                press();
            }
            EXPECT_EQ(EditorsIn(dialogs.Shown()), 0) << "an editor opened on an order it could not start";
            EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("打开订单失败: ") + DbBusyText()});
            EXPECT_EQ(SysDao().GetOrderInt(kind), before) << "a number was drawn";
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);

            msgs.Clear();
            dialogs.Then(editorStep);
            dialogs.Then(optionStep);
            press();
            EXPECT_EQ(EditorsIn(dialogs.Shown()), 1);
        };
        if (c.list) {
            dialogs.Then([&](QDialog* d) {
                auto* list = qobject_cast<OrderListFrm*>(d);
                EXPECT_NE(list, nullptr);
                if (!list)
                    return int(QDialog::Rejected);
                ShowWindow(list);
                twice([list] { EXPECT_TRUE(PressPicture(list, QStringLiteral("新增订单"))); });
                list->hide();
                return int(QDialog::Rejected);
            });
            OpenSlotSeen(Main()->Container(), c.module, c.slot);
            ASSERT_FALSE(dialogs.Shown().isEmpty());
            EXPECT_NE(qobject_cast<OrderListFrm*>(dialogs.Shown().first()), nullptr);
        } else {
            twice([&] { OpenSlotSeen(Main()->Container(), c.module, c.slot); });
        }

        EXPECT_EQ(seen.number, CreateOrderNo(before + 1, c.sales ? 1 : 0));
        EXPECT_EQ(seen.warehouse, warehouse->Id);
        EXPECT_EQ(seen.source, 1);
        EXPECT_EQ(seen.charge, me);
        EXPECT_EQ(seen.oper, me);
        EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderId = ? AND WarehouseId = ?").arg(orders),
                        {seen.number, warehouse->Id}),
                  1);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderId = ? AND PdtCode = 'B1'").arg(lines),
                        {seen.number}),
                  1);
        EXPECT_EQ(SysDao().GetOrderInt(kind), before + 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OrderNumberHolder")), 0);
    }
}

// The number draw refused for a cause of the system (here the write of the draw refused as
// for another account's journal: EBADF, told with the journal's name): the editor or till is
// not opened, and what the user reads says why and that opening again may work; it promises
// no save (there is nothing to save). Once the draw works the same function opens.
TEST_F(NewOrderUnstartedSlotTest, ANumberDrawRefusedSaysWhyAndPromisesNoSave)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    const struct Case {
        const char* name;
        int module, slot;
        const char* prefix;
    } cases[] = {
        {"商品日常销售", 1, 0, "打开订单失败: "},
        {"商品采购", 2, 0, "打开订单失败: "},
        {"商品POS机销售", 1, 1, "打开POS销售失败: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ModalScript dialogs;
            msgs.Clear();
            FolderSync::SetFolderSyncForTests([](int) { return EBADF; });
            OpenSlotSeen(Main()->Container(), c.module, c.slot);
            FolderSync::SetFolderSyncForTests({});
            EXPECT_TRUE(dialogs.Shown().isEmpty()) << "a window opened on a sale it could not start";
            ASSERT_EQ(msgs.Texts().size(), 1) << msgs.Texts().join(QLatin1Char('\n')).toStdString();
            const QString text = msgs.Texts().first();
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.prefix))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("-journal"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("新订单未能开始"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("再打开一次可能会成功"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("保存"))) << text.toStdString();
        }
        ModalScript dialogs;
        msgs.Clear();
        dialogs.Then([](QDialog* d) {
            ShowWindow(d);
            return int(QDialog::Rejected);
        });
        OpenSlotSeen(Main()->Container(), c.module, c.slot);
        EXPECT_EQ(dialogs.Shown().size(), 1);
        EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(QLatin1Char('\n')).toStdString();
    }
}
