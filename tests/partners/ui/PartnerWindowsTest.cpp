// The warehouse, shop, client and supplier windows pressed where the user sees their
// pictures and buttons, with scripted messages and dialogs.
#include "core/CommonInfo.h"
#include "core/ModuleSlots.h"
#include "core/ui/AdminInfoEditFrm.h"
#include "core/ui/FrmContainer.h"
#include "core/ui/SlotOpeners.h"
#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/FormRegistry.h"
#include "core/ui/kit/GridExport.h"
#include "core/ui/kit/MyButton1.h"
#include "partners/ui/ClientEditFrm.h"
#include "partners/ui/ClientInfoEditFrm.h"
#include "partners/ui/ClientMailFrm.h"
#include "partners/ui/PartnerForms.h"
#include "partners/ui/ShopEditFrm.h"
#include "partners/ui/ShopInfoEditFrm.h"
#include "partners/ui/SupplierEditFrm.h"
#include "partners/ui/SupplierInfoEditFrm.h"
#include "partners/ui/WarehouseEditFrm.h"
#include "partners/ui/WarehouseInfoEditFrm.h"
#include "support/SeenInput.h"
#include "support/ShownWindow.h"
#include "support/WindowTest.h"
#include "support/WorkbookReadBack.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Fixture for the warehouse, shop, client and supplier windows. Each test starts logged in as
// administrator with the common code lists loaded, and slot openers registered by a test are
// cleared after it.
class PartnerWindowsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The lists are loaded before any window is built, so the combo boxes the dialogs fill
        // from them have entries.
        GetCommonInfo()->LoadCommonLists();
        LogInAsAdmin();
    }
    void TearDown() override
    {
        // Clearing SlotOpeners keeps the registrations made by the slots test from reaching later
        // tests.
        SlotOpeners::Clear();
        WindowTest::TearDown();
    }

    // The key is read back as MAX(Id), which assumes ids grow and that nothing else inserts
    // between the two statements. The AddWarehouseRow, AddClientRow and AddSupplierRow helpers
    // rely on the same assumption.
    int AddSysUser(const QString& name)
    {
        Exec(QStringLiteral("INSERT INTO SysUser (UserName, AuthGroupId, UserIdInGroup, DeleteFlg) VALUES (?, 2, 0, 0)"),
             {name});
        return Value(QStringLiteral("SELECT MAX(Id) FROM SysUser")).toInt();
    }
    // chargeMan defaults to 1, the user id the tests expect the dialogs to treat as the logged-in
    // user.
    int AddWarehouseRow(const QString& name, int chargeMan = 1)
    {
        Exec(QStringLiteral("INSERT INTO Warehouse (Name, Addr, ChargeMan, Priority, Phone, Rem) VALUES (?, '', ?, 1, '', '')"),
             {name, chargeMan});
        return Value(QStringLiteral("SELECT MAX(Id) FROM Warehouse")).toInt();
    }
    // Columns not given are written as empty strings, so the grid shows blanks rather than NULLs.
    int AddClientRow(const QString& name, int type, int level, const QString& email)
    {
        Exec(QStringLiteral("INSERT INTO ClientInfo (ClientName, ClientType, ClientLevel, EMail, Phone, QQ, MSN, "
                            "WangWang, Addr, Rem) VALUES (?, ?, ?, ?, '', '', '', '', '', '')"),
             {name, type, level, email});
        return Value(QStringLiteral("SELECT MAX(Id) FROM ClientInfo")).toInt();
    }
    int AddSupplierRow(const QString& name, int type, int level, const QString& email)
    {
        Exec(QStringLiteral("INSERT INTO SupplierInfo (SupplierName, Addr, SupplierType, SupplierLevel, Phone, "
                            "MobilePhone, EMail, QQ, WangWang, Rem) VALUES (?, '', ?, ?, '', '', ?, '', '', '')"),
             {name, type, level, email});
        return Value(QStringLiteral("SELECT MAX(Id) FROM SupplierInfo")).toInt();
    }
    static bool SelectRowWithKey(ListFrm& frm, int id) { return frm.SelectKey(id); }
    // Clicks the record with that key where the grid shows it; false when it is not
    // listed or the click does not make it the current record.
    static bool ClickRecord(ListFrm& frm, int id)
    {
        // The click goes to the first visible column, because a cell in a hidden column cannot be
        // clicked where the user sees it.
        int column = 0;
        while (column < frm.Model()->columnCount() && frm.DBGrid1->isColumnHidden(column))
            ++column;
        // Rows are scanned by their Id value, so the result does not depend on the grid's sort
        // order.
        for (int row = 0; row < frm.Model()->rowCount(); ++row)
            if (frm.Value(row, QStringLiteral("Id")).toInt() == id) {
                ClickItem(frm.DBGrid1, frm.Model()->index(row, column));
                // Success means the click made that record current, not merely that a row was
                // found.
                return frm.CurrentKey().toInt() == id;
            }
        return false;
    }
    static QStringList ComboTexts(const QComboBox* c)
    {
        QStringList t;
        for (int i = 0; i < c->count(); ++i)
            t << c->itemText(i);
        return t;
    }
    // Hidden columns such as the key are skipped, so the list matches the captions the user sees.
    static QStringList Captions(const ListFrm& frm)
    {
        QStringList c;
        for (int i = 0; i < frm.Model()->columnCount(); ++i)
            if (!frm.DBGrid1->isColumnHidden(i))
                c << frm.Model()->headerData(i, Qt::Horizontal).toString();
        return c;
    }

    // Short alias for the recorder of message boxes used throughout the tests.
    MessageRecorder& m = msgs;
};

// Runs `fill` on the dialog the script gets, presses its save button, returns its result.
template <class D>
ModalScript::Step Fill(std::function<void(D*)> fill, std::function<void(D*)> press = {})
{
    // The step rejects a dialog of the wrong type with a failed expectation and a Rejected result
    // instead of touching it.
    return [fill, press](QDialog* d) {
        auto* dlg = qobject_cast<D*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        // The dialog is shown before filling so TypeSeen and PressShown work on visible controls.
        ShowWindow(dlg);
        fill(dlg);
        if (press)
            press(dlg);
        else
            PressShown(dlg->Button1);
        // The result is read before hide, so the script returns what the save button set.
        const int result = dlg->result();
        dlg->hide();
        return result;
    };
}

// ---- Warehouses ----------------------------------------------------------------------------

TEST_F(PartnerWindowsTest, WarehouseAddChecksInOrderThenSavesAndSelectsTheNewRow)
{
    TWarehouseEditFrm frm;
    ShowWindow(&frm);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("仓库信息维护"));
    EXPECT_EQ(Captions(frm), (QStringList{QStringLiteral("仓库名称"), QStringLiteral("仓库地址"), QStringLiteral("负责人"),
                                          QStringLiteral("优先级"), QStringLiteral("仓库电话"), QStringLiteral("备注")}));
    // Only the warehouse with Id 1 exists at the start.
    ASSERT_EQ(frm.Model()->rowCount(), 1);

    struct Case {
        const char* name;
        const char* priority;
        const char* message; // null: saved
    };
    // Cases run in order within one dialog. A name of " 0 " is refused like an empty one, and
    // priority must be a whole number from 1 to 100, so 0, 101 and empty fail. The last case
    // saves: name and address are stored trimmed, the remark keeps its spaces, and 100 is accepted
    // as the upper bound.
    const Case cases[] = {
        {"", "1", "仓库名称不能为空,请重新输入!"},
        {" 0 ", "1", "仓库名称不能为空,请重新输入!"},
        {"东仓", "0", "优先级需为1至100间的整数!"},
        {"东仓", "101", "优先级需为1至100间的整数!"},
        {"东仓", "", "优先级需为1至100间的整数!"},
        {"  东仓  ", "100", nullptr},
    };
    // Dirty flags are cleared so the check at the end reflects only this save.
    ClearDirtyFlags();
    ModalScript dialogs;
    // A single script step runs every case in the same dialog, because each refused press leaves
    // the dialog open with its inputs.
    dialogs.Then([&](QDialog* d) {
        auto* dlg = qobject_cast<TWarehouseInfoEditFrm*>(d);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("增加新仓库"));
        EXPECT_EQ(dlg->Panel1->text(), QStringLiteral("增加新仓库"));
        EXPECT_EQ(dlg->Button1->text(), QStringLiteral("确认增加"));
        EXPECT_EQ(dlg->Edit3->text(), QStringLiteral("1")) << "a new warehouse starts with priority 1";
        // GetComboId reads the id the selected combo entry carries, not its text.
        EXPECT_EQ(GetComboId(dlg->ComboBox1), 1) << "the logged-in user is preselected";
        for (const Case& c : cases) {
            m.Clear();
            TypeSeen(dlg->Edit1, QString::fromUtf8(c.name));
            TypeSeen(dlg->Edit3, QString::fromUtf8(c.priority));
            TypeSeen(dlg->Edit2, QStringLiteral(" 一号路 "));
            dlg->Memo1->setPlainText(QStringLiteral(" 备注 "));
            PressShown(dlg->Button1);
            if (c.message) {
                EXPECT_EQ(m.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.name << "/" << c.priority;
                // A refusal must not accept the dialog, or the script would end before the next
                // case.
                EXPECT_NE(dlg->result(), QDialog::Accepted);
                EXPECT_EQ(dlg->Edit1->text(), QString::fromUtf8(c.name)) << "inputs kept";
            }
        }
        return dlg->result();
    });
    ASSERT_TRUE(ClickSeen(frm.Image3));
    EXPECT_TRUE(m.Texts().isEmpty()) << m.Texts().join(u'|').toStdString();
    ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Warehouse")), 2);
    // Trace: the saved row is name 东仓, address 一号路, priority 100, remark " 备注 " and ChargeMan 1,
    // joined by '|'.
    EXPECT_EQ(Value(QStringLiteral("SELECT Name || '|' || Addr || '|' || Priority || '|' || Rem || '|' || ChargeMan "
                                   "FROM Warehouse WHERE Id <> 1"))
                  .toString(),
              QStringLiteral("东仓|一号路|100| 备注 |1"));
    // After adding, the list selects the new row.
    EXPECT_EQ(frm.CurrentValue(QStringLiteral("Name")).toString(), QStringLiteral("东仓"));
    EXPECT_TRUE(Dirty(InfoListIndex::Warehouse));
}

TEST_F(PartnerWindowsTest, WarehouseModifyKeepsThePersonInChargeByIdAmongEqualNames)
{
    // Two users with the same name check that the person in charge is chosen by id, not by text.
    const int first = AddSysUser(QStringLiteral("张三"));
    const int second = AddSysUser(QStringLiteral("张三"));
    const int w = AddWarehouseRow(QStringLiteral("东仓"), first);
    // ChargeMan 999 names no user, yet the warehouse still appears in the list.
    const int gone = AddWarehouseRow(QStringLiteral("西仓"), 999);
    TWarehouseEditFrm frm;
    ShowWindow(&frm);
    ASSERT_TRUE(ClickRecord(frm, gone)) << "a warehouse whose person in charge is gone is still listed";

    ModalScript dialogs;
    // The first dialog is the modify of w, which must preselect first even though second reads the
    // same.
    dialogs.Then(Fill<TWarehouseInfoEditFrm>([&](TWarehouseInfoEditFrm* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改仓库信息"));
        EXPECT_EQ(d->Button1->text(), QStringLiteral("确认修改"));
        ASSERT_NE(d->PictureOf(d->Button1), nullptr);
        EXPECT_EQ(d->PictureOf(d->Button1)->Caption()->text(), QStringLiteral("确认修改")) << "the picture shows the mode too";
        EXPECT_EQ(GetComboId(d->ComboBox1), first) << "the stored user, not the last of that name";
        TypeSeen(d->Edit4, QStringLiteral("021-1234"));
    }));
    // The second dialog is for the warehouse whose user is gone; its combo falls back to user 1,
    // and saving stores 1.
    dialogs.Then(Fill<TWarehouseInfoEditFrm>([&](TWarehouseInfoEditFrm* d) {
        EXPECT_EQ(GetComboId(d->ComboBox1), 1) << "a missing user falls back to the logged-in user";
    }));
    // The third dialog empties the combo, so the save is refused with a message and nothing
    // changes.
    dialogs.Then(Fill<TWarehouseInfoEditFrm>([&](TWarehouseInfoEditFrm* d) { d->ComboBox1->clear(); }));
    ASSERT_TRUE(ClickRecord(frm, w));
    // Double-clicking the current row opens the same modify dialog as Image1.
    DoubleClickCurrent(frm.DBGrid1);
    EXPECT_EQ(Value(QStringLiteral("SELECT ChargeMan || '|' || Phone FROM Warehouse WHERE Id = ?"), {w}).toString(),
              QString::number(first) + QStringLiteral("|021-1234"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Warehouse WHERE ChargeMan = ?"), {second}), 0);
    ASSERT_TRUE(ClickRecord(frm, gone));
    ASSERT_TRUE(ClickSeen(frm.Image1));
    EXPECT_EQ(Value(QStringLiteral("SELECT ChargeMan FROM Warehouse WHERE Id = ?"), {gone}).toInt(), 1);
    // No user to choose: refused with a message.
    m.Clear();
    ASSERT_TRUE(ClickSeen(frm.Image1));
    EXPECT_EQ(m.Texts().size(), 1);
    EXPECT_TRUE(m.Last().startsWith(QStringLiteral("请选择仓库负责人!")));
    // Three dialogs in all: the double-click plus two presses of Image1.
    EXPECT_EQ(dialogs.Shown().size(), 3);
}

TEST_F(PartnerWindowsTest, WarehouseDeleteRefusalsLeaveRowAndCachedListAndAFailedWriteIsReported)
{
    const int used = AddWarehouseRow(QStringLiteral("店铺仓"));
    // Shop 1 now names this warehouse as its default, which blocks its deletion.
    Exec(QStringLiteral("UPDATE Shop SET DefaultWarehouse = ? WHERE Id = 1"), {used});
    const int free = AddWarehouseRow(QStringLiteral("空仓"));
    TWarehouseEditFrm frm;
    ShowWindow(&frm);
    ClearDirtyFlags();
    // A copy of the cached warehouse list, to show that refused deletes leave it unchanged.
    const QList<WarehouseInfo> cached = GetCommonInfo()->GetInfoList<WarehouseInfo>();

    struct Case {
        int id;
        MessageService::Answer answer;
        QStringList messages; // after the question
        bool deleted;
    };
    // Warehouse 1 is refused as the default and used is refused as referenced. Answering No for
    // free ends silently; none of the three rows is deleted.
    const Case cases[] = {
        {1, MessageService::Yes, {QStringLiteral("默认仓库不能被删除!")}, false},
        {used, MessageService::Yes, {QStringLiteral("此仓库已有库存或已经被某店铺置为默认仓库,不能被删除！")}, false},
        {free, MessageService::No, {}, false},
    };
    for (const Case& c : cases) {
        m.Clear();
        // The scripted answer goes to the yes/no question that every delete asks first.
        m.Script({c.answer});
        ASSERT_TRUE(ClickRecord(frm, c.id));
        ASSERT_TRUE(ClickSeen(frm.Image2));
        ASSERT_FALSE(m.Entries().isEmpty());
        EXPECT_EQ(m.Entries().first().kind, QStringLiteral("yesno"));
        EXPECT_EQ(m.Entries().first().text, QStringLiteral("确认删除此仓库信息吗？"));
        // mid(1) skips the question, so only the messages after it are compared.
        EXPECT_EQ(m.Texts().mid(1), c.messages) << c.id;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Warehouse WHERE Id = ?"), {c.id}), 1);
        EXPECT_FALSE(Dirty(InfoListIndex::Warehouse)) << c.id;
    }
    EXPECT_EQ(GetCommonInfo()->GetInfoList<WarehouseInfo>().size(), cached.size());

    // With writes to Warehouse failing, the delete gives the question plus one failure message.
    // The row, the dirty flag and the grid all stay as they were.
    FailWrites(QStringLiteral("Warehouse"));
    ClearDirtyFlags();
    m.Clear();
    ASSERT_TRUE(ClickRecord(frm, free));
    ASSERT_TRUE(ClickSeen(frm.Image2));
    ASSERT_EQ(m.Texts().size(), 2);
    EXPECT_TRUE(m.Texts().at(1).startsWith(QStringLiteral("删除仓库失败: "))) << m.Texts().at(1).toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Warehouse WHERE Id = ?"), {free}), 1);
    EXPECT_FALSE(Dirty(InfoListIndex::Warehouse));
    // Three rows remain: warehouse 1, used and free.
    EXPECT_EQ(frm.Model()->rowCount(), 3);

    // A failed save: the error, the dialog open with its inputs, nothing stale.
    ModalScript dialogs;
    // The failed save shows its error and keeps the dialog unaccepted, with the typed name still
    // in place.
    dialogs.Then(Fill<TWarehouseInfoEditFrm>([&](TWarehouseInfoEditFrm* d) { TypeSeen(d->Edit1, QStringLiteral("北仓")); }));
    m.Clear();
    ASSERT_TRUE(ClickSeen(frm.Image3));
    ASSERT_EQ(m.Texts().size(), 1);
    EXPECT_TRUE(m.Last().startsWith(QStringLiteral("保存仓库信息失败: "))) << m.Last().toStdString();
    // value(0) yields null when no dialog was shown, which the next assertion catches.
    auto* dlg = qobject_cast<TWarehouseInfoEditFrm*>(dialogs.Shown().value(0));
    ASSERT_NE(dlg, nullptr);
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->Edit1->text(), QStringLiteral("北仓"));
    EXPECT_FALSE(Dirty(InfoListIndex::Warehouse));
}

TEST_F(PartnerWindowsTest, WarehouseDeleteOfAFreeRowRemovesItAndTheExportHoldsTheShownColumnsOnly)
{
    const int free = AddWarehouseRow(QStringLiteral("空仓"));
    TWarehouseEditFrm frm;
    ShowWindow(&frm);
    // The export is checked only when openpyxl is available to read the workbook back.
    if (HaveOpenpyxl()) {
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("warehouses.xlsx"));
        // The file dialog is replaced by one that returns the temporary path, then restored so
        // later tests do not reuse it.
        SetExportFileDialog([&](QWidget*) { return file; });
        ASSERT_TRUE(ClickSeen(frm.Image7));
        SetExportFileDialog({});
        const QJsonArray rows = ReadBack(file);
        // Three rows: the header plus the two warehouses.
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows.at(0).toArray().size(), 6) << "no Id column";
        EXPECT_EQ(rows.at(0).toArray().at(0).toString(), QStringLiteral("仓库名称"));
        EXPECT_EQ(rows.at(1).toArray().at(0).toString(), QStringLiteral("空仓")) << "newest first";
    }
    ClearDirtyFlags();
    m.Clear();
    ASSERT_TRUE(ClickRecord(frm, free));
    ASSERT_TRUE(ClickSeen(frm.Image2));
    // With no scripted answer the question goes through and the row is deleted. Only the question
    // appears, and the flag is set.
    EXPECT_EQ(m.Texts(), QStringList{QStringLiteral("确认删除此仓库信息吗？")});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Warehouse WHERE Id = ?"), {free}), 0);
    EXPECT_EQ(frm.Model()->rowCount(), 1);
    EXPECT_TRUE(Dirty(InfoListIndex::Warehouse));
    // Without a current row: no question, no dialog.
    ModalScript dialogs;
    m.Clear();
    // Clearing the current index leaves no current row, so delete and modify ask nothing and open
    // nothing.
    frm.DBGrid1->setCurrentIndex(QModelIndex());
    ASSERT_EQ(frm.CurrentRow(), -1);
    ASSERT_TRUE(ClickSeen(frm.Image2));
    ASSERT_TRUE(ClickSeen(frm.Image1));
    EXPECT_TRUE(m.Texts().isEmpty());
    EXPECT_TRUE(dialogs.Shown().isEmpty());
}

// ---- Shops ---------------------------------------------------------------------------------

TEST_F(PartnerWindowsTest, ShopDialogChecksPreselectsByIdAndDeleteRefusesDefaultAndUsedShops)
{
    // Two warehouses share a name, so the shop dialog's choice must be kept by id.
    const int w1 = AddWarehouseRow(QStringLiteral("同名仓"));
    const int w2 = AddWarehouseRow(QStringLiteral("同名仓"));
    TShopEditFrm frm;
    ShowWindow(&frm);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("店铺信息维护"));
    // Nine visible columns, the seventh being the default warehouse.
    EXPECT_EQ(Captions(frm).size(), 9);
    EXPECT_EQ(Captions(frm).at(6), QStringLiteral("默认仓库"));

    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* dlg = qobject_cast<TShopInfoEditFrm*>(d);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("增加新店铺"));
        // A new shop starts with warehouse 1 selected.
        EXPECT_EQ(GetComboId(dlg->ComboBox2), 1) << "first warehouse";
        m.Clear();
        // A name of "0" is refused like an empty one, then a short name of spaces is refused. Each
        // press yields exactly one message.
        TypeSeen(dlg->Edit1, QStringLiteral("0"));
        PressShown(dlg->Button1);
        TypeSeen(dlg->Edit1, QStringLiteral("旗舰店"));
        TypeSeen(dlg->Edit2, QStringLiteral("  "));
        PressShown(dlg->Button1);
        EXPECT_EQ(m.Texts(), (QStringList{QStringLiteral("店铺名称不能为空,请重新输入!"),
                                          QStringLiteral("店铺简称不能为空,请重新输入!")}));
        TypeSeen(dlg->Edit2, QStringLiteral("旗舰"));
        // The first of the two same-named warehouses is chosen by its id.
        SelectComboId(dlg->ComboBox2, w1);
        PressShown(dlg->Button1);
        return dlg->result();
    });
    ASSERT_TRUE(ClickSeen(frm.Image3));
    const int shop = Value(QStringLiteral("SELECT MAX(Id) FROM Shop")).toInt();
    // Trace: the saved row reads 旗舰店|旗舰|w1|1, with the logged-in user 1 as manager.
    EXPECT_EQ(Value(QStringLiteral("SELECT Name || '|' || ShortName || '|' || DefaultWarehouse || '|' || ManagerId FROM Shop "
                                   "WHERE Id = ?"),
                    {shop})
                  .toString(),
              QStringLiteral("旗舰店|旗舰|%1|1").arg(w1));
    EXPECT_EQ(frm.CurrentKey().toInt(), shop);

    // Modify: the first of two equal warehouse names stays chosen by id.
    dialogs.Then(Fill<TShopInfoEditFrm>([&](TShopInfoEditFrm* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改店铺信息"));
        // The modify dialog preselects w1 again, not w2, although both read the same.
        EXPECT_EQ(GetComboId(d->ComboBox2), w1);
        TypeSeen(d->Edit5, QStringLiteral("12345"));
    }));
    ASSERT_TRUE(ClickSeen(frm.Image1));
    EXPECT_EQ(Value(QStringLiteral("SELECT DefaultWarehouse FROM Shop WHERE Id = ?"), {shop}).toInt(), w1);
    EXPECT_NE(w1, w2);

    // Deletes.
    Exec(QStringLiteral("INSERT INTO EmployeeInfo (EmployeeName, Salary, Shop, DeleteFlg) VALUES ('离职', 0, ?, 1)"), {shop});
    ClearDirtyFlags();
    // Shop 1 is refused as the default. The new shop is refused because an employee row references
    // it, even though that row's DeleteFlg is 1.
    for (const auto& [id, text] : {std::pair{1, QStringLiteral("默认店铺不能被删除!")},
                                  std::pair{shop, QStringLiteral("此店铺已经被系统中用户所隶属,不能被删除,要删除请先解除该店铺的系统用户隶属。")}}) {
        m.Clear();
        ASSERT_TRUE(ClickRecord(frm, id));
        ASSERT_TRUE(ClickSeen(frm.Image2));
        EXPECT_EQ(m.Texts(), (QStringList{QStringLiteral("确认删除此店铺信息吗？"), text}));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Shop WHERE Id = ?"), {id}), 1);
        EXPECT_FALSE(Dirty(InfoListIndex::Shop));
    }
    // With no employee left the delete goes through and marks the shop list dirty.
    Exec(QStringLiteral("DELETE FROM EmployeeInfo"));
    ClearDirtyFlags();
    ASSERT_TRUE(ClickRecord(frm, shop));
    ASSERT_TRUE(ClickSeen(frm.Image2));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Shop WHERE Id = ?"), {shop}), 0);
    EXPECT_TRUE(Dirty(InfoListIndex::Shop));
}

// ---- Clients and suppliers -----------------------------------------------------------------

TEST_F(PartnerWindowsTest, ClientFilterPanelNarrowsTheGridAndMailGoesToTheListedRows)
{
    AddClientRow(QStringLiteral("王小明"), 1, 19, QStringLiteral("a@example.com"));
    AddClientRow(QStringLiteral("李小红"), 2, 21, QStringLiteral(""));
    AddClientRow(QStringLiteral("王大力"), 2, 19, QStringLiteral("c@example.com"));
    TClientEditFrm frm;
    ShowWindow(&frm);
    // Entry 0, 不限, means no filter on that field.
    EXPECT_EQ(frm.ComboBox1->itemText(0), QStringLiteral("不限"));
    EXPECT_EQ(frm.ComboBox2->itemText(0), QStringLiteral("不限"));
    EXPECT_EQ(Captions(frm).size(), 10);
    EXPECT_EQ(Captions(frm).at(1), QStringLiteral("来源"));
    EXPECT_EQ(Captions(frm).at(7), QStringLiteral("等级"));
    EXPECT_EQ(frm.Model()->rowCount(), 3);

    struct Case {
        const char* name;
        int type;  // -1: 不限
        int level;
        int rows;
    };
    // Trace over 王小明 (1,19), 李小红 (2,21) and 王大力 (2,19). "王" gives 2 rows, " 王 " is trimmed and
    // with type 2 gives 1, "0" with level 19 gives 2 because "0" counts as no name, "" with type 2
    // and level 21 gives 李小红, and "%" gives 0 because it is matched literally.
    const Case cases[] = {{"王", -1, -1, 2}, {" 王 ", 2, -1, 1}, {"0", -1, 19, 2}, {"", 2, 21, 1}, {"%", -1, -1, 0}};
    for (const Case& c : cases) {
        TypeSeen(frm.Edit1, QString::fromUtf8(c.name));
        if (c.type < 0)
            frm.ComboBox1->setCurrentIndex(0);
        else
            SelectComboId(frm.ComboBox1, c.type);
        if (c.level < 0)
            frm.ComboBox2->setCurrentIndex(0);
        else
            SelectComboId(frm.ComboBox2, c.level);
        ASSERT_TRUE(ClickSeen(frm.Button1));
        EXPECT_EQ(frm.Model()->rowCount(), c.rows) << c.name << " " << c.type << " " << c.level;
    }
    // The filters stay between showings.
    TypeSeen(frm.Edit1, QStringLiteral("王"));
    frm.ComboBox1->setCurrentIndex(0);
    frm.ComboBox2->setCurrentIndex(0);
    // FormShow requeries with the kept filter, so the name text and its 2 rows survive a new
    // showing.
    frm.FormShow();
    EXPECT_EQ(frm.Model()->rowCount(), 2);
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("王"));

    QStringList mailed;
    ModalScript dialogs;
    // The mail window is not run. Its address list is copied and the dialog is rejected.
    const auto capture = [&](QDialog* d) {
        auto* mail = qobject_cast<TClientMailFrm*>(d);
        EXPECT_NE(mail, nullptr);
        mailed.clear();
        for (int i = 0; mail && i < mail->ListBox1->count(); ++i)
            mailed << mail->ListBox1->item(i)->text();
        return int(QDialog::Rejected);
    };
    dialogs.Then(capture);
    dialogs.Then(capture);
    // Image5 mails only the current row, so one address is listed.
    frm.SetCurrentRow(0);
    ASSERT_TRUE(ClickSeen(frm.Image5));
    EXPECT_EQ(mailed.size(), 1);
    // With the name filter cleared, Button1 lists all three clients. Image6 then mails every
    // listed row in grid order, the empty address included.
    TypeSeen(frm.Edit1, QString());
    ASSERT_TRUE(ClickSeen(frm.Button1));
    ASSERT_TRUE(ClickSeen(frm.Image6));
    EXPECT_EQ(mailed, (QStringList{QString(), QStringLiteral("c@example.com"), QStringLiteral("a@example.com")}))
        << "every listed row in grid order, empty ones included";
}

TEST_F(PartnerWindowsTest, ClientDialogChecksAddModifyAndDeleteGuard)
{
    TClientEditFrm frm;
    ShowWindow(&frm);
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* dlg = qobject_cast<TClientInfoEditFrm*>(d);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("新增客户信息"));
        struct Case {
            const char *name, *phone, *email, *msn, *message;
        };
        const Case cases[] = {
            {"0", "", "", "", "客户名称不能为空,请重新输入!"},
            {"王", "123", "", "", "手机号码格式有误,请重新输入!"},
            {"王", "", "a@", "", "电子邮件格式有误,请重新输入!"},
            {"王", "", "", "msn", "MSN格式有误,请重新输入!"},
        };
        for (const Case& c : cases) {
            m.Clear();
            TypeSeen(dlg->Edit1, QString::fromUtf8(c.name));
            TypeSeen(dlg->Edit2, QString::fromUtf8(c.phone));
            TypeSeen(dlg->Edit3, QString::fromUtf8(c.email));
            TypeSeen(dlg->Edit5, QString::fromUtf8(c.msn));
            PressShown(dlg->Button1);
            EXPECT_EQ(m.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.message;
        }
        dlg->Edit5->clear();
        TypeSeen(dlg->Edit1, QStringLiteral(" 王小明 "));
        // Type 3 and level 20 are stored as the ids the combo entries carry.
        SelectComboId(dlg->ComboBox1, 3);
        SelectComboId(dlg->ComboBox2, 20);
        PressShown(dlg->Button1);
        return dlg->result();
    });
    ASSERT_TRUE(ClickSeen(frm.Image3));
    const int id = Value(QStringLiteral("SELECT MAX(Id) FROM ClientInfo")).toInt();
    EXPECT_EQ(Value(QStringLiteral("SELECT ClientName || '|' || ClientType || '|' || ClientLevel FROM ClientInfo WHERE Id = ?"),
                    {id})
                  .toString(),
              QStringLiteral("王小明|3|20"));
    EXPECT_EQ(frm.CurrentKey().toInt(), id);

    dialogs.Then(Fill<TClientInfoEditFrm>([&](TClientInfoEditFrm* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改客户信息"));
        EXPECT_EQ(GetComboId(d->ComboBox1), 3);
        EXPECT_EQ(GetComboId(d->ComboBox2), 20);
        TypeSeen(d->Edit1, QStringLiteral("王晓明"));
    }));
    ASSERT_TRUE(ClickSeen(frm.Image1));
    EXPECT_EQ(Value(QStringLiteral("SELECT ClientName FROM ClientInfo WHERE Id = ?"), {id}).toString(), QStringLiteral("王晓明"));

    // A sell order for this client makes the delete refuse with the accounts message after the
    // question.
    Exec(QStringLiteral("INSERT INTO SellOrders (OrderId, OrderDate, ClientId, WarehouseId, State, SellState, ShopId, "
                        "UserName) VALUES ('S1', '2026-03-10 10:00:00', ?, 1, 98, 88, 1, '王晓明')"),
         {id});
    ClearDirtyFlags();
    m.Clear();
    ASSERT_TRUE(ClickSeen(frm.Image2));
    EXPECT_EQ(m.Texts(), (QStringList{QStringLiteral("确认删除此VIP客户信息吗？"), QStringLiteral("此客户有账务往来信息,不能被删除;")}));
    EXPECT_EQ(m.Entries().first().kind, QStringLiteral("yesno"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ClientInfo WHERE Id = ?"), {id}), 1);
    EXPECT_FALSE(Dirty(InfoListIndex::Client));
    Exec(QStringLiteral("DELETE FROM SellOrders"));
    // Once the order is gone, the second press deletes the client and marks the client list dirty.
    ASSERT_TRUE(ClickSeen(frm.Image2));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ClientInfo WHERE Id = ?"), {id}), 0);
    EXPECT_TRUE(Dirty(InfoListIndex::Client));
}

TEST_F(PartnerWindowsTest, ClientDoubleClickChoosesInSelectionModeAndEditsInPlainMode)
{
    AddClientRow(QStringLiteral("甲"), 1, 19, QString());
    const int b = AddClientRow(QStringLiteral("乙"), 1, 19, QString());
    TClientEditFrm frm;
    ModalScript dialogs;
    // Selection mode: the list window itself is the modal dialog; the double-click closes it.
    dialogs.Then([&](QDialog* d) {
        // ShowForSelect runs the list window itself as the modal dialog.
        EXPECT_EQ(d, &frm);
        ShowWindow(&frm);
        EXPECT_TRUE(ClickRecord(frm, b));
        DoubleClickCurrent(frm.DBGrid1);
        const int r = frm.result();
        frm.hide();
        return r;
    });
    // Double-clicking in selection mode accepts the list and records the chosen client instead of
    // opening the record dialog.
    EXPECT_EQ(frm.ShowForSelect(true), QDialog::Accepted);
    EXPECT_EQ(frm.SelectedClientId(), b);
    EXPECT_EQ(dialogs.Shown().size(), 1) << "no record dialog in selection mode";

    // Plain mode: the double-click opens the dialog on that client.
    frm.SetSelectMode(false);
    // The double-click must now open the record dialog on client 乙.
    ShowWindow(&frm);
    ASSERT_TRUE(ClickRecord(frm, b));
    dialogs.Then([&](QDialog* d) {
        auto* dlg = qobject_cast<TClientInfoEditFrm*>(d);
        EXPECT_NE(dlg, nullptr);
        if (dlg)
            EXPECT_EQ(dlg->Edit1->text(), QStringLiteral("乙"));
        return int(QDialog::Rejected);
    });
    DoubleClickCurrent(frm.DBGrid1);
    EXPECT_EQ(dialogs.Shown().size(), 2);
    // The result stays Accepted from the selection run, because the plain-mode double-click does
    // not change it.
    EXPECT_EQ(frm.result(), QDialog::Accepted) << "from before; the list stays as it was";
}

TEST_F(PartnerWindowsTest, SupplierDialogChecksAndDeleteGuard)
{
    TSupplierEditFrm frm;
    ShowWindow(&frm);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("供应商信息维护"));
    ModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        auto* dlg = qobject_cast<TSupplierInfoEditFrm*>(d);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("增加供应商"));
        struct Case {
            const char *name, *phone, *mobile, *email, *message;
        };
        // Each case is refused with one message: a name of spaces, a landline starting with '-', a
        // two-digit mobile and an address without '@'.
        const Case cases[] = {
            {" ", "", "", "", "供应商名称不能为空,请重新输入!"},
            {"厂", "-021", "", "", "固定电话格式有误,请重新输入!"},
            {"厂", "", "12", "", "手机号格式有误,请重新输入!"},
            {"厂", "", "", "x", "电子邮件格式有误,请重新输入!"},
        };
        for (const Case& c : cases) {
            m.Clear();
            TypeSeen(dlg->Edit1, QString::fromUtf8(c.name));
            TypeSeen(dlg->Edit3, QString::fromUtf8(c.phone));
            TypeSeen(dlg->Edit4, QString::fromUtf8(c.mobile));
            TypeSeen(dlg->Edit5, QString::fromUtf8(c.email));
            PressShown(dlg->Button1);
            EXPECT_EQ(m.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.message;
        }
        // The remaining fields are empty from the last case, so fixing the email lets the save go
        // through, with level 24 chosen by id.
        TypeSeen(dlg->Edit5, QStringLiteral("s@example.com"));
        SelectComboId(dlg->ComboBox2, 24);
        PressShown(dlg->Button1);
        return dlg->result();
    });
    ASSERT_TRUE(ClickSeen(frm.Image3));
    const int id = Value(QStringLiteral("SELECT MAX(Id) FROM SupplierInfo")).toInt();
    EXPECT_EQ(Value(QStringLiteral("SELECT SupplierLevel FROM SupplierInfo WHERE Id = ?"), {id}).toInt(), 24);
    // The grid shows the level's name, not its id.
    EXPECT_EQ(frm.CurrentValue(QStringLiteral("LevelName")).toString(), QStringLiteral("核心供应商"));
    EXPECT_EQ(frm.ListedEMails(), QStringList{QStringLiteral("s@example.com")});

    // A buy order referencing the supplier blocks its deletion.
    Exec(QStringLiteral("INSERT INTO BuyOrders (OrderId, OrderDate, SupplierId, WarehouseId, State, ShopId) "
                        "VALUES ('B1', '2026-03-10 10:00:00', ?, 1, 1, 1)"),
         {id});
    ClearDirtyFlags();
    m.Clear();
    ASSERT_TRUE(ClickSeen(frm.Image2));
    EXPECT_EQ(m.Texts(), (QStringList{QStringLiteral("确认删除此供应商信息吗？"), QStringLiteral("此供应商有账务往来信息,不能被删除;")}));
    EXPECT_FALSE(Dirty(InfoListIndex::Supplier));
}

// ---- As a new user would ---------------------------------------------------------------------

TEST_F(PartnerWindowsTest, NewWarehouseAndShopReachTheOtherDialogsAndTheWarehouseCannotGoWhileTheShopNamesIt)
{
    // All four lists are open at once, so the shop dialog must offer a warehouse added in another
    // window without reopening anything.
    TWarehouseEditFrm warehouses;
    TShopEditFrm shops;
    TClientEditFrm clients;
    TSupplierEditFrm suppliers;
    ShowWindow(&warehouses);
    ShowWindow(&shops);
    ShowWindow(&clients);
    ShowWindow(&suppliers);
    ModalScript dialogs;
    dialogs.Then(Fill<TWarehouseInfoEditFrm>([](TWarehouseInfoEditFrm* d) { TypeSeen(d->Edit1, QStringLiteral("北仓")); }));
    ASSERT_TRUE(ClickSeen(warehouses.Image3));
    // After the add, the new warehouse is the list's current record.
    const int w = warehouses.CurrentKey().toInt();
    dialogs.Then(Fill<TShopInfoEditFrm>([&](TShopInfoEditFrm* d) {
        EXPECT_TRUE(ComboTexts(d->ComboBox2).contains(QStringLiteral("北仓"))) << "the new warehouse is offered";
        TypeSeen(d->Edit1, QStringLiteral("北方旗舰店"));
        TypeSeen(d->Edit2, QStringLiteral("北店"));
        SelectComboId(d->ComboBox2, w);
    }));
    ASSERT_TRUE(ClickSeen(shops.Image3));
    const int shop = shops.CurrentKey().toInt();
    dialogs.Then(Fill<TClientInfoEditFrm>([](TClientInfoEditFrm* d) { TypeSeen(d->Edit1, QStringLiteral("新客户")); }));
    ASSERT_TRUE(ClickSeen(clients.Image3));
    dialogs.Then(Fill<TSupplierInfoEditFrm>([](TSupplierInfoEditFrm* d) { TypeSeen(d->Edit1, QStringLiteral("新供应商")); }));
    ASSERT_TRUE(ClickSeen(suppliers.Image3));
    EXPECT_TRUE(m.Texts().isEmpty()) << m.Texts().join(u'|').toStdString();
    EXPECT_EQ(clients.CurrentValue(QStringLiteral("ClientName")).toString(), QStringLiteral("新客户"));
    EXPECT_EQ(suppliers.CurrentValue(QStringLiteral("SupplierName")).toString(), QStringLiteral("新供应商"));

    // The shop dialog offers the new warehouse again, the administrator dialog the new shop.
    TShopInfoEditFrm shopDialog;
    // A shop dialog built separately still finds the new shop and preselects its new warehouse.
    ASSERT_TRUE(shopDialog.PrepareById(shop));
    EXPECT_EQ(GetComboId(shopDialog.ComboBox2), w);
    TAdminInfoEditFrm admin;
    // The administrator dialog, prepared without a record, must offer the new shop by its short
    // name.
    admin.PrepareAdminInfo(nullptr);
    EXPECT_TRUE(ComboTexts(admin.ComboBox1).contains(QStringLiteral("北店"))) << ComboTexts(admin.ComboBox1).join(u',').toStdString();

    m.Clear();
    ASSERT_TRUE(ClickRecord(warehouses, w));
    // The new warehouse is the new shop's default, so its delete is refused with the message for
    // used warehouses.
    ASSERT_TRUE(ClickSeen(warehouses.Image2));
    EXPECT_EQ(m.Last(), QStringLiteral("此仓库已有库存或已经被某店铺置为默认仓库,不能被删除！"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Warehouse WHERE Id = ?"), {w}), 1);
}

// ---- The main window's functions -----------------------------------------------------------

TEST_F(PartnerWindowsTest, SlotsOpenThePartnerWindowsAndTheMailSlotsFillTheAddresses)
{
    AddClientRow(QStringLiteral("甲"), 1, 19, QStringLiteral("a@example.com"));
    AddClientRow(QStringLiteral("乙"), 1, 19, QString());
    AddSupplierRow(QStringLiteral("厂"), 1, 22, QStringLiteral("s@example.com"));
    // The forms are registered and created the way the main program does before any slot opens
    // them.
    RegisterPartnerForms();
    FormRegistry::CreateAllForms();
    for (const char* name : {"TWarehouseEditFrm", "TWarehouseInfoEditFrm", "TShopEditFrm", "TShopInfoEditFrm",
                             "TClientEditFrm", "TClientInfoEditFrm", "TSupplierEditFrm", "TSupplierInfoEditFrm",
                             "TClientMailFrm"})
        EXPECT_NE(FormRegistry::Find(QString::fromLatin1(name)), nullptr) << name;
    const QStringList& order = FormRegistry::CreationOrder();
    // The mail settings form must be created before the client mail form.
    EXPECT_LT(order.indexOf(QStringLiteral("TMailSettingFrm")), order.indexOf(QStringLiteral("TClientMailFrm")));

    auto* clients = FormRegistry::Get<TClientEditFrm>(QStringLiteral("TClientEditFrm"));
    // Selection mode is switched on here so the test can show that the container resets it.
    clients->SetSelectMode(true);
    TFrmContainer container;
    QStringList shown;
    QList<QStringList> mailed;
    ModalScript dialogs;
    // Six scripted steps, one per slot opened below. Each records the dialog's object name and,
    // for a mail window, its address list, then rejects it.
    for (int i = 0; i < 6; ++i)
        dialogs.Then([&](QDialog* d) {
            shown << d->objectName();
            if (auto* mail = qobject_cast<TClientMailFrm*>(d)) {
                QStringList list;
                for (int r = 0; r < mail->ListBox1->count(); ++r)
                    list << mail->ListBox1->item(r)->text();
                mailed << list;
            }
            if (d == clients)
                EXPECT_FALSE(clients->SelectMode()) << "the container opens the client list in plain mode";
            return int(QDialog::Rejected);
        });
    // Each slot number is split into a module index, slot / kSlotsPerModule, and a position within
    // the module, the remainder.
    for (int slot : {25, 55, 56, 66, 67, 106})
        OpenSlotSeen(&container, slot / ModuleSlots::kSlotsPerModule, slot % ModuleSlots::kSlotsPerModule);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("WarehouseEditFrm"), QStringLiteral("ClientEditFrm"),
                                  QStringLiteral("ClientMailFrm"), QStringLiteral("SupplierEditFrm"),
                                  QStringLiteral("ClientMailFrm"), QStringLiteral("ShopEditFrm")}));
    ASSERT_EQ(mailed.size(), 2);
    // The client mail slot lists every client address, the empty one included. The supplier mail
    // slot lists the single supplier address.
    EXPECT_EQ(mailed[0], (QStringList{QStringLiteral("a@example.com"), QString()}));
    EXPECT_EQ(mailed[1], QStringList{QStringLiteral("s@example.com")});
}

} // namespace
