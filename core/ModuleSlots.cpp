/*
 * Holds the main window's fixed function tables, each built once on first use. Table maps slot ids
 * (module * 11 + index) to Slot records. ModuleName and SlotCount are arrays indexed by module
 * 0..10 that return empty text or 0 outside that range. SlotAt looks up an id and falls back to
 * one shared empty Slot, and MainMenu builds the menu tree, in which an item's position gives its
 * slot index.
 */
#include "core/ModuleSlots.h"

#include <QHash>

namespace ModuleSlots {

namespace {
// Ids follow SlotId: 15 is module 1, index 4, and 24 is module 2, index 2. Ids that are not
// listed, such as 3 to 10, have no function.
struct Table {
    QHash<int, Slot> entries;
    Table()
    {
        // historyMode defaults to -1. A repeated id would replace the earlier entry, because
        // QHash::insert overwrites.
        auto add = [this](int id, const char* name, int right, const char* window, int offset, int mode = -1) {
            entries.insert(id, Slot{QString::fromUtf8(name), right, QString::fromLatin1(window), offset, mode});
        };
        add(0, "商品树管理", 0, "TPdtCtrlFrm", -3);
        add(1, "商品规格管理", 0, "TStyleEditFrm", 59);
        add(2, "商品图片管理", 1, "TPdtDirFrm", 183);
        add(11, "商品日常销售", 2, "TSellOrderDetailFrm", 8);
        add(12, "商品POS机销售", 36, "TPosSaleFrm", 90);
        add(13, "销售订单管理", 2, "TSellOrdersFrm", 174);
        add(14, "销售订单下载管理", 2, "TOrderListDownloadFrm", 262);
        // TFinanceHistoryFrm serves six slots (15, 24, 48, 49, 57, 68); the last argument tells
        // them apart, 0 for clients and 1 for suppliers.
        add(15, "客户帐务往来", 6, "TFinanceHistoryFrm", 349, 0);
        add(22, "商品采购", 7, "TBuyOrderDetailFrm", -2);
        add(23, "采购订单管理", 7, "TBuyOrdersFrm", 64);
        add(24, "供应商帐务往来", 11, "TFinanceHistoryFrm", 192, 1);
        add(25, "仓库管理", 30, "TWarehouseEditFrm", 260);
        add(33, "库存查询", 12, "TPdtCountFrm", -2);
        add(34, "库存损耗", 14, "TPdtLossFrm", 54);
        add(35, "库存损耗查询", 14, "TPdtLossQryFrm", 103);
        add(36, "库存转入", 15, "TPdtImportFrm", 157);
        add(37, "库存转入查询", 15, "TPdtImportQryFrm", 206);
        add(38, "库存转出", 16, "TPdtExportFrm", 256);
        add(39, "库存转出查询", 16, "TPdtExportQryFrm", 302);
        add(40, "库存调拨", 17, "TPdtTransferFrm", 355);
        add(41, "库存调拨查询", 17, "TPdtTransferQryFrm", 404);
        add(44, "其他支出录入", 18, "TExpensesEditFrm", -9);
        add(45, "其他收入录入", 18, "TOtherIncomeEditFrm", 42);
        add(46, "应收明细查询", 19, "TShouldIncomeQryFrm", 98);
        add(47, "应付明细查询", 19, "TShouldPayQryFrm", 150);
        add(48, "供应商帐务往来", 19, "TFinanceHistoryFrm", 202, 1);
        add(49, "客户帐务往来", 19, "TFinanceHistoryFrm", 255, 0);
        add(50, "帐务收入查询", 19, "TIncomeQryFrm", 307);
        add(51, "帐务支出查询", 19, "TExpensesQryFrm", 361);
        add(52, "收支总表", 19, "TSumIncomeExpenseQryFrm", 415);
        add(55, "客户信息维护", 21, "TClientEditFrm", 0);
        add(56, "客户邮件发送", 22, "TClientMailFrm", 115);
        add(57, "客户帐务往来", 6, "TFinanceHistoryFrm", 227, 0);
        add(66, "供应商信息维护", 23, "TSupplierEditFrm", -4);
        add(67, "供应商邮件发送", 24, "TClientMailFrm", 116);
        add(68, "供应商帐务往来", 11, "TFinanceHistoryFrm", 234, 1);
        add(77, "客服信息维护", 25, "TEmployeeEditFrm", 3);
        add(78, "客服考勤登录", 27, "TWorkTimeLoginFrm", 96);
        add(79, "客服考勤查询", 27, "TWorkTimeQryFrm", 172);
        add(80, "考勤状态修改", 29, "TWorkStateEditFrm", 250);
        add(81, "销售业绩查询", 28, "TEmployeeSellQryFrm", 348);
        add(88, "商品销量分布图", 20, "TPdtSellByPdtCodeFrm", 0);
        add(89, "商品销售额统计图", 20, "TPdtSellByDateFrm", 64);
        add(90, "销量来源分布图", 20, "TPdtSellByClientTypeFrm", 128);
        add(91, "商品利润统计图", 20, "TProfitByDateFrm", 194);
        add(92, "库存量分布统计图", 20, "TPdtCountChartFrm", 258);
        add(93, "利润表", 20, "TProfitTblFrm", 330);
        add(94, "资产负债表", 20, "TAssetsLiabilitiesTblFrm", 398);
        add(99, "管理员设置", 30, "TAdminEditFrm", 3);
        add(100, "客服权限设置", 30, "TEmployeeAuthQryFrm", 49);
        add(101, "权限组设置", 30, "TAuthEditFrm", 97);
        add(102, "邮件发送设置", 30, "TMailSettingFrm", 145);
        add(103, "客服提成设置", 30, "TSalarySettingFrm", 194);
        add(104, "工作时间设置", 30, "TWorktimeSettingFrm", 242);
        add(105, "数据库设置", 30, "TDatabaseSettingFrm", 291);
        add(106, "店铺设置", 30, "TShopEditFrm", 338);
        add(110, "帮助", 0, "THelpFrm", -1);
        add(111, "关于", 0, "TAboutFrm", 0);
        add(112, "测试", 0, "TResFrm", 0);
    }
};

const Table& TheTable()
{
    // A function-local static is built on the first call and shared after that; C++ runs that
    // first construction once, even across threads.
    static const Table t;
    return t;
}
} // namespace

QString ModuleName(int module)
{
    static const char* const names[kModuleCount] = {"商品管理", "销售管理", "采购管理", "库存管理",
                                                    "财务管理", "客户管理", "供应商管理", "客服管理",
                                                    "统计报表", "系统设置", "帮助"};
    // Modules outside 0..10 get empty text instead of reading past the array.
    if (module < 0 || module >= kModuleCount)
        return QString();
    return QString::fromUtf8(names[module]);
}

int SlotCount(int module)
{
    // The counts match the listed ids; for example module 3 has 9 (ids 33 to 41). Module 10 counts
    // 2, so id 112 lies past its counted slots.
    static const int counts[kModuleCount] = {3, 5, 4, 9, 9, 3, 3, 5, 7, 8, 2};
    if (module < 0 || module >= kModuleCount)
        return 0;
    return counts[module];
}

const Slot& SlotAt(int slotId)
{
    // The fallback is static, so the returned reference stays valid, like the table entries it
    // stands in for.
    static const Slot empty;
    auto it = TheTable().entries.constFind(slotId);
    return it == TheTable().entries.constEnd() ? empty : *it;
}

const QList<MenuTop>& MainMenu()
{
    // An immediately invoked lambda fills the list once, on the first call.
    static const QList<MenuTop> menu = [] {
        auto u = [](const char* s) { return QString::fromUtf8(s); };
        QList<MenuTop> m;
        // Each call appends one top item, and its items get slotIndex 0, 1, 2 ... in the order
        // given.
        auto top = [&](const char* obj, const char* caption, std::initializer_list<std::pair<const char*, const char*>> items) {
            MenuTop t{u(obj), u(caption), {}};
            int i = 0;
            for (const auto& [o, c] : items)
                t.items << MenuItem{u(o), u(c), i++, false};
            m << t;
        };
        top("s1", "商品管理", {{"N11", "商品树管理"}, {"N12", "商品规格管理"}, {"N13", "商品图片管理"}});
        top("N1", "销售管理", {{"N14", "商品日常销售"}, {"N70", "商品POS机销售"}, {"N15", "商品订单管理"}, {"N18", "客户帐务往来"}});
        // The sales menu's account history opens the clients' history of slot 15, as its
        // caption says (by its position it would be slot 14, the marketplace orders).
        m.last().items[3].slotIndex = 4;
        // The purchasing items take slot indexes 0 to 3, the same order as table ids 22 to 25.
        top("N2", "采购管理", {{"N19", "商品采购"}, {"N20", "采购订单管理"}, {"N21", "供应商帐务往来"}, {"N22", "仓库管理"}});
        top("N3", "库存管理", {{"N24", "库存查询"}, {"N25", "库存损耗"}, {"N26", "库存损耗查询"}, {"N27", "库存转入"},
                               {"N28", "库存转入查询"}, {"N29", "库存转出"}, {"N30", "库存转出查询"}, {"N17", "库存调拨"},
                               {"N23", "库存调拨查询"}});
        top("N4", "财务管理", {{"N31", "其他支出录入"}, {"N32", "其他收入录入"}, {"N35", "应收明细查询"}, {"N36", "应付明细查询"},
                               {"N37", "供应商帐务往来"}, {"N38", "客户帐务往来"}, {"N39", "帐务收入查询"}, {"N40", "帐务支出查询"},
                               {"N41", "收支总表"}});
        top("N5", "客户管理", {{"N42", "客户信息维护"}, {"N43", "客户邮件发送"}, {"N44", "客户帐务往来"}});
        top("N6", "供应商管理", {{"N45", "供应商信息维护"}, {"N46", "供应商邮件发送"}, {"N47", "供应商帐务往来"}});
        top("N7", "客服管理", {{"N48", "客服信息维护"}, {"N49", "客服考勤登录"}, {"N50", "客服考勤查询"}, {"N51", "考勤状态修改"},
                               {"N52", "销售业绩查询"}});
        // Menu captions are separate texts and need not equal Slot::name; here several differ from
        // the table's names.
        top("N8", "报表统计", {{"N53", "商品销量分布统计图"}, {"N54", "商品销售额统计图"}, {"N69", "商品销量来源分布统计图"},
                               {"N55", "商品利润统计图"}, {"N56", "库存量分布统计图"}, {"N57", "利润表"}, {"N58", "资产负债表"}});
        top("N9", "系统设置", {{"N59", "管理员设置"}, {"N60", "客服权限设置"}, {"N61", "权限组设置"}, {"N62", "邮件发送设置"},
                               {"N63", "客服提成设置"}, {"N64", "工作时间设置"}, {"N65", "数据库设置"}, {"N71", "店铺设置"}});
        top("N10", "帮助", {{"N66", "帮助"}, {"N67", "关于"}, {"N68", "测试"}});
        // Hides the help menu's third item, the test entry, which is also the slot outside module
        // 10's count.
        m.last().items.last().hidden = true;
        return m;
    }();
    return menu;
}

} // namespace ModuleSlots
