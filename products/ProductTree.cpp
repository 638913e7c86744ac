/*
 * Loads the stored product tree into a PdtTreeView, lets an editor change it in memory, and writes
 * it back whole. LoadTree reads the rows, the style groups and the bindings in one read
 * transaction, sorts the rows by PdtIndex and links each row under the node whose QryCode equals
 * its ParentCode, starting from the unstored root with code "P". Node edits go through
 * EditableRecord, which copies a record shared with another tree before changing it. SaveTree
 * refuses a tree loaded before another save and refuses to drop products that have records, then
 * replaces every row and binding in one transaction. PublishTo raises the shared tree's Version,
 * and RefreshFrom copies the nodes into a frame whose Version differs.
 */
#include "products/ProductTree.h"

#include "core/DBMgr.h"
#include "core/DbError.h"
#include "core/Transaction.h"
#include "core/Utils.h"
#include "products/PdtStockDao.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

StaleTreeError::StaleTreeError() : DbError(UserMessage()) {}

namespace {
// Names at most ten products, joined by "、"; with 13 products the first ten are listed, followed
// by " 等 13 个商品".
QString InUseText(const QStringList& products)
{
    constexpr int kNamed = 10;
    QString names = products.mid(0, kNamed).join(QStringLiteral("、"));
    if (products.size() > kNamed)
        names += QStringLiteral(" 等 %1 个商品").arg(products.size());
    return QStringLiteral("以下商品已有库存、订单或单项记录,不能删除或修改编码: %1\n商品树没有保存,请恢复这些商品后再保存。")
        .arg(names);
}
} // namespace

// The message names at most ten products; m_products keeps the whole list.
ProductInUseError::ProductInUseError(const QStringList& products)
    : DbError(InUseText(products)), m_products(products)
{
}

namespace {

// The rows of the tree, the groups bound to the products and the groups themselves, each
// read once in table order and put in order here (cheaper than the database's sorter):
// a join would repeat every product's columns once per bound group. Columns are read by
// position.
const char* const kRowsSql =
    "SELECT Id, Pdt_Name, Pdt_FullName, ParentCode, PdtCode, PdtCodeInt, PdtIndex, "
    "SortFlg, WebId, WebUrl, Rem, DefaultPrice, BarCode, Unit, QryCode FROM ProductDefine";
// Bindings are matched to rows in memory by case-folded product code, not joined in SQL.
const char* const kBindingsSql = "SELECT PdtCode, StyleId FROM PdtStyle";
const char* const kGroupsSql = "SELECT Id, StyleCode, StyleName FROM StyleDefine";

// A statement stepped through the SQLite interface on the run's connection: the tree
// has tens of thousands of rows, and none of their values needs to be a QVariant on its
// way into the records.
class RawRows {
public:
    // When preparing fails SQLite leaves the statement null and the constructor throws, so no
    // destructor runs and nothing needs finalizing.
    RawRows(const QSqlDatabase& connection, const char* sql) : m_sql(sql)
    {
        m_db = DBMgr::HandleOf(connection);
        if (!m_db)
            throw DbError(QStringLiteral("数据库没有连接"), QString::fromLatin1(sql));
        if (sqlite3_prepare_v2(m_db, sql, -1, &m_st, nullptr) != SQLITE_OK)
            Fail();
    }
    // Finalizing a null statement does nothing. Each query lives in its own block, so its
    // statement is finalized before the read transaction ends.
    ~RawRows() { sqlite3_finalize(m_st); }
    RawRows(const RawRows&) = delete;
    RawRows& operator=(const RawRows&) = delete;

    bool Next()
    {
        // True for each row, false once the rows are done; any other result code, a busy database
        // for one, throws.
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            Fail();
        return false;
    }
    // SQLite reads a NULL column as 0 or 0.0.
    int Int(int c) const { return sqlite3_column_int(m_st, c); }
    double Real(int c) const { return sqlite3_column_double(m_st, c); }
    QString Text(int c) const
    {
        // A NULL column gives a null QString. The byte count is taken after the text, the order
        // SQLite needs for the UTF-8 length.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_st, c)) : QString();
    }

private:
    [[noreturn]] void Fail()
    {
        // Passes the extended error code, the message, the statement text and the handle;
        // ThrowDbError does not return.
        ThrowDbError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)), QString::fromLatin1(m_sql),
                     m_db);
    }
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
    const char* m_sql;
};

// True for C0 and C1 control characters, DEL, the characters Windows forbids in file names, and
// Unicode controls and line or paragraph separators.
bool IsUnsafeFolderChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
        return true;
    switch (u) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        break;
    }
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
        c.category() == QChar::Separator_Paragraph;
}

} // namespace

// Only the data access object is made here; there is no node set until CreateTreeView or LoadTree.
ProductTree::ProductTree() { SetConnection(); }

ProductTree::~ProductTree() = default;

// Drops the view with all its nodes, so node pointers taken from it are no longer valid.
void ProductTree::SetConnection()
{
    Dao = std::make_unique<PdtStyleDao>();
    View.reset();
    RootNode = nullptr;
    MaxTopCodeInt = 0;
    Version = 0;
}

void ProductTree::CreateTreeView()
{
    SetConnection();
    View = std::make_unique<PdtTreeView>();
}

// The Add methods dereference View and RootNode, so they need a loaded tree.
void ProductTree::RequireView() const
{
    if (!View)
        throw std::logic_error("ProductTree has no node set");
}

void ProductTree::LoadTree()
{
    if (!View)
        View = std::make_unique<PdtTreeView>();
    LoadTree(*View);
}

qint64 ProductTree::ReadStoredVersion() const { return Dao->GetTreeVersion(); }

void ProductTree::LoadTree(PdtTreeView& nodes)
{
    // The version and the rows are read in one read transaction (unless the caller has
    // one open): they all see the same stored tree, even while another workstation saves.
    sqlite3* handle = DBMgr::HandleOf(Dao->GetConnection());
    // A read transaction is begun only when the connection is in autocommit mode, that is, when no
    // transaction is open yet.
    const bool ownRead = handle && sqlite3_get_autocommit(handle);
    if (ownRead) {
        if (DBMgr* mgr = GetDBMgr())
            mgr->NotifyCommitted(); // earlier writes are committed: not forgotten by a failed read
        Dao->ExecSql(QStringLiteral("BEGIN"));
    }
    // Rolls back the read when an exception leaves before COMMIT; its own failure is swallowed,
    // since a destructor that throws during unwinding would end the program.
    struct EndRead {
        ProductTree* tree;
        bool active;
        ~EndRead()
        {
            if (!active)
                return;
            try {
                tree->Dao->ExecSql(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // a failed read is being reported already
            }
        }
    } endRead{this, ownRead};
    // Read inside the same transaction as the rows, so it is the version of exactly the rows read
    // next.
    const qint64 version = ReadStoredVersion();
    std::vector<std::shared_ptr<PdtDefineInfo>> rows;
    QHash<QString, int> rowOfCode;
    {
        {
            RawRows q(Dao->GetConnection(), kRowsSql);
            while (q.Next()) {
                // Each record is held by shared_ptr so that copies of this tree can share it.
                auto p = std::make_shared<PdtDefineInfo>();
                p->Id = q.Int(0);
                p->Pdt_Name = q.Text(1);
                p->Pdt_FullName = q.Text(2);
                p->ParentCode = q.Text(3);
                p->PdtCode = q.Text(4);
                p->PdtCodeInt = q.Int(5);
                p->PdtIndex = q.Int(6);
                p->SortFlg = q.Int(7) != 0;
                p->WebId = q.Text(8);
                p->WebUrl = q.Text(9);
                p->Rem = q.Text(10);
                p->DefaultPrice = q.Real(11);
                p->BarCode = q.Text(12);
                p->Unit = q.Text(13);
                p->QryCode = q.Text(14);
                // Filled in while the nodes are linked below.
                p->MaxChildCodeInt = 0;
                rows.push_back(std::move(p));
            }
        }
        // PdtIndex order, ties in the order the rows were written (Id).
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            // For example, two rows with PdtIndex 2 and Ids 9 and 4 come out as Id 4, then Id 9.
            return a->PdtIndex != b->PdtIndex ? a->PdtIndex < b->PdtIndex : a->Id < b->Id;
        });
        rowOfCode.reserve(int(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i)
            rowOfCode.insert(FoldCodeCase(rows[size_t(i)]->PdtCode), i);

        QHash<int, StyleInfo> groups;
        {
            // Every StyleDefine row is read, with no filter.
            RawRows g(Dao->GetConnection(), kGroupsSql);
            while (g.Next()) {
                StyleInfo st;
                st.Id = g.Int(0);
                st.StyleCode = g.Text(1);
                st.StyleName = g.Text(2);
                groups.insert(st.Id, st);
            }
        }

        // A product's groups in ascending group Id; a binding to no group is left out.
        std::vector<std::vector<int>> groupsOf(rows.size());
        {
            RawRows b(Dao->GetConnection(), kBindingsSql);
            while (b.Next()) {
                const auto it = rowOfCode.constFind(FoldCodeCase(b.Text(0)));
                // A binding whose product code matches no row is skipped.
                if (it == rowOfCode.constEnd())
                    continue;
                const int group = b.Int(1);
                // A binding to a group that no StyleDefine row has is skipped.
                if (groups.contains(group))
                    groupsOf[size_t(*it)].push_back(group);
            }
        }
        if (ownRead) {
            // Disarmed before COMMIT, so the guard never rolls back a transaction that was
            // committed or whose commit is being reported.
            endRead.active = false;
            Dao->ExecSql(QStringLiteral("COMMIT"));
        }
        // Products bound to the same groups share one list (each copy is its own once changed).
        QHash<QList<int>, QList<StyleInfo>> listOf;
        for (size_t r = 0; r < rows.size(); ++r) {
            std::vector<int>& ids = groupsOf[r];
            if (ids.empty())
                continue;
            // Bindings 5 and 3 become the key {3, 5}; group 3 gets Index 0 and group 5 Index 1.
            std::sort(ids.begin(), ids.end());
            const QList<int> key(ids.begin(), ids.end());
            auto it = listOf.find(key);
            if (it == listOf.end()) {
                QList<StyleInfo> list;
                for (int id : ids) {
                    // Always found: only Ids present in `groups` were collected.
                    StyleInfo st = groups.value(id);
                    st.Index = int(list.size());
                    list << st;
                }
                it = listOf.insert(key, list);
            }
            // A product without bindings keeps its Styles unset.
            rows[r]->Styles = *it;
        }
    }

    // Children of each tree code, in row order (= PdtIndex order).
    QHash<QString, std::vector<int>> childrenOf;
    childrenOf.reserve(int(rows.size()));
    // Rows are already in PdtIndex order, so each parent's list keeps that order.
    for (int i = 0; i < int(rows.size()); ++i)
        childrenOf[FoldCodeCase(rows[size_t(i)]->ParentCode)].push_back(i);

    // Link the nodes below the root, level by level in each parent's row order. A row whose
    // parent code names no reachable node stays out of the tree.
    PdtTreeView built;
    // The root's tree code is "P", the ParentCode that AddTopNode gives top-level rows; its record
    // comes from MakeRoot.
    PdtTreeNode* root = built.AddChild(nullptr, QStringLiteral("所有类别"),
                                       std::make_shared<PdtDefineInfo>(PdtDefineInfo::MakeRoot()), kImgCategory);
    int maxTop = 0;
    QSet<QString> expanded;
    // A stack of nodes still to receive children, each with the folded tree code (QryCode) that
    // its children name as ParentCode.
    std::vector<std::pair<PdtTreeNode*, QString>> pending{{root, FoldCodeCase(QStringLiteral("P"))}};
    while (!pending.empty()) {
        auto [parent, key] = pending.back();
        pending.pop_back();
        // This also stops cycles: a row whose QryCode equals an ancestor's code would otherwise be
        // expanded again and again.
        if (expanded.contains(key))
            continue; // a second node with the same tree code gets no children
        expanded.insert(key);
        const auto it = childrenOf.constFind(key);
        if (it == childrenOf.constEnd())
            continue;
        int maxChild = 0;
        for (int i : *it) {
            const std::shared_ptr<PdtDefineInfo>& rec = rows[size_t(i)];
            // Children with PdtCodeInt 1, 4 and 2 give 4, so NewQryCode numbers the next child 5.
            maxChild = std::max(maxChild, rec->PdtCodeInt);
            PdtTreeNode* n = built.AddChild(parent, rec->Pdt_Name, rec, ImageFor(*rec));
            pending.emplace_back(n, FoldCodeCase(rec->QryCode));
        }
        if (parent == root)
            maxTop = maxChild;
        else
            parent->Data->MaxChildCodeInt = maxChild;
    }

    // The node set was built without an observer, so the target's observer sees one reset instead
    // of one insert per node.
    nodes.TakeNodes(built);
    RootNode = nodes.GetFirstNode();
    MaxTopCodeInt = maxTop;
    // SaveTree compares this with the stored version to refuse saving over a newer tree.
    StoredVersion = version;
}

QString ProductTree::GetNodeText(const PdtDefineInfo& record)
{
    // Code "A01" and name "Shirt" give "[A01]Shirt".
    return QStringLiteral("[") + record.PdtCode + QStringLiteral("]") + record.Pdt_Name;
}

QString ProductTree::SafeFileName(QString name)
{
    // Each unsafe character becomes '_', so the length is unchanged: "[A/1]x:y" becomes
    // "[A_1]x_y".
    for (QChar& c : name) {
        if (IsUnsafeFolderChar(c))
            c = QLatin1Char('_');
    }
    return name;
}

QString ProductTree::GetNodeFolderName(const PdtDefineInfo& record)
{
    // The name starts with "[", so it is never "." or ".."; dots inside one folder name
    // cannot climb out of it once the separators are gone.
    return SafeFileName(GetNodeText(record));
}

QString ProductTree::GetNodePath(const PdtTreeNode* node)
{
    // "0" for no node; otherwise the folder names from the top node down, joined by '/', with "_"
    // for a node without a record.
    if (!node)
        return QStringLiteral("0");
    QStringList parts;
    for (const PdtTreeNode* n = node; n; n = n->Parent())
        parts.prepend(n->Data ? GetNodeFolderName(*n->Data) : QStringLiteral("_"));
    return parts.join(QLatin1Char('/'));
}

QString ProductTree::GetSelectedPath() const
{
    return GetNodePath(View ? View->Selected() : nullptr);
}

namespace {
// Makes one folder; true when it is a folder afterwards (made now or already there).
bool MakeFolder(const QString& path)
{
    // mkdir fails on a folder that exists, and isDir then reports true; a file already at that
    // path gives false.
    return QDir().mkdir(path) || QFileInfo(path).isDir();
}
} // namespace

QStringList ProductTree::CreateNodeFolders(const PdtTreeNode* node, const QString& baseFolder)
{
    // Returns the paths that could not be made, so an empty list means success or nothing to do
    // (no node, empty base folder).
    QStringList failed;
    if (!node || baseFolder.isEmpty())
        return failed;
    const QString base = QDir::cleanPath(baseFolder);
    if (!MakeFolder(base)) {
        failed << base;
        return failed;
    }
    std::vector<std::pair<const PdtTreeNode*, QString>> pending{{node, base}};
    while (!pending.empty()) {
        auto [n, folder] = pending.back();
        pending.pop_back();
        // A node without a record is skipped together with everything below it.
        if (!n->Data)
            continue;
        const QString path = folder + QLatin1Char('/') + GetNodeFolderName(*n->Data);
        if (!MakeFolder(path)) { // an existing folder is left as it is
            // A folder that could not be made is listed and its subtree is skipped.
            failed << path;
            continue;
        }
        // Pushed last to first, so children are made in view order.
        for (int i = n->Count() - 1; i >= 0; --i)
            pending.emplace_back(n->Child(i), path);
    }
    return failed;
}

QStringList ProductTree::CreateFolderTree(const QString& baseFolder)
{
    return CreateNodeFolders(View ? View->GetFirstNode() : nullptr, baseFolder);
}

bool ProductTree::IsPdtCodeTaken(const QString& code, const PdtDefineInfo& record)
{
    if (View) {
        bool taken = false;
        // Compared without regard to case against every node except the record's own node, found
        // by address or by a matching non-negative Id.
        View->ForEach([&](PdtTreeNode* n) {
            if (taken || !n->Data)
                return;
            const PdtDefineInfo& r = *n->Data;
            if (&r == &record || (record.Id >= 0 && r.Id == record.Id))
                return; // the record's own node
            if (r.PdtCode.compare(code, Qt::CaseInsensitive) == 0)
                taken = true;
        });
        if (taken)
            return true;
    }
    // Then the stored rows: the code is taken when any other row has it.
    return Dao->Scalar(QStringLiteral("SELECT 1 FROM ProductDefine WHERE PdtCode = ? AND Id <> ? LIMIT 1"),
                       {code, record.Id})
        .isValid();
}

void ProductTree::SaveTree()
{
    // The root's children are what gets stored, so a tree that was never loaded cannot be saved.
    if (!View || !View->GetFirstNode())
        throw DbError(QStringLiteral("商品树尚未载入,不能保存"));
    const PdtTreeNode* root = View->GetFirstNode();

    std::vector<std::pair<PdtDefineInfo*, qint64>> newIds;
    qint64 savedVersion = 0;
    {
        Transaction tx;
        // The write lock is held from here: no other save can land between this check
        // and the commit.
        const qint64 stored = ReadStoredVersion();
        // A tree loaded at version 7 is refused once another save has moved the stored version to
        // 8.
        if (StoredVersion != stored)
            throw StaleTreeError();
        savedVersion = stored + 1;
        // Products removed from the tree take with them the order lines left over under
        // numbers nobody holds any more (a till's sale dropped or killed).
        PdtStockDao stock;
        // Throws before any row is deleted when a dropped product still has records.
        for (const QString& code : RefuseRemovingUsedProducts(*root))
            stock.DeleteLeftOrderLines(code);
        // The save replaces everything: all bindings and rows go, then the tree is written anew.
        Dao->ExecSql(QStringLiteral("DELETE FROM PdtStyle"));
        Dao->ExecSql(QStringLiteral("DELETE FROM ProductDefine"));

        QStringList marks;
        // One placeholder per column: three columns give "?,?,?".
        for (int i = 0; i < PdtStyleDao::PdtDefineColumns().size(); ++i)
            marks << QStringLiteral("?");
        const QString rowSql = QStringLiteral("INSERT INTO ProductDefine(%1) VALUES(%2)")
                                   .arg(PdtStyleDao::PdtDefineColumns().join(QLatin1Char(',')),
                                        marks.join(QLatin1Char(',')));
        const QString styleSql = QStringLiteral("INSERT INTO PdtStyle(PdtCode, StyleCode, StyleId) VALUES(?, ?, ?)");
        QSqlQuery rowQ(Dao->GetConnection());
        QSqlQuery styleQ(Dao->GetConnection());
        // Both statements are prepared once and rebound for each row.
        if (!rowQ.prepare(rowSql))
            ThrowDbError(rowQ, rowSql);
        if (!styleQ.prepare(styleSql))
            ThrowDbError(styleQ, styleSql);

        // Depth first, a parent before its children, siblings in view order.
        std::vector<const PdtTreeNode*> pending;
        // The root itself is not stored; its children are pushed last to first so the first child
        // is written first.
        for (int i = root->Count() - 1; i >= 0; --i)
            pending.push_back(root->Child(i));
        while (!pending.empty()) {
            const PdtTreeNode* n = pending.back();
            pending.pop_back();
            PdtDefineInfo* rec = n->Data.get();
            // A node without a record aborts the whole save before the commit.
            if (!rec)
                throw DbError(QStringLiteral("商品树节点缺少数据"));
            const QVariantList values = PdtStyleDao::PdtDefineValues(*rec);
            for (int i = 0; i < values.size(); ++i)
                rowQ.bindValue(i, values.at(i));
            if (!rowQ.exec())
                ThrowDbError(rowQ, rowSql);
            newIds.emplace_back(rec, rowQ.lastInsertId().toLongLong());
            // Styles is optional; each bound group becomes one PdtStyle row with the product code,
            // the group code and the group Id.
            if (rec->Styles) {
                for (const StyleInfo& s : *rec->Styles) {
                    styleQ.bindValue(0, rec->PdtCode);
                    styleQ.bindValue(1, s.StyleCode);
                    styleQ.bindValue(2, s.Id);
                    if (!styleQ.exec())
                        ThrowDbError(styleQ, styleSql);
                }
            }
            for (int i = n->Count() - 1; i >= 0; --i)
                pending.push_back(n->Child(i));
        }
        // Resets the statements so none is still active when the transaction commits.
        rowQ.finish();
        styleQ.finish();
        // Raised in the same transaction as the rows, so the rows and the new version become
        // visible together.
        Dao->RaiseTreeVersion();
        tx.Commit();
    }
    // Reached only after the commit, so the next save from this tree passes the version check.
    StoredVersion = savedVersion;
    // Only now that the rows are stored do the records take their new Ids.
    for (auto& [rec, id] : newIds)
        rec->Id = int(id);
}

QStringList ProductTree::RefuseRemovingUsedProducts(const PdtTreeNode& root)
{
    // Keeps the folded codes of every product node (SortFlg false) below the root; categories are
    // not checked.
    QSet<QString> kept;
    std::vector<const PdtTreeNode*> pending{&root};
    while (!pending.empty()) {
        const PdtTreeNode* n = pending.back();
        pending.pop_back();
        if (n != &root && n->Data && !n->Data->SortFlg)
            kept.insert(FoldCodeCase(n->Data->PdtCode));
        for (int i = 0; i < n->Count(); ++i)
            pending.push_back(n->Child(i));
    }
    QStringList gone;
    {
        // Stored products missing from the tree, kept as code and name pairs in one list.
        QSqlQuery q = Dao->SelectNew(QStringLiteral("SELECT PdtCode, Pdt_Name FROM ProductDefine WHERE SortFlg = 0"));
        while (q.next())
            if (!kept.contains(FoldCodeCase(q.value(0).toString())))
                gone << q.value(0).toString() << q.value(1).toString();
    }
    QStringList used;
    QStringList codes;
    PdtStockDao stock;
    // Stored A, B and C with A and C in the tree give ["B"] when B has no records, and a
    // ProductInUseError naming "[B]name" when it has.
    for (int i = 0; i + 1 < gone.size(); i += 2) {
        codes << gone.at(i);
        if (stock.PdtCodeHasRecords(gone.at(i)))
            used << QStringLiteral("[%1]%2").arg(gone.at(i), gone.at(i + 1));
    }
    if (!used.isEmpty())
        throw ProductInUseError(used);
    return codes;
}

QString ProductTree::NewQryCode(const PdtTreeNode* node) const
{
    // With MaxTopCodeInt 7 a top node gets "P-8"; under a root without children it gets "P-1"
    // whatever the counter holds.
    if (!node || node == RootNode) {
        const int n = (RootNode && RootNode->HasChildren()) ? MaxTopCodeInt + 1 : 1;
        return QStringLiteral("P-") + QString::number(n);
    }
    // A parent "P-3" with MaxChildCodeInt 2 gives "P-3-3".
    const int n = node->HasChildren() ? node->Data->MaxChildCodeInt + 1 : 1;
    return node->Data->QryCode + QStringLiteral("-") + QString::number(n);
}

namespace {
// A new node goes last among its siblings, also after a reload: its PdtIndex is its
// number unless an older sibling already sorts at or above that.
int IndexAfterSiblings(const PdtTreeNode* parent, int codeInt)
{
    // A last sibling with PdtIndex 9 turns code number 4 into index 10; with PdtIndex 2 the index
    // stays 4.
    const PdtTreeNode* last = parent ? parent->GetLastChild() : nullptr;
    if (last && last->Data && last->Data->PdtIndex >= codeInt)
        return last->Data->PdtIndex + 1;
    return codeInt;
}
} // namespace

PdtTreeNode* ProductTree::AddTopNode(const QString& fullName, const QString& shortName, const QString& code,
                                     double price, const QString& barCode, const QString& unit, const QString& rem,
                                     bool isCategory, const QString& webId, const QString& webUrl,
                                     const QList<StyleInfo>* styles)
{
    RequireView();
    auto rec = std::make_shared<PdtDefineInfo>();
    rec->Pdt_Name = shortName;
    rec->Pdt_FullName = fullName;
    // Computed before the counter is raised, so code and number agree: with MaxTopCodeInt 7 this
    // gives "P-8" and PdtCodeInt 8.
    rec->QryCode = NewQryCode(RootNode);
    if (!RootNode->HasChildren())
        MaxTopCodeInt = 0;
    MaxTopCodeInt += 1;
    rec->PdtCodeInt = MaxTopCodeInt;
    rec->PdtIndex = IndexAfterSiblings(RootNode, MaxTopCodeInt);
    rec->MaxChildCodeInt = 0;
    rec->PdtCode = code;
    rec->Rem = rem;
    rec->SortFlg = isCategory;
    rec->ParentCode = QStringLiteral("P");
    rec->DefaultPrice = price;
    rec->BarCode = barCode;
    rec->Unit = unit;
    rec->SetStyles(styles);
    rec->WebId = webId;
    rec->WebUrl = webUrl;
    PdtTreeNode* n = View->AddChild(RootNode, shortName, rec, ImageFor(*rec));
    // Selecting the new node also sends SelectionChanged to the observer.
    View->Select(n);
    return n;
}

PdtTreeNode* ProductTree::AddSiblingNode(PdtTreeNode* node, const QString& fullName, const QString& shortName,
                                         const QString& code, double price, const QString& barCode,
                                         const QString& unit, const QString& rem, bool isCategory,
                                         const QString& webId, const QString& webUrl,
                                         const QList<StyleInfo>* styles)
{
    RequireView();
    if (!node)
        node = RootNode;
    // A child of the root is a top node, so its sibling is made by AddTopNode.
    if (node == RootNode || node->Parent() == RootNode)
        return AddTopNode(fullName, shortName, code, price, barCode, unit, rem, isCategory, webId, webUrl, styles);
    return AddChildNode(node->Parent(), fullName, shortName, code, price, barCode, unit, rem, isCategory, webId,
                        webUrl, styles);
}

PdtTreeNode* ProductTree::AddSiblingNodeNoWeb(PdtTreeNode* node, const QString& fullName, const QString& shortName,
                                              const QString& code, double price, const QString& barCode,
                                              const QString& unit, const QString& rem, bool isCategory,
                                              const QList<StyleInfo>* styles)
{
    // WebId "-999" with an empty WebUrl.
    return AddSiblingNode(node, fullName, shortName, code, price, barCode, unit, rem, isCategory,
                          QStringLiteral("-999"), QString(), styles);
}

PdtTreeNode* ProductTree::AddChildNode(PdtTreeNode* parent, const QString& fullName, const QString& shortName,
                                       const QString& code, double price, const QString& barCode,
                                       const QString& unit, const QString& rem, bool isCategory,
                                       const QString& webId, const QString& webUrl,
                                       const QList<StyleInfo>* styles)
{
    RequireView();
    if (!parent || parent == RootNode)
        return AddTopNode(fullName, shortName, code, price, barCode, unit, rem, isCategory, webId, webUrl, styles);

    auto rec = std::make_shared<PdtDefineInfo>();
    rec->Pdt_Name = shortName;
    rec->Pdt_FullName = fullName;
    rec->QryCode = NewQryCode(parent);
    // The parent's child counter changes, so its record is copied first when another tree shares
    // it.
    PdtDefineInfo* p = EditableRecord(parent);
    if (!parent->HasChildren())
        p->MaxChildCodeInt = 0;
    p->MaxChildCodeInt += 1;
    rec->PdtCodeInt = p->MaxChildCodeInt;
    rec->PdtIndex = IndexAfterSiblings(parent, p->MaxChildCodeInt);
    rec->MaxChildCodeInt = 0;
    rec->PdtCode = code;
    rec->Rem = rem;
    rec->SortFlg = isCategory;
    rec->DefaultPrice = price;
    rec->BarCode = barCode;
    rec->Unit = unit;
    // LoadTree links a row under the node whose QryCode equals this ParentCode.
    rec->ParentCode = p->QryCode;
    rec->SetStyles(styles);
    rec->WebId = webId;
    rec->WebUrl = webUrl;
    PdtTreeNode* n = View->AddChild(parent, shortName, rec, ImageFor(*rec));
    View->Select(n);
    return n;
}

PdtTreeNode* ProductTree::AddChildNodeNoWeb(PdtTreeNode* parent, const QString& fullName, const QString& shortName,
                                            const QString& code, double price, const QString& barCode,
                                            const QString& unit, const QString& rem, bool isCategory,
                                            const QList<StyleInfo>* styles)
{
    return AddChildNode(parent, fullName, shortName, code, price, barCode, unit, rem, isCategory,
                        QStringLiteral("-999"), QString(), styles);
}

PdtTreeNode* ProductTree::UpdateNode(PdtTreeNode* node, const QString& fullName, const QString& shortName,
                                     const QString& code, double price, const QString& barCode,
                                     const QString& unit, const QString& rem, const QList<StyleInfo>* styles)
{
    // The root and null are returned unchanged; tree codes, numbers and order are never touched
    // here.
    if (!node || node == RootNode)
        return node;
    PdtDefineInfo* r = EditableRecord(node);
    r->Pdt_Name = shortName;
    r->Pdt_FullName = fullName;
    r->PdtCode = code;
    r->DefaultPrice = price;
    r->Rem = rem;
    r->BarCode = barCode;
    r->Unit = unit;
    r->SetStyles(styles);
    node->Text = shortName;
    if (View)
        View->Changed(node);
    return node;
}

void ProductTree::MoveNodeUp(PdtTreeNode* node)
{
    if (!node || !View)
        return;
    PdtTreeNode* prev = node->GetPrevSibling();
    if (!prev)
        return;
    // LoadTree orders siblings by PdtIndex, so the indexes are swapped along with the positions: a
    // node with index 5 at position 2 above a sibling with index 3 at position 1 takes index 3 and
    // position 1.
    std::swap(EditableRecord(node)->PdtIndex, EditableRecord(prev)->PdtIndex);
    View->MoveTo(node, prev->Index());
}

void ProductTree::MoveNodeDown(PdtTreeNode* node)
{
    if (!node || !View)
        return;
    PdtTreeNode* next = node->GetNextSibling();
    if (!next)
        return;
    std::swap(EditableRecord(node)->PdtIndex, EditableRecord(next)->PdtIndex);
    // Moving the next sibling into this node's place gives the same swap as moving this node down.
    View->MoveTo(next, node->Index());
}

void ProductTree::DeleteNode(PdtTreeNode* node)
{
    if (!node || node == RootNode || !View)
        return;
    // Removed from the view only; its stored rows go when SaveTree runs and
    // RefuseRemovingUsedProducts lets it.
    View->Delete(node);
}

void ProductTree::SetNodeStyles(PdtTreeNode* node, const QList<StyleInfo>* styles)
{
    if (!node || node == RootNode)
        return;
    EditableRecord(node)->SetStyles(styles);
    if (View)
        View->Changed(node);
}

void ProductTree::SetNodeName(PdtTreeNode* node, const QString& shortName)
{
    if (!node || node == RootNode)
        return;
    EditableRecord(node)->Pdt_Name = shortName;
    node->Text = shortName;
    if (View)
        View->Changed(node);
}

PdtTreeNode* ProductTree::GetFirstLeaf() const
{
    PdtTreeNode* n = View ? View->GetFirstNode() : nullptr;
    // Follows first children down; a root without children is itself returned, and null comes back
    // when there is no node.
    while (n && n->HasChildren())
        n = n->GetFirstChild();
    return n;
}

void ProductTree::OnNodeExpanded(PdtTreeNode* node)
{
    if (!node)
        return;
    // Expanded state and picture belong to the node, not the record, so no copy is needed.
    node->Expanded = true;
    node->ImageIndex = kImgCategoryOpen;
    if (View)
        View->Changed(node);
}

void ProductTree::OnNodeCollapsed(PdtTreeNode* node)
{
    if (!node)
        return;
    node->Expanded = false;
    node->ImageIndex = kImgCategory;
    if (View)
        View->Changed(node);
}

PdtDefineInfo* ProductTree::EditableRecord(PdtTreeNode* node)
{
    // Copy on write: a record held elsewhere as well is replaced by a private copy, so other trees
    // keep the old values; a node without a record gets an empty one.
    if (!node->Data)
        node->Data = std::make_shared<PdtDefineInfo>();
    else if (node->Data.use_count() > 1)
        node->Data = std::make_shared<PdtDefineInfo>(*node->Data);
    return node->Data.get();
}

void ProductTree::CopyNodesFrom(const ProductTree& source)
{
    if (&source == this)
        return;
    if (!View)
        View = std::make_unique<PdtTreeView>();
    // The nodes share their records with `source`; Version is left to the callers.
    if (source.View)
        View->Assign(*source.View);
    else
        View->Clear();
    MaxTopCodeInt = source.MaxTopCodeInt;
    StoredVersion = source.StoredVersion;
    RootNode = View->GetFirstNode();
    // The root is selected again, since copying cleared the selection.
    View->Select(RootNode);
}

bool ProductTree::RefreshFrom(const ProductTree& shared)
{
    // Copies only when the shared tree has been published since the last refresh; returns whether
    // it copied.
    if (Version == shared.Version)
        return false;
    CopyNodesFrom(shared);
    Version = shared.Version;
    return true;
}

void ProductTree::PublishTo(ProductTree& shared) const
{
    if (&shared == this)
        return;
    shared.CopyNodesFrom(*this);
    // Raising the shared Version makes every frame copy these nodes on its next RefreshFrom.
    shared.Version += 1;
}
