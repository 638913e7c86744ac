// "商品日常销售" in the started program opens the sales order editor on a new order.
#include "core/SysDao.h"
#include "core/Utils.h"
#include "core/ui/MainFrm.h"
#include "sales/ui/SellOrderDetailFrm.h"
#include "support/ProgramTest.h"

#include <QLineEdit>

namespace {
class SellOrderSlotTest : public StartedProgramTest {};
} // namespace

TEST_F(SellOrderSlotTest, Slot11OpensTheEditorOnANewNumberAndAbandonGivesItBack)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin"), false));
    const int before = SysDao().GetOrderInt(SysDao::SellOrderKind);
    ModalScript dialogs;
    QString number;
    dialogs.Then([&](QDialog* d) {
        auto* editor = qobject_cast<TSellOrderDetailFrm*>(d);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(QDialog::Rejected);
        editor->show(); // the showing fills the window with the new order started before it
        number = editor->Edit1->text();
        EXPECT_EQ(editor->Mode, 0);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("增加销售订单"));
        editor->Button5Click();
        EXPECT_FALSE(editor->isVisible());
        return editor->result();
    });
    Main()->MenuItemClick(1, 0);
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(number, CreateOrderNo(before + 1, 1));
    EXPECT_EQ(SysDao().GetOrderInt(SysDao::SellOrderKind), before);
}
