-- Vendrel shipped database: the tables, keys and indexes of Data/Kestal.mdb.
--
-- Conventions used throughout:
--   * Row keys are `Id INTEGER PRIMARY KEY AUTOINCREMENT`; the program never writes an Id
--     except in the shipped seed rows (codes, months, the first administrator, ...).
--   * Money and quantities are REAL (double precision), counts and codes INTEGER.
--   * Dates and date-times are ISO text 'YYYY-MM-DD HH:MM:SS' in local time (a plain date
--     carries 00:00:00); a time of day on its own is 'HH:MM:SS'.
--   * Names and codes that the program compares or looks up are COLLATE NOCASE.
--   * "-1" in an id column means "none" (no client, no warehouse, ...).
--   * Codes ids (order states, attendance states, movement types, ...) share one id space
--     and are compared directly by the program; see seed.sql for the fixed ones.
--   * There are no FOREIGN KEY clauses: partners, users and products are referred to by ids
--     that may be -1, and history rows outlive soft-deleted users and staff.

------------------------------------------------------------------------------------------
-- System: business settings, code lists, users, logins, rights groups, work days
------------------------------------------------------------------------------------------

-- Business settings, one row per key (counters, mail, picture folder, commission, hours).
CREATE TABLE SysSetting (
    SettingType   TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    SettingValue  TEXT DEFAULT ''
);

-- Every code of the system, grouped by category (`Code`); the ids are what other tables store.
CREATE TABLE Codes (
    Id         INTEGER PRIMARY KEY AUTOINCREMENT,
    Code       TEXT NOT NULL COLLATE NOCASE,      -- category: ComeFrom, WorkState, SellOrderState, ...
    ShortName  TEXT DEFAULT '' COLLATE NOCASE,    -- key that a few checks test (SAT_ByPdtCount, PT_XC, ...)
    FullName   TEXT DEFAULT ''                    -- display text
);
CREATE INDEX IX_Codes_Code ON Codes (Code, Id);

-- Rights groups; row 1 is the administrators' group. AuthGroupId -1 marks a custom group,
-- any other value a system group that cannot be changed or deleted.
CREATE TABLE AuthGroup (
    Id             INTEGER PRIMARY KEY AUTOINCREMENT,
    AuthGroupId    INTEGER NOT NULL DEFAULT -1,
    AuthGroupName  TEXT NOT NULL COLLATE NOCASE,
    AuthString     TEXT NOT NULL DEFAULT ''       -- granted right numbers 0..36 joined by ","
);
CREATE UNIQUE INDEX UX_AuthGroup_Name ON AuthGroup (AuthGroupName);

-- Administrators; row 1 is the first administrator and cannot be deleted.
CREATE TABLE AdminUser (
    Id        INTEGER PRIMARY KEY AUTOINCREMENT,
    UserName  TEXT NOT NULL COLLATE NOCASE,
    Shop      INTEGER NOT NULL DEFAULT 1          -- Shop.Id
);
CREATE UNIQUE INDEX UX_AdminUser_UserName ON AdminUser (UserName);

-- Everyone who can log in (administrators and staff). Rows are never removed:
-- DeleteFlg 1 marks a deleted user so that orders and attendance keep a valid user id.
CREATE TABLE SysUser (
    Id             INTEGER PRIMARY KEY AUTOINCREMENT,
    UserName       TEXT NOT NULL COLLATE NOCASE,
    AuthGroupId    INTEGER NOT NULL,              -- AuthGroup.Id; 1 = administrators
    UserIdInGroup  INTEGER NOT NULL,              -- AdminUser.Id for group 1, else EmployeeInfo.Id
    DeleteFlg      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_SysUser_Group ON SysUser (AuthGroupId, UserIdInGroup);

-- Login names and passwords. LoginPass holds a salted hash
-- 'pbkdf2-sha256$<iterations>$<salt hex>$<key hex>', or '' for an empty password.
CREATE TABLE LoginUser (
    Id         INTEGER PRIMARY KEY AUTOINCREMENT,
    LoginName  TEXT NOT NULL COLLATE NOCASE,
    LoginPass  TEXT NOT NULL DEFAULT '',
    UserId     INTEGER NOT NULL                   -- SysUser.Id
);
CREATE UNIQUE INDEX UX_LoginUser_LoginName ON LoginUser (LoginName);
CREATE INDEX IX_LoginUser_UserId ON LoginUser (UserId);

-- Working days per month, one row per year; a NULL month is not set.
CREATE TABLE WorkDays (
    Id     INTEGER PRIMARY KEY AUTOINCREMENT,
    YY     INTEGER NOT NULL,
    Mon1   INTEGER, Mon2  INTEGER, Mon3  INTEGER, Mon4  INTEGER,
    Mon5   INTEGER, Mon6  INTEGER, Mon7  INTEGER, Mon8  INTEGER,
    Mon9   INTEGER, Mon10 INTEGER, Mon11 INTEGER, Mon12 INTEGER
);
CREATE UNIQUE INDEX UX_WorkDays_YY ON WorkDays (YY);

-- The twelve months (Id 1..12), joined by the yearly summaries so that every month shows.
CREATE TABLE MonthInc (
    Id  INTEGER PRIMARY KEY AUTOINCREMENT
);

------------------------------------------------------------------------------------------
-- Partners and staff: clients, suppliers, warehouses, shops, staff, attendance
------------------------------------------------------------------------------------------

CREATE TABLE ClientInfo (
    Id           INTEGER PRIMARY KEY AUTOINCREMENT,
    ClientName   TEXT NOT NULL COLLATE NOCASE,
    ClientType   INTEGER NOT NULL DEFAULT 1,      -- Codes.Id of category ComeFrom (source)
    Phone        TEXT DEFAULT '',
    EMail        TEXT DEFAULT '',
    QQ           TEXT DEFAULT '',
    MSN          TEXT DEFAULT '',
    WangWang     TEXT DEFAULT '' COLLATE NOCASE,
    ClientLevel  INTEGER NOT NULL DEFAULT 19,     -- Codes.Id of category ClientLevel
    Addr         TEXT DEFAULT '',
    Rem          TEXT DEFAULT ''
);
CREATE INDEX IX_ClientInfo_ClientName ON ClientInfo (ClientName);

CREATE TABLE SupplierInfo (
    Id             INTEGER PRIMARY KEY AUTOINCREMENT,
    SupplierName   TEXT NOT NULL COLLATE NOCASE,
    Addr           TEXT DEFAULT '',
    SupplierType   INTEGER NOT NULL DEFAULT 1,    -- Codes.Id of category ComeFrom
    SupplierLevel  INTEGER NOT NULL DEFAULT 22,   -- Codes.Id of category SupplierLevel
    Phone          TEXT DEFAULT '',
    MobilePhone    TEXT DEFAULT '',
    EMail          TEXT DEFAULT '',
    QQ             TEXT DEFAULT '',
    WangWang       TEXT DEFAULT '' COLLATE NOCASE,
    Rem            TEXT DEFAULT ''
);
CREATE INDEX IX_SupplierInfo_SupplierName ON SupplierInfo (SupplierName);

-- Warehouses; row 1 is the default warehouse and cannot be deleted.
CREATE TABLE Warehouse (
    Id         INTEGER PRIMARY KEY AUTOINCREMENT,
    Name       TEXT NOT NULL COLLATE NOCASE,
    Addr       TEXT DEFAULT '',
    ChargeMan  INTEGER NOT NULL DEFAULT 1,        -- SysUser.Id of the person in charge
    Priority   INTEGER NOT NULL DEFAULT 1,        -- 1..100 as entered
    Phone      TEXT DEFAULT '',
    Rem        TEXT DEFAULT ''
);

-- Online shops; row 1 is the default shop and cannot be deleted.
CREATE TABLE Shop (
    Id                INTEGER PRIMARY KEY AUTOINCREMENT,
    Name              TEXT NOT NULL COLLATE NOCASE,
    ShortName         TEXT NOT NULL COLLATE NOCASE,
    WangWang          TEXT DEFAULT '' COLLATE NOCASE,
    WebUrl            TEXT DEFAULT '',
    ManagerId         INTEGER NOT NULL DEFAULT 1, -- SysUser.Id
    Addr              TEXT DEFAULT '',
    Phone             TEXT DEFAULT '',
    DefaultWarehouse  INTEGER NOT NULL DEFAULT 1, -- Warehouse.Id
    Rem               TEXT DEFAULT ''
);
CREATE INDEX IX_Shop_DefaultWarehouse ON Shop (DefaultWarehouse);

-- Customer-service staff; rows are never removed (DeleteFlg 1 = deleted).
CREATE TABLE EmployeeInfo (
    Id            INTEGER PRIMARY KEY AUTOINCREMENT,
    EmployeeName  TEXT NOT NULL COLLATE NOCASE,
    EmployeeType  INTEGER NOT NULL DEFAULT 6,     -- Codes.Id of category EmployeeType
    EMail         TEXT DEFAULT '',
    MSN           TEXT DEFAULT '',
    QQ            TEXT DEFAULT '',
    WangWang      TEXT DEFAULT '' COLLATE NOCASE,
    Phone         TEXT DEFAULT '',
    Salary        REAL NOT NULL DEFAULT 0,        -- monthly base salary
    Shop          INTEGER NOT NULL DEFAULT 1,     -- Shop.Id
    Rem           TEXT DEFAULT '',
    DeleteFlg     INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_EmployeeInfo_Shop ON EmployeeInfo (Shop);

-- Attendance: at most one row per user and day.
CREATE TABLE EmployeeWork (
    Id           INTEGER PRIMARY KEY AUTOINCREMENT,
    UserId       INTEGER NOT NULL,                -- SysUser.Id (not the staff Id)
    WorkDate     TEXT NOT NULL,                   -- the day, 'YYYY-MM-DD 00:00:00'
    WorkTime     TEXT,                            -- check-in 'HH:MM:SS'; NULL = no check-in
    OffWorkTime  TEXT,                            -- check-out 'HH:MM:SS'; NULL = not yet
    WorkState    INTEGER NOT NULL                 -- Codes.Id of category WorkState
);
CREATE UNIQUE INDEX UX_EmployeeWork_UserDay ON EmployeeWork (UserId, WorkDate);
CREATE INDEX IX_EmployeeWork_WorkDate ON EmployeeWork (WorkDate);

------------------------------------------------------------------------------------------
-- Products and stock: product tree, styles, stock rows, stock value, movements
------------------------------------------------------------------------------------------

-- Product tree: one row per category (SortFlg 1) or product (SortFlg 0). The tree is saved
-- as a whole, so Ids change at every save; rows are linked by QryCode / ParentCode.
CREATE TABLE ProductDefine (
    Id            INTEGER PRIMARY KEY AUTOINCREMENT,
    Pdt_Name      TEXT NOT NULL DEFAULT '' COLLATE NOCASE,  -- short name (node caption)
    Pdt_FullName  TEXT NOT NULL DEFAULT '' COLLATE NOCASE,  -- full name (marketplace import matches it)
    ParentCode    TEXT NOT NULL COLLATE NOCASE,             -- parent's QryCode, 'P' at top level
    PdtCode       TEXT NOT NULL COLLATE NOCASE,             -- code users see and type
    PdtCodeInt    INTEGER NOT NULL DEFAULT 0,               -- sequence number among siblings
    PdtIndex      INTEGER NOT NULL DEFAULT 0,               -- position among siblings
    SortFlg       INTEGER NOT NULL DEFAULT 0,               -- 1 category, 0 product
    WebId         TEXT DEFAULT '-999',                      -- linked marketplace item, -999 = none
    WebUrl        TEXT DEFAULT '',
    Rem           TEXT DEFAULT '',
    DefaultPrice  REAL NOT NULL DEFAULT 0,
    BarCode       TEXT DEFAULT '' COLLATE NOCASE,
    Unit          TEXT DEFAULT '',
    QryCode       TEXT NOT NULL COLLATE NOCASE              -- tree code, e.g. P-3-12-1
);
CREATE UNIQUE INDEX UX_ProductDefine_PdtCode ON ProductDefine (PdtCode);
CREATE UNIQUE INDEX UX_ProductDefine_QryCode ON ProductDefine (QryCode);
CREATE INDEX IX_ProductDefine_Parent ON ProductDefine (ParentCode, PdtIndex);
CREATE INDEX IX_ProductDefine_BarCode ON ProductDefine (BarCode);
CREATE INDEX IX_ProductDefine_FullName ON ProductDefine (Pdt_FullName);

-- Style groups (colour, size, ...); never removed, InUse 0 = deleted.
CREATE TABLE StyleDefine (
    Id         INTEGER PRIMARY KEY AUTOINCREMENT,
    StyleCode  TEXT DEFAULT '' COLLATE NOCASE,
    StyleName  TEXT NOT NULL COLLATE NOCASE,
    InUse      INTEGER NOT NULL DEFAULT 1
);
-- Group names are unique among the active groups; a deleted group's name may be reused.
CREATE UNIQUE INDEX UX_StyleDefine_ActiveName ON StyleDefine (StyleName) WHERE InUse = 1;

-- Style values of the groups.
CREATE TABLE AllStyle (
    Id        INTEGER PRIMARY KEY AUTOINCREMENT,
    StyleId   INTEGER NOT NULL,                   -- StyleDefine.Id
    ItemName  TEXT NOT NULL COLLATE NOCASE,
    InUse     INTEGER NOT NULL DEFAULT 0          -- written 0, read by nothing
);
CREATE UNIQUE INDEX UX_AllStyle_GroupItem ON AllStyle (StyleId, ItemName);
CREATE INDEX IX_AllStyle_ItemName ON AllStyle (ItemName);

-- Style groups bound to a product.
CREATE TABLE PdtStyle (
    Id         INTEGER PRIMARY KEY AUTOINCREMENT,
    PdtCode    TEXT NOT NULL COLLATE NOCASE,      -- ProductDefine.PdtCode
    StyleCode  TEXT DEFAULT '' COLLATE NOCASE,    -- copy of the group's StyleCode
    StyleId    INTEGER NOT NULL                   -- StyleDefine.Id
);
CREATE UNIQUE INDEX UX_PdtStyle_PdtStyle ON PdtStyle (PdtCode, StyleId);
CREATE INDEX IX_PdtStyle_StyleId ON PdtStyle (StyleId);

-- Stock rows: one per product code, style string and warehouse, at weighted-average cost.
-- WarehouseId -1 is the row kept for the single entries. PdtCount may fall below 0.
CREATE TABLE PdtCount (
    Id              INTEGER PRIMARY KEY AUTOINCREMENT,
    PdtCode         TEXT NOT NULL COLLATE NOCASE,
    PdtStyleString  TEXT NOT NULL DEFAULT '',     -- 'group:value,group:value'; '' without styles
    WarehouseId     INTEGER NOT NULL DEFAULT -1,
    PdtCount        REAL NOT NULL DEFAULT 0,      -- quantity on hand
    PdtPrice        REAL NOT NULL DEFAULT 0       -- average unit cost
);
CREATE UNIQUE INDEX UX_PdtCount_Key ON PdtCount (PdtCode, PdtStyleString, WarehouseId);
CREATE INDEX IX_PdtCount_WarehouseId ON PdtCount (WarehouseId);
CREATE INDEX IX_PdtCount_PdtStyleString ON PdtCount (PdtStyleString);

-- Stock value per month.
CREATE TABLE PdtCost (
    Id         INTEGER PRIMARY KEY AUTOINCREMENT,
    Cost       REAL NOT NULL DEFAULT 0,
    CostYear   INTEGER NOT NULL,
    CostMonth  INTEGER NOT NULL                   -- 1..12
);
CREATE UNIQUE INDEX UX_PdtCost_YearMonth ON PdtCost (CostYear, CostMonth);

-- Display names of style strings (the last name given wins).
CREATE TABLE PdtStyleStringMap (
    PdtStyleString      TEXT NOT NULL PRIMARY KEY,
    PdtStyleStringName  TEXT DEFAULT ''
);

-- Stock losses.
CREATE TABLE PdtLoss (
    Id              INTEGER PRIMARY KEY AUTOINCREMENT,
    PdtCode         TEXT NOT NULL COLLATE NOCASE,
    PdtStyleString  TEXT DEFAULT '',
    PdtCount        REAL NOT NULL DEFAULT 0,      -- quantity lost (positive)
    PdtPrice        REAL NOT NULL DEFAULT 0,      -- unit cost
    LossDate        TEXT NOT NULL,
    OperatorId      INTEGER NOT NULL DEFAULT -1,  -- SysUser.Id
    Rem             TEXT DEFAULT ''
);
CREATE INDEX IX_PdtLoss_LossDate ON PdtLoss (LossDate);
CREATE INDEX IX_PdtLoss_PdtCode ON PdtLoss (PdtCode);

-- Transfers in (PdtCount > 0) and out (PdtCount < 0).
CREATE TABLE PdtChange (
    Id              INTEGER PRIMARY KEY AUTOINCREMENT,
    PdtCode         TEXT NOT NULL COLLATE NOCASE,
    PdtStyleString  TEXT DEFAULT '',
    PdtCount        REAL NOT NULL DEFAULT 0,
    PdtPrice        REAL NOT NULL DEFAULT 0,
    ChangeDate      TEXT NOT NULL,
    OperatorId      INTEGER NOT NULL DEFAULT -1,
    Rem             TEXT DEFAULT ''
);
CREATE INDEX IX_PdtChange_ChangeDate ON PdtChange (ChangeDate);
CREATE INDEX IX_PdtChange_PdtCode ON PdtChange (PdtCode);

-- Allocations between warehouses.
CREATE TABLE PdtTransfer (
    Id               INTEGER PRIMARY KEY AUTOINCREMENT,
    PdtCode          TEXT NOT NULL COLLATE NOCASE,
    PdtStyleString   TEXT DEFAULT '',
    TransferDate     TEXT NOT NULL,
    FromWarehouseId  INTEGER NOT NULL,
    ToWarehouseId    INTEGER NOT NULL,
    PdtCount         REAL NOT NULL DEFAULT 0,
    PdtPrice         REAL NOT NULL DEFAULT 0,     -- source row's average cost
    OperatorId       INTEGER NOT NULL DEFAULT -1,
    Rem              TEXT DEFAULT ''
);
CREATE INDEX IX_PdtTransfer_TransferDate ON PdtTransfer (TransferDate);
CREATE INDEX IX_PdtTransfer_PdtCode ON PdtTransfer (PdtCode);
CREATE INDEX IX_PdtTransfer_From ON PdtTransfer (FromWarehouseId);
CREATE INDEX IX_PdtTransfer_To ON PdtTransfer (ToWarehouseId);

-- Single purchases (stock row of warehouse -1).
CREATE TABLE PdtIncRecord (
    Id              INTEGER PRIMARY KEY AUTOINCREMENT,
    IncDate         TEXT NOT NULL,
    PdtCode         TEXT NOT NULL COLLATE NOCASE,
    PdtStyleString  TEXT DEFAULT '',
    IncCount        REAL NOT NULL DEFAULT 0,
    IncPrice        REAL NOT NULL DEFAULT 0,
    ExtraPay        REAL NOT NULL DEFAULT 0,
    ActuallyPay     REAL NOT NULL DEFAULT 0,
    ShouldPay       REAL NOT NULL DEFAULT 0,      -- IncCount*IncPrice + ExtraPay - ActuallyPay
    SupplierId      INTEGER NOT NULL DEFAULT -1,
    OperatorId      INTEGER NOT NULL DEFAULT -1,
    Rem             TEXT DEFAULT ''
);
CREATE INDEX IX_PdtIncRecord_IncDate ON PdtIncRecord (IncDate);
CREATE INDEX IX_PdtIncRecord_PdtCode ON PdtIncRecord (PdtCode);
CREATE INDEX IX_PdtIncRecord_SupplierId ON PdtIncRecord (SupplierId);

-- Single returns to suppliers.
CREATE TABLE SupplierPdtReturn (
    Id              INTEGER PRIMARY KEY AUTOINCREMENT,
    ReturnDate      TEXT NOT NULL,
    PdtCode         TEXT NOT NULL COLLATE NOCASE,
    PdtStyleString  TEXT DEFAULT '',
    ReturnCount     REAL NOT NULL DEFAULT 0,
    ReturnPrice     REAL NOT NULL DEFAULT 0,
    ExtraPay        REAL NOT NULL DEFAULT 0,
    Profit          REAL NOT NULL DEFAULT 0,
    ActuallyIncome  REAL NOT NULL DEFAULT 0,
    ShouldIncome    REAL NOT NULL DEFAULT 0,      -- ReturnCount*ReturnPrice - ExtraPay - ActuallyIncome
    SupplierId      INTEGER NOT NULL DEFAULT -1,
    OperatorId      INTEGER NOT NULL DEFAULT -1,
    Rem             TEXT DEFAULT ''
);
CREATE INDEX IX_SupplierPdtReturn_ReturnDate ON SupplierPdtReturn (ReturnDate);
CREATE INDEX IX_SupplierPdtReturn_PdtCode ON SupplierPdtReturn (PdtCode);
CREATE INDEX IX_SupplierPdtReturn_SupplierId ON SupplierPdtReturn (SupplierId);

-- Single sales.
CREATE TABLE PdtDecRecord (
    Id              INTEGER PRIMARY KEY AUTOINCREMENT,
    PdtCode         TEXT NOT NULL COLLATE NOCASE,
    PdtStyleString  TEXT DEFAULT '',
    PdtCount        REAL NOT NULL DEFAULT 0,
    PdtPrice        REAL NOT NULL DEFAULT 0,      -- unit sales price
    PdtProfit       REAL NOT NULL DEFAULT 0,
    ExtraPay        REAL NOT NULL DEFAULT 0,
    ActuallyIncome  REAL NOT NULL DEFAULT 0,
    ShouldIncome    REAL NOT NULL DEFAULT 0,      -- PdtCount*PdtPrice - ExtraPay - ActuallyIncome
    DecDate         TEXT NOT NULL,
    SaleId          INTEGER NOT NULL DEFAULT -1,  -- SysUser.Id of the salesperson
    ClientId        INTEGER NOT NULL DEFAULT -1,  -- -1 = walk-in client
    ClientFromType  INTEGER NOT NULL DEFAULT 1,   -- Codes.Id of category ComeFrom
    Rem             TEXT DEFAULT ''
);
CREATE INDEX IX_PdtDecRecord_DecDate ON PdtDecRecord (DecDate);
CREATE INDEX IX_PdtDecRecord_PdtCode ON PdtDecRecord (PdtCode);
CREATE INDEX IX_PdtDecRecord_ClientId ON PdtDecRecord (ClientId);

-- Single returns from clients.
CREATE TABLE ClientPdtReturn (
    Id              INTEGER PRIMARY KEY AUTOINCREMENT,
    PdtCode         TEXT NOT NULL COLLATE NOCASE,
    PdtStyleString  TEXT DEFAULT '',
    PdtCount        REAL NOT NULL DEFAULT 0,
    PdtPrice        REAL NOT NULL DEFAULT 0,
    PdtProfit       REAL NOT NULL DEFAULT 0,
    ExtraPay        REAL NOT NULL DEFAULT 0,
    ActuallyPay     REAL NOT NULL DEFAULT 0,
    ShouldPay       REAL NOT NULL DEFAULT 0,      -- PdtCount*PdtPrice + ExtraPay - ActuallyPay
    ReturnDate      TEXT NOT NULL,
    SaleId          INTEGER NOT NULL DEFAULT -1,
    ClientId        INTEGER NOT NULL DEFAULT -1,
    ClientFromType  INTEGER NOT NULL DEFAULT 1,
    Rem             TEXT DEFAULT ''
);
CREATE INDEX IX_ClientPdtReturn_ReturnDate ON ClientPdtReturn (ReturnDate);
CREATE INDEX IX_ClientPdtReturn_PdtCode ON ClientPdtReturn (PdtCode);
CREATE INDEX IX_ClientPdtReturn_ClientId ON ClientPdtReturn (ClientId);

------------------------------------------------------------------------------------------
-- Orders: sales and purchase orders with their lines, marketplace orders
------------------------------------------------------------------------------------------

-- Sales orders (State 98 saved order, 99 held till sale; SellState a SellOrderState code).
CREATE TABLE SellOrders (
    Id              INTEGER PRIMARY KEY AUTOINCREMENT,
    OrderId         TEXT NOT NULL COLLATE NOCASE,  -- order number 'XS' + YYMMDD + 8 digits
    InitOrderId     TEXT DEFAULT '' COLLATE NOCASE,-- source (marketplace) order number
    OrderDate       TEXT NOT NULL,
    ClientId        INTEGER NOT NULL DEFAULT -1,   -- ClientInfo.Id, -1 = none
    ClientFromType  INTEGER NOT NULL DEFAULT 1,    -- Codes.Id of category ComeFrom
    WarehouseId     INTEGER NOT NULL DEFAULT 1,
    ShopId          INTEGER NOT NULL DEFAULT 1,
    OrderPrice      REAL NOT NULL DEFAULT 0,       -- goods total
    Discount        REAL NOT NULL DEFAULT 0,
    OtherPay        REAL NOT NULL DEFAULT 0,
    PreIncome       REAL NOT NULL DEFAULT 0,       -- advance not yet applied
    AllIncome       REAL NOT NULL DEFAULT 0,       -- amount due
    ActuallyIncome  REAL NOT NULL DEFAULT 0,       -- received
    ShouldIncome    REAL NOT NULL DEFAULT 0,       -- still receivable
    ChargeId        INTEGER NOT NULL DEFAULT -1,   -- SysUser.Id in charge
    OperatorId      INTEGER NOT NULL DEFAULT -1,   -- SysUser.Id who entered it
    State           INTEGER NOT NULL DEFAULT 98,
    NickName        TEXT DEFAULT '' COLLATE NOCASE,
    UserName        TEXT DEFAULT '' COLLATE NOCASE,
    PostType        TEXT DEFAULT '',
    PostFee         REAL NOT NULL DEFAULT 0,
    RemarkState     TEXT DEFAULT '',
    DetailUrl       TEXT DEFAULT '',
    SellState       INTEGER NOT NULL DEFAULT 88,
    Rem             TEXT DEFAULT '',
    OrderCost       REAL NOT NULL DEFAULT 0,       -- cost of the goods at stock-out
    OrderProfit     REAL NOT NULL DEFAULT 0,
    RowVersion      INTEGER NOT NULL DEFAULT 0     -- raised by every write of the order or its lines
);
CREATE UNIQUE INDEX UX_SellOrders_OrderId ON SellOrders (OrderId);
CREATE INDEX IX_SellOrders_OrderDate ON SellOrders (OrderDate);
CREATE INDEX IX_SellOrders_State ON SellOrders (State, SellState, OrderDate);
CREATE INDEX IX_SellOrders_ClientId ON SellOrders (ClientId);
CREATE INDEX IX_SellOrders_WarehouseId ON SellOrders (WarehouseId);
CREATE INDEX IX_SellOrders_ChargeId ON SellOrders (ChargeId, OrderDate);
-- A staff member's counted sales (the sales figures and the commission) read from the index alone.
CREATE INDEX IX_SellOrders_ChargeSold
    ON SellOrders (ChargeId, State, SellState, OrderDate, ActuallyIncome, ShouldIncome, OrderId);
CREATE INDEX IX_SellOrders_ShopId ON SellOrders (ShopId);
CREATE INDEX IX_SellOrders_InitOrderId ON SellOrders (InitOrderId);
-- The sales order list: saved orders by day, newest entered first, with the filter and
-- money columns, so a page is read in index order and the totals from the index alone
-- (a name filter too short for the text index included).
CREATE INDEX IX_SellOrders_List ON SellOrders (State, substr(OrderDate,1,10), Id, OrderDate, SellState,
    WarehouseId, ShopId, ChargeId, OperatorId, OrderPrice, OrderProfit, Discount, OtherPay, AllIncome,
    PreIncome, ActuallyIncome, ShouldIncome, PostFee, UserName, NickName);
-- The income and receivable statements grouped per day: counted sales by day, then buyer
-- nickname (income) or client name (receivable), with the columns their sums and filters
-- read, so the statement streams from the index in its own order.
CREATE INDEX IX_SellOrders_IncomeDay ON SellOrders (State, substr(OrderDate,1,10), NickName, SellState,
    ActuallyIncome, ShopId, OrderDate);
CREATE INDEX IX_SellOrders_ReceivableDay ON SellOrders (State, substr(OrderDate,1,10), UserName, SellState,
    ShouldIncome, ShopId, OrderDate);
-- Trigram index of the texts the sales order list searches by "contains"; kept by triggers.
CREATE VIRTUAL TABLE SellOrderText USING fts5(OrderId, InitOrderId, UserName, NickName,
    content='SellOrders', content_rowid='Id', tokenize='trigram case_sensitive 0');
CREATE TRIGGER SellOrderText_Insert AFTER INSERT ON SellOrders BEGIN
    INSERT INTO SellOrderText (rowid, OrderId, InitOrderId, UserName, NickName)
        VALUES (new.Id, new.OrderId, new.InitOrderId, new.UserName, new.NickName);
END;
CREATE TRIGGER SellOrderText_Delete AFTER DELETE ON SellOrders BEGIN
    INSERT INTO SellOrderText (SellOrderText, rowid, OrderId, InitOrderId, UserName, NickName)
        VALUES ('delete', old.Id, old.OrderId, old.InitOrderId, old.UserName, old.NickName);
END;
CREATE TRIGGER SellOrderText_Update AFTER UPDATE OF Id, OrderId, InitOrderId, UserName, NickName ON SellOrders BEGIN
    INSERT INTO SellOrderText (SellOrderText, rowid, OrderId, InitOrderId, UserName, NickName)
        VALUES ('delete', old.Id, old.OrderId, old.InitOrderId, old.UserName, old.NickName);
    INSERT INTO SellOrderText (rowid, OrderId, InitOrderId, UserName, NickName)
        VALUES (new.Id, new.OrderId, new.InitOrderId, new.UserName, new.NickName);
END;

-- Every write of an order row raises its version, also one that does not say so itself
-- (a client's new name written onto the orders): an editor's older copy is then refused.
CREATE TRIGGER SellOrders_RowVersion AFTER UPDATE ON SellOrders
    WHEN new.RowVersion IS old.RowVersion BEGIN
    UPDATE SellOrders SET RowVersion = old.RowVersion + 1 WHERE Id = new.Id;
END;

-- Sales order lines, linked to their order by the order number.
CREATE TABLE SellOrderItem (
    Id                  INTEGER PRIMARY KEY AUTOINCREMENT,
    Idd                 INTEGER NOT NULL DEFAULT 1,  -- line number within the order
    OrderId             TEXT NOT NULL COLLATE NOCASE,
    SpareId             INTEGER NOT NULL DEFAULT -1, -- spare, written -1
    PdtCode             TEXT NOT NULL COLLATE NOCASE,
    PdtStyleString      TEXT DEFAULT '',
    PdtStyleStringName  TEXT DEFAULT '',
    ItemPrice           REAL NOT NULL DEFAULT 0,     -- unit price
    ItemCount           REAL NOT NULL DEFAULT 0,
    ItemCost            REAL NOT NULL DEFAULT 0,     -- unit cost at stock-out
    ItemProfit          REAL NOT NULL DEFAULT 0,     -- unit profit
    Rem                 TEXT DEFAULT ''
);
-- ItemCount rides along so that an order's pieces are summed from the index alone.
CREATE INDEX IX_SellOrderItem_OrderId ON SellOrderItem (OrderId, Idd, ItemCount);
CREATE INDEX IX_SellOrderItem_PdtCode ON SellOrderItem (PdtCode, PdtStyleString);

-- Purchase orders (State always 98; BuyState a BuyOrderState code).
CREATE TABLE BuyOrders (
    Id                INTEGER PRIMARY KEY AUTOINCREMENT,
    OrderId           TEXT NOT NULL COLLATE NOCASE,  -- 'CG' + YYMMDD + 8 digits
    InitOrderId       TEXT DEFAULT '' COLLATE NOCASE,-- the supplier's own number
    OrderDate         TEXT NOT NULL,
    SupplierId        INTEGER NOT NULL DEFAULT -1,
    SupplierFromType  INTEGER NOT NULL DEFAULT 1,    -- Codes.Id of category ComeFrom
    WarehouseId       INTEGER NOT NULL DEFAULT 1,
    ShopId            INTEGER NOT NULL DEFAULT 1,
    OrderPrice        REAL NOT NULL DEFAULT 0,
    Discount          REAL NOT NULL DEFAULT 0,
    OtherPay          REAL NOT NULL DEFAULT 0,       -- extra cost spread over the lines
    AllPay            REAL NOT NULL DEFAULT 0,       -- amount payable
    PrePay            REAL NOT NULL DEFAULT 0,       -- advance not yet applied
    ActuallyPay       REAL NOT NULL DEFAULT 0,
    ShouldPay         REAL NOT NULL DEFAULT 0,
    ChargeId          INTEGER NOT NULL DEFAULT -1,
    OperatorId        INTEGER NOT NULL DEFAULT -1,
    State             INTEGER NOT NULL DEFAULT 98,
    BuyState          INTEGER NOT NULL DEFAULT 93,
    Rem               TEXT DEFAULT '',
    RowVersion        INTEGER NOT NULL DEFAULT 0     -- raised by every write of the order or its lines
);
CREATE UNIQUE INDEX UX_BuyOrders_OrderId ON BuyOrders (OrderId);
CREATE INDEX IX_BuyOrders_OrderDate ON BuyOrders (OrderDate);
CREATE INDEX IX_BuyOrders_BuyState ON BuyOrders (BuyState, OrderDate);
CREATE INDEX IX_BuyOrders_SupplierId ON BuyOrders (SupplierId);
CREATE INDEX IX_BuyOrders_WarehouseId ON BuyOrders (WarehouseId);
CREATE INDEX IX_BuyOrders_ShopId ON BuyOrders (ShopId);

CREATE TRIGGER BuyOrders_RowVersion AFTER UPDATE ON BuyOrders
    WHEN new.RowVersion IS old.RowVersion BEGIN
    UPDATE BuyOrders SET RowVersion = old.RowVersion + 1 WHERE Id = new.Id;
END;

-- Purchase order lines.
CREATE TABLE BuyOrderItem (
    Id                  INTEGER PRIMARY KEY AUTOINCREMENT,
    Idd                 INTEGER NOT NULL DEFAULT 1,
    OrderId             TEXT NOT NULL COLLATE NOCASE,
    SpareId             INTEGER NOT NULL DEFAULT -1,
    PdtCode             TEXT NOT NULL COLLATE NOCASE,
    PdtStyleString      TEXT DEFAULT '',
    PdtStyleStringName  TEXT DEFAULT '',
    ItemPrice           REAL NOT NULL DEFAULT 0,
    ItemCount           REAL NOT NULL DEFAULT 0,
    Rem                 TEXT DEFAULT ''
);
CREATE INDEX IX_BuyOrderItem_OrderId ON BuyOrderItem (OrderId, Idd);
CREATE INDEX IX_BuyOrderItem_PdtCode ON BuyOrderItem (PdtCode, PdtStyleString);

-- Numbers of new orders that a running program holds open: the till's sale, an order being
-- entered. A till stores its lines under its number before the order row exists, so lines
-- under a number that no order carries belong to the program holding it; once that program
-- no longer runs (Holder: core/HolderLock.h) they are left over and are removed.
-- Keyed by the number alone (one tree, no row id): the payment that moves a till's hold
-- to its next number writes one small page.
CREATE TABLE OrderNumberHolder (
    OrderId  TEXT NOT NULL COLLATE NOCASE,
    Sales    INTEGER NOT NULL,              -- 1 a sales order's number, 0 a purchase order's
    Counter  INTEGER NOT NULL,              -- the counter value the number was made of
    Holder   INTEGER NOT NULL,              -- the holding program's lock byte; 0 not testable
    PRIMARY KEY (OrderId, Sales)
) WITHOUT ROWID;

-- Marketplace orders, one row per order line, filled from the marketplace's order files;
-- the header row of an order (OrderShowId not empty) carries the order's data. The import
-- writes only ImportFlg/ImportStr, the batch edit PdtName and SaleId.
CREATE TABLE PdtOrder (
    RecordId     INTEGER PRIMARY KEY AUTOINCREMENT,
    OrderShowId  TEXT DEFAULT '',
    OrderId      TEXT NOT NULL COLLATE NOCASE,     -- marketplace order number
    OrderDate    TEXT NOT NULL,
    NickName     TEXT DEFAULT '' COLLATE NOCASE,
    UserName     TEXT DEFAULT '' COLLATE NOCASE,
    State        TEXT DEFAULT '',                  -- marketplace state text
    TotalPrice   REAL NOT NULL DEFAULT 0,
    PostType     TEXT DEFAULT '',
    PostFee      REAL NOT NULL DEFAULT 0,
    RemarkState  TEXT DEFAULT '',
    ShopId       INTEGER NOT NULL DEFAULT 1,
    PdtName      TEXT DEFAULT '' COLLATE NOCASE,
    StyleStr     TEXT DEFAULT '',                  -- 'group:value/group:value'
    Price        REAL NOT NULL DEFAULT 0,
    Amount       REAL NOT NULL DEFAULT 0,
    SaleId       INTEGER NOT NULL DEFAULT -1,      -- SysUser.Id of the salesperson
    DetailUrl    TEXT DEFAULT '',                  -- address of the order's detail page
    ImportFlg    INTEGER NOT NULL DEFAULT 0,       -- 0 pending, 1 imported, 2 refused when the
                                                   -- files were read (ImportStr says why)
    ImportStr    TEXT DEFAULT '',
    LineState    TEXT DEFAULT ''                   -- this line's own marketplace state
                                                   -- ('交易关闭': refunded, no sale)
);
CREATE INDEX IX_PdtOrder_OrderId ON PdtOrder (OrderId);
CREATE INDEX IX_PdtOrder_Pending ON PdtOrder (ImportFlg, OrderDate, RecordId);
-- The order window's list: the header rows, those not imported (waiting, or refused) first,
-- by time (with the columns its filters and count read).
CREATE INDEX IX_PdtOrder_Head ON PdtOrder (ImportFlg = 1, OrderDate, RecordId, ImportFlg, OrderId, ShopId, SaleId, State)
    WHERE OrderShowId <> '';

------------------------------------------------------------------------------------------
-- Finance: balances of partners, other income and expenses
------------------------------------------------------------------------------------------

-- Running open amount per client (SupplierId -1) or supplier (ClientId -1):
-- positive = the partner owes the business. ShouldIncomeType is the movement type code
-- (39 client return, 40 purchase, 42 sale, 43 purchase return) that created the row.
CREATE TABLE ShouldIncomeAmount (
    Id                  INTEGER PRIMARY KEY AUTOINCREMENT,
    ClientId            INTEGER NOT NULL DEFAULT -1,
    SupplierId          INTEGER NOT NULL DEFAULT -1,
    ShouldIncomeAmount  REAL NOT NULL DEFAULT 0,
    ShouldIncomeType    INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_ShouldIncomeAmount_Partner ON ShouldIncomeAmount (ClientId, SupplierId);
CREATE INDEX IX_ShouldIncomeAmount_SupplierId ON ShouldIncomeAmount (SupplierId);

-- The same per partner, year and month.
CREATE TABLE ShouldIncomeHistory (
    Id                  INTEGER PRIMARY KEY AUTOINCREMENT,
    ClientId            INTEGER NOT NULL DEFAULT -1,
    SupplierId          INTEGER NOT NULL DEFAULT -1,
    ShouldIncomeYear    INTEGER NOT NULL,
    ShouldIncomeMonth   INTEGER NOT NULL,
    ShouldIncomeAmount  REAL NOT NULL DEFAULT 0,
    ShouldIncomeType    INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_ShouldIncomeHistory_PartnerMonth
    ON ShouldIncomeHistory (ClientId, SupplierId, ShouldIncomeYear, ShouldIncomeMonth);

-- Other income (IncomeAmount > 0) and expenses (< 0); IncomeType 10 is a salary payment
-- naming the staff member in EmployeeId. ClientId and SupplierId are written -1.
CREATE TABLE OtherIncome (
    Id            INTEGER PRIMARY KEY AUTOINCREMENT,
    IncomeType    INTEGER NOT NULL,               -- Codes.Id (IncomeType or PayType)
    IncomeAmount  REAL NOT NULL DEFAULT 0,
    IncomeDate    TEXT NOT NULL,
    ShopId        INTEGER NOT NULL DEFAULT -1,
    ClientId      INTEGER NOT NULL DEFAULT -1,
    SupplierId    INTEGER NOT NULL DEFAULT -1,
    EmployeeId    INTEGER NOT NULL DEFAULT -1,    -- EmployeeInfo.Id or -1
    OperatorId    INTEGER NOT NULL DEFAULT -1,    -- SysUser.Id of the handler
    Rem           TEXT DEFAULT ''
);
CREATE INDEX IX_OtherIncome_IncomeDate ON OtherIncome (IncomeDate);
CREATE INDEX IX_OtherIncome_IncomeType ON OtherIncome (IncomeType);
CREATE INDEX IX_OtherIncome_ShopId ON OtherIncome (ShopId);
CREATE INDEX IX_OtherIncome_EmployeeId ON OtherIncome (EmployeeId);

PRAGMA user_version = 1;
