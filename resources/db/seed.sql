-- Vendrel shipped database: the rows a new database starts with (codes, business
-- settings and counters, the twelve months, the administrators' rights group, the first
-- administrator with its login, the default shop and the default warehouse).
BEGIN;

------------------------------------------------------------------------------------------
-- Business settings (values are text; counters hold the last number handed out)
------------------------------------------------------------------------------------------
INSERT INTO SysSetting (SettingType, SettingValue) VALUES
    ('PdtRootDir',       ''),          -- picture root folder, not chosen yet
    ('PdtCreateFlg',     '-1'),        -- 1 once the picture folders are built
    ('PdtRootDirType',   '-1'),        -- 0 program folder, 1 chosen by the user
    ('SalaryAddType',    '27'),        -- commission mode: none
    ('SalaryAddRate',    '0'),         -- percent of the sales amount
    ('SalaryAddAmount',  '0'),         -- money per item sold
    ('WorkTime',         '09:00:00'),
    ('OffWorkTime',      '18:00:00'),
    ('MailAddr',         ''),
    ('MailUserName',     ''),
    ('MailPass',         ''),          -- enciphered when set
    ('SendServerAddr',   ''),
    ('SendServerPort',   '25'),
    ('PdtDownloadUrl',   ''),
    ('OrderDownloadUrl', ''),
    ('BuyOrderInt',      '0'),         -- first purchase order gets 00000001
    ('SellOrderInt',     '0'),         -- first sales order gets 00000001
    ('PdtCodeInt',       '0'),         -- first automatic product code 10001
    ('PdtSortCodeInt',   '0'),         -- first automatic category code 20001
    ('PdtTreeVersion',   '0');         -- goes up with every whole-tree save of the products

------------------------------------------------------------------------------------------
-- Codes. One id space; the program compares many of these ids directly.
-- Lists show the rows of a category in Id order.
------------------------------------------------------------------------------------------
INSERT INTO Codes (Id, Code, ShortName, FullName) VALUES
    -- client source / supplier type (1 is preselected for new orders, 4 is the till)
    (1,   'ComeFrom',       'CF_TAOBAO',        '淘宝网店'),
    (2,   'ComeFrom',       'CF_MARKET',        '线下批发市场'),
    (3,   'ComeFrom',       'CF_FACTORY',       '厂家直供'),
    (4,   'ComeFrom',       'CF_POS',           '门店POS零售'),
    (5,   'ComeFrom',       'CF_OTHER',         '其他来源'),
    -- staff kinds
    (6,   'EmployeeType',   'ET_FULLTIME',      '全职客服'),
    (7,   'EmployeeType',   'ET_PARTTIME',      '兼职客服'),
    -- other income types
    (8,   'IncomeType',     'IT_REBATE',        '平台返利收入'),
    (9,   'IncomeType',     'IT_INTEREST',      '利息收入'),
    -- expense types; PT_XC (10) is the salary payment, booked only by the pay tab
    (10,  'PayType',        'PT_XC',            '员工工资'),
    (11,  'PayType',        'PT_RENT',          '房租水电'),
    (12,  'PayType',        'PT_POST',          '快递物流费'),
    (13,  'PayType',        'PT_OFFICE',        '办公耗材'),
    (14,  'PayType',        'PT_AD',            '广告推广费'),
    (15,  'PayType',        'PT_FEE',           '平台服务费'),
    (16,  'PayType',        'PT_OTHER',         '其他支出'),
    (17,  'IncomeType',     'IT_SCRAP',         '废品变卖收入'),
    (18,  'IncomeType',     'IT_OTHER',         '其他收入'),
    -- client and supplier levels
    (19,  'ClientLevel',    'CL_NORMAL',        '普通会员'),
    (20,  'ClientLevel',    'CL_SILVER',        '银卡会员'),
    (21,  'ClientLevel',    'CL_GOLD',          '金卡会员'),
    (22,  'SupplierLevel',  'SL_NORMAL',        '普通供应商'),
    (23,  'SupplierLevel',  'SL_IMPORTANT',     '重要供应商'),
    (24,  'SupplierLevel',  'SL_CORE',          '核心供应商'),
    -- commission modes
    (25,  'SalaryAddType',  'SAT_ByPdtCount',   '按销售件数提成'),
    (26,  'SalaryAddType',  'SAT_BySellAmount', '按销售额比例提成'),
    (27,  'SalaryAddType',  'SAT_None',         '无提成'),
    -- attendance states (see also 34..38)
    (28,  'WorkState',      'WS_LATE_NORMAL',   '迟到，正常下班'),
    (29,  'WorkState',      'WS_ONTIME_EARLY',  '正常上班，早退'),
    (30,  'WorkState',      'WS_LATE_EARLY',    '迟到，早退'),
    -- kinds of rights group
    (31,  'AuthGroupType',  'AGT_SYSTEM',       '系统权限组'),
    (32,  'AuthGroupType',  'AGT_CUSTOM',       '自定义权限组'),
    (34,  'WorkState',      'WS_ONTIME_NORMAL', '正常上班，正常下班'),
    (35,  'WorkState',      'WS_ONTIME_OPEN',   '正常上班，尚未下班'),
    (36,  'WorkState',      'WS_LATE_OPEN',     '迟到，尚未下班'),
    (37,  'WorkState',      'WS_NOIN_NORMAL',   '未签到，正常下班'),
    (38,  'WorkState',      'WS_NOIN_EARLY',    '未签到，早退'),
    -- movement types of the partners' balances (shown by no list)
    (39,  'ShouldIncomeType', 'SIT_CLIENT_RETURN',   '客户退货'),
    (40,  'ShouldIncomeType', 'SIT_BUY_IN',          '商品采购入库'),
    (42,  'ShouldIncomeType', 'SIT_SELL_OUT',        '商品销售出库'),
    (43,  'ShouldIncomeType', 'SIT_SUPPLIER_RETURN', '采购退货'),
    -- sales order states
    (88,  'SellOrderState', 'SOS_ORDERED',      '买家已下单未付款'),
    (89,  'SellOrderState', 'SOS_PAID',         '买家已付款'),
    (90,  'SellOrderState', 'SOS_SHIPPED',      '卖家已发货'),
    (91,  'SellOrderState', 'SOS_DONE',         '交易成功'),
    (92,  'SellOrderState', 'SOS_CLOSED',       '交易关闭'),
    -- purchase order states (see also 100)
    (93,  'BuyOrderState',  'BOS_ORDERED',      '我方已下单'),
    (94,  'BuyOrderState',  'BOS_PAID',         '我方已付款'),
    (95,  'BuyOrderState',  'BOS_SHIPPED',      '供应商已发货'),
    (96,  'BuyOrderState',  'BOS_DONE',         '交易成功'),
    (97,  'BuyOrderState',  'BOS_CLOSED',       '交易关闭'),
    -- order kinds stored in State
    (98,  'OrderState',     'OS_NORMAL',        '正常订单'),
    (99,  'OrderState',     'OS_SUSPENDED',     'POS挂单'),
    (100, 'BuyOrderState',  'BOS_RECEIVED_OWING', '我方已收货款未清'),
    (110, 'SellOrderState', 'SOS_RECEIVED_OWING', '买家已收货款未清');

-- The rights catalogue: 37 rows in Id order. The rights window shows row order[k] at
-- position k (order = 0,1,2,3,29,34,4,5,6,30,35,7,8,28,9,10,36,25,23,11,12,13,14,15,16,
-- 17,18,19,20,26,21,22,24,27,31,32,33); ShortName names the position k, which is the
-- number stored in AuthString and the index of the user's right flag.
INSERT INTO Codes (Id, Code, ShortName, FullName) VALUES
    (201, 'AuthType', 'RIGHT_0',  '系统基本功能'),
    (202, 'AuthType', 'RIGHT_1',  '商品图片管理'),
    (203, 'AuthType', 'RIGHT_2',  '商品销售及销售订单管理'),
    (204, 'AuthType', 'RIGHT_3',  '设置销售订单为未发货状态'),
    (205, 'AuthType', 'RIGHT_6',  '客户帐务往来'),
    (206, 'AuthType', 'RIGHT_7',  '商品采购及采购订单管理'),
    (207, 'AuthType', 'RIGHT_8',  '设置采购订单为未收货状态'),
    (208, 'AuthType', 'RIGHT_11', '供应商帐务往来'),
    (209, 'AuthType', 'RIGHT_12', '库存查询'),
    (210, 'AuthType', 'RIGHT_14', '库存损耗及查询'),
    (211, 'AuthType', 'RIGHT_15', '库存转入及查询'),
    (212, 'AuthType', 'RIGHT_19', '财务查询'),
    (213, 'AuthType', 'RIGHT_20', '统计图表、利润表及资产负债表'),
    (214, 'AuthType', 'RIGHT_21', '客户信息维护'),
    (215, 'AuthType', 'RIGHT_22', '客户邮件发送'),
    (216, 'AuthType', 'RIGHT_23', '供应商信息维护'),
    (217, 'AuthType', 'RIGHT_24', '供应商邮件发送'),
    (218, 'AuthType', 'RIGHT_25', '客服信息维护'),
    (219, 'AuthType', 'RIGHT_26', '预留权限(客服)'),
    (220, 'AuthType', 'RIGHT_27', '客服考勤登录及查询'),
    (221, 'AuthType', 'RIGHT_28', '销售业绩查询'),
    (222, 'AuthType', 'RIGHT_30', '系统设置及仓库管理'),
    (223, 'AuthType', 'RIGHT_31', '查看利润'),
    (224, 'AuthType', 'RIGHT_18', '其他收入及支出录入'),
    (225, 'AuthType', 'RIGHT_32', '查看成本'),
    (226, 'AuthType', 'RIGHT_17', '库存调拨及查询'),
    (227, 'AuthType', 'RIGHT_29', '考勤状态修改'),
    (228, 'AuthType', 'RIGHT_33', '预留权限(系统)'),
    (229, 'AuthType', 'RIGHT_13', '修改及删除库存'),
    (230, 'AuthType', 'RIGHT_4',  '设置销售订单为已发货状态'),
    (231, 'AuthType', 'RIGHT_9',  '设置采购订单为已收货状态'),
    (232, 'AuthType', 'RIGHT_34', '销售订单任意状态修改及批量修改'),
    (233, 'AuthType', 'RIGHT_35', '采购订单任意状态修改及批量修改'),
    (234, 'AuthType', 'RIGHT_36', '商品POS机销售'),
    (235, 'AuthType', 'RIGHT_5',  '预留权限(销售)'),
    (236, 'AuthType', 'RIGHT_10', '预留权限(采购)'),
    (237, 'AuthType', 'RIGHT_16', '库存转出及查询');

------------------------------------------------------------------------------------------
-- The twelve months
------------------------------------------------------------------------------------------
INSERT INTO MonthInc (Id) VALUES (1), (2), (3), (4), (5), (6), (7), (8), (9), (10), (11), (12);

------------------------------------------------------------------------------------------
-- Default warehouse and shop (neither can be deleted)
------------------------------------------------------------------------------------------
INSERT INTO Warehouse (Id, Name, Addr, ChargeMan, Priority, Phone, Rem)
    VALUES (1, '默认仓库', '', 1, 1, '', '');

INSERT INTO Shop (Id, Name, ShortName, WangWang, WebUrl, ManagerId, Addr, Phone, DefaultWarehouse, Rem)
    VALUES (1, '默认店铺', '默认店铺', '', '', 1, '', '', 1, '');

------------------------------------------------------------------------------------------
-- Administrators' rights group with every right, and the first administrator
-- (login "admin", password "admin"; to be changed after the first login)
------------------------------------------------------------------------------------------
INSERT INTO AuthGroup (Id, AuthGroupId, AuthGroupName, AuthString)
    VALUES (1, 31, '系统管理员',
            '0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36');

INSERT INTO AdminUser (Id, UserName, Shop) VALUES (1, '管理员', 1);

INSERT INTO SysUser (Id, UserName, AuthGroupId, UserIdInGroup, DeleteFlg)
    VALUES (1, '管理员', 1, 1, 0);

INSERT INTO LoginUser (Id, LoginName, LoginPass, UserId)
    VALUES (1, 'admin',
            'pbkdf2-sha256$60000$1577679ef6cb817192d1d89a87623a29$6c551379abda901b8f88c39a51f8548cc8f9605c7fd295693ce230d7fdffd775',
            1);

COMMIT;
