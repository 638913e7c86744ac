/*
 * Implements a panel that shows the product tree and lets a window pick a node. It has a header
 * strip (banner, caption, search bar) above a QTreeView, which shows a PdtTreeModel bound to the
 * view object of the frame's own ProductTree. Init creates a fresh tree and marks it pending; Fill
 * later copies in the shared nodes, either from showEvent or from the first use through
 * PdtFrameTree::get. Selection runs both ways: a move in the widget becomes Select on the view
 * object, and the model's OnSelection callback draws it back through ShowSelection. m_syncing
 * breaks that loop, and m_quiet keeps NodeSelected from being emitted.
 */
#include "products/ui/PdtTreeFrm.h"

#include "core/CommonInfo.h"
#include "core/IniFile.h"
#include "core/ui/kit/HandlerGuard.h"
#include "core/ui/kit/KeyboardReach.h"
#include "core/ui/kit/MessageService.h"
#include "products/ProductLists.h"
#include "products/ui/PdtTreeModel.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The slot passed to SetInputMode and GetInputMode for the search kind; every tree frame uses the
// same slot, so a kind stored by one frame is read by all.
constexpr int kPdtTreeInput = 3;
// Put before the error text when SaveTree catches an AppError that the more specific handlers
// above it did not catch.
const char* const kSaveFailed =
    "您没有对数据库进行写的权限,所以不能保存修改信息!如果希望获得该权限,请联系管理员!";
} // namespace

// Wires the model callbacks before any view is set, so the first SetView in Init already reaches
// AfterNewNodes.
TPdtTreeFrm::TPdtTreeFrm(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PdtTreeFrm"));
    // A column of its own beside the window's other controls: Tab walks it whole.
    KeyboardReach::WalkAsOneBlock(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0)); // sky blue
    Panel1->setPalette(pal);
    auto* head = new QVBoxLayout(Panel1);
    head->setContentsMargins(1, 1, 1, 1);
    head->setSpacing(1);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    head->addWidget(Image1);
    Caption = new QLabel(Panel1);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setAlignment(Qt::AlignCenter);
    Caption->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    head->addWidget(Caption);
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(0, 0, 0, 0);
    ComboBox1 = new QComboBox(Panel2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("商品编码"), QStringLiteral("商品条形码")});
    ComboBox1->setFixedWidth(90);
    // The kind the user picks is stored at once: every frame, in this run and the next,
    // starts on the kind chosen last.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        // The store runs through RunGuarded on the host window, with a message prefix for a failed
        // store.
        RunGuarded(window(), [index] { SetInputMode(index, kPdtTreeInput); }, QStringLiteral("保存查找方式失败: "));
    });
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("输入后回车查找"));
    // A window with the tree first opens in the search box, where a code typed is found;
    // the kind beside it (reached by Shift+Tab) would let typed digits go nowhere.
    KeyboardReach::NotOpenedIn(ComboBox1);
    // Lets eventFilter take Enter in the search box.
    Edit1->installEventFilter(this);
    bar->addWidget(ComboBox1);
    bar->addWidget(Edit1, 1);
    head->addWidget(Panel2);
    outer->addWidget(Panel1);

    TreeView = new QTreeView(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    // The model has a single column, so the header would show nothing of use.
    TreeView->header()->hide();
    TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setUniformRowHeights(true);
    outer->addWidget(TreeView, 1);

    m_model = new PdtTreeModel(this);
    TreeView->setModel(m_model);
    // Every Select on the view object, whatever caused it, reaches ShowSelection here, which draws
    // it and tells the host.
    m_model->OnSelection = [this](PdtTreeNode* node) { ShowSelection(node); };
    // After SetView, SetCheckable or a reset of the nodes, the expansion and the selection are
    // applied again.
    m_model->OnReset = [this] { AfterNewNodes(); };
    connect(TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Reads m_tree directly, because Tree-> would call Fill from inside a signal of
                // the widget.
                ProductTree* tree = Tree.m_tree.get();
                // m_syncing skips the current change that ShowSelection makes itself; otherwise
                // each shown selection would be selected again.
                if (m_syncing || !tree || !tree->View)
                    return;
                if (PdtTreeNode* n = PdtTreeModel::NodeOf(current))
                    tree->View->Select(n);
            });
    // The node flags follow the user's expand and collapse. The expansions that AfterNewNodes
    // replays from those flags are skipped, because they come from the flags already.
    connect(TreeView, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        if (Tree && !m_syncing)
            Tree.m_tree->OnNodeExpanded(PdtTreeModel::NodeOf(i));
    });
    connect(TreeView, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        if (Tree && !m_syncing)
            Tree.m_tree->OnNodeCollapsed(PdtTreeModel::NodeOf(i));
    });
    // A double-click on empty space gives an invalid index and is ignored.
    connect(TreeView, &QTreeView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            emit NodeDoubleClicked();
    });
    // Stays hidden until Init has set up the banner and the search bar.
    Panel1->hide();
    setMinimumWidth(150);
}

TPdtTreeFrm::~TPdtTreeFrm()
{
    // Dropping the tree below selects again; the host window is half destroyed by now
    // (its children go last), so it must hear nothing of it.
    blockSignals(true);
    if (Tree)
        Done();
    // When the frame was never set up, Done did not run; this still unhooks the model before its
    // children are destroyed.
    m_model->SetView(nullptr);
}

// Turns CommonInfo's tree images into icons, kept in order, so a node's ImageIndex picks one.
void TPdtTreeFrm::Init(bool showSearch)
{
    CommonInfo* ci = GetCommonInfo();
    QList<QIcon> icons;
    for (const QImage& img : ci->TreeImages)
        icons << QIcon(QPixmap::fromImage(img));
    m_model->SetImages(icons);
    if (!ci->TreeFramePicture.isNull()) {
        Image1->setPixmap(QPixmap::fromImage(ci->TreeFramePicture));
        Image1->setFixedHeight(ci->TreeFramePicture.height());
    }
    ShowSearchBar(showSearch);
    Edit1->clear();
    Panel1->show();

    // The model must let go of the old view before the make_unique below destroys the old tree.
    m_model->SetView(nullptr);
    Tree.m_tree = std::make_unique<ProductTree>();
    Tree.m_tree->CreateTreeView();
    m_model->SetView(Tree.m_tree->View.get());
    // Only the empty tree exists now. The shared version is kept so that Fill can tell whether a
    // save happened while the frame waited.
    m_pending = true;
    m_initVersion = ci->GetProductTree().Version;
    // Already on screen: take the nodes now and let the host hear of the root's selection.
    if (isVisible())
        Fill(true);

    TakeStoredSearchKind();
}

// The banner and the search bar show and hide together; when they are hidden, the caption takes
// their place with its fixed text.
void TPdtTreeFrm::ShowSearchBar(bool shown)
{
    Image1->setVisible(shown);
    Panel2->setVisible(shown);
    Caption->setText(shown ? QString() : QStringLiteral("商品树"));
    Caption->setVisible(!shown);
}

// A stored 1 picks the barcode; any other stored value, such as 0 or 7, falls back to the product
// code.
void TPdtTreeFrm::TakeStoredSearchKind()
{
    ComboBox1->setCurrentIndex(GetInputMode(kPdtTreeInput) == 1 ? 1 : 0);
}

void TPdtTreeFrm::showEvent(QShowEvent* event)
{
    // Fills without announcing, since the host is still being shown.
    Fill();
    // A kind chosen in another window since this one was last shown.
    if (Tree && Panel2->isVisibleTo(this))
        TakeStoredSearchKind();
    QFrame::showEvent(event);
}

// Each -> or * passes through here, so the first use of a hidden frame's tree takes the shared
// copy; the bool test and == nullptr do not.
ProductTree* PdtFrameTree::get() const
{
    m_owner->Fill();
    return m_tree.get();
}

bool TPdtTreeFrm::Fill(bool announce)
{
    // Nothing to do when the nodes were already taken or the frame is not set up.
    if (!m_pending || !Tree)
        return false;
    // Cleared before the copy, because AfterNewNodes returns early while m_pending is set.
    m_pending = false;
    ProductTree& shared = GetCommonInfo()->GetProductTree();
    // Set up while hidden, the host hears nothing of the root's selection, as it heard
    // nothing of it at Init.
    m_quiet = !announce;
    Tree.m_tree->CopyNodesFrom(shared);
    Tree.m_tree->Version = shared.Version;
    AfterNewNodes();
    m_quiet = false;
    // Whether the nodes taken now are newer than those of the shared tree at Init.
    return shared.Version != m_initVersion;
}

// A frame still waiting answers through Fill. A filled frame leaves the choice to RefreshFrom and
// applies expansion and selection again only when nodes were taken.
bool TPdtTreeFrm::Refresh()
{
    if (!Tree)
        return false;
    if (m_pending)
        return Fill();
    const bool took = Tree->RefreshFrom(GetCommonInfo()->GetProductTree());
    if (took)
        AfterNewNodes();
    return took;
}

// Unlike Fill, ignores m_pending and versions, so local edits are replaced.
void TPdtTreeFrm::RetakeShared()
{
    if (!Tree)
        return;
    ProductTree& shared = GetCommonInfo()->GetProductTree();
    m_pending = false;
    Tree.m_tree->CopyNodesFrom(shared);
    Tree.m_tree->Version = shared.Version;
    AfterNewNodes();
}

void TPdtTreeFrm::AfterNewNodes()
{
    ProductTree* tree = Tree.m_tree.get();
    // While pending there are no nodes to show yet.
    if (!tree || !tree->View || m_pending)
        return;
    // The replayed expansions must not be written back through OnNodeExpanded.
    m_syncing = true;
    tree->View->ForEach([this](PdtTreeNode* n) {
        if (n->Expanded && n->HasChildren())
            TreeView->expand(m_model->IndexOf(n));
    });
    m_syncing = false;
    // RootNode may still name the nodes just replaced: the first node is the root.
    if (PdtTreeNode* root = tree->View->GetFirstNode()) {
        TreeView->expand(m_model->IndexOf(root)); // runs OnNodeExpanded
        // An existing selection is kept; otherwise selecting the root reaches ShowSelection
        // through OnSelection.
        if (!tree->View->Selected())
            tree->View->Select(root);
    }
    // Covers the case where a selection already existed, and so no Select ran.
    ShowSelection(tree->View->Selected());
}

void TPdtTreeFrm::ShowSelection(PdtTreeNode* node)
{
    // Guards the currentChanged handler, which would otherwise Select the same node again.
    m_syncing = true;
    const QModelIndex i = m_model->IndexOf(node);
    if (i.isValid()) {
        TreeView->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        TreeView->scrollTo(i);
    } else {
        TreeView->selectionModel()->clearSelection();
    }
    m_syncing = false;
    // Quiet only while a hidden frame fills; every other change is told to the host.
    if (!m_quiet)
        emit NodeSelected();
}

void TPdtTreeFrm::DoResize() { updateGeometry(); }

// The model is unhooked first, because reset destroys the view object it observes.
void TPdtTreeFrm::Done()
{
    m_model->SetView(nullptr);
    Tree.m_tree.reset();
    m_pending = false;
}

// Tree-> runs Fill, so a pending frame takes its nodes before it answers.
PdtTreeNode* TPdtTreeFrm::SelectedTreeNode() const { return Tree && Tree->View ? Tree->View->Selected() : nullptr; }

const PdtDefineInfo* TPdtTreeFrm::GetSelectedPdt() const
{
    if (!Tree)
        return nullptr;
    // A pending frame answers from the shared root, without taking its copy.
    if (m_pending) {
        // The root, as a frame shows it when it takes the nodes (the records are shared).
        const ProductTree& shared = GetCommonInfo()->GetProductTree();
        return shared.RootNode && shared.RootNode->Data ? shared.RootNode->Data.get() : nullptr;
    }
    PdtTreeNode* n = SelectedTreeNode();
    // With nothing selected, the root's record stands in.
    if (!n)
        n = Tree->RootNode;
    return n ? n->Data.get() : nullptr;
}

std::optional<PdtDefineInfo> TPdtTreeFrm::SelectedNode() const
{
    const PdtDefineInfo* r = GetSelectedPdt();
    return r ? std::optional<PdtDefineInfo>(*r) : std::nullopt;
}

namespace {
// Pre-order walk: a node is tested before its children, and a node without Data is skipped while
// its children are still searched.
PdtTreeNode* FindFirst(const PdtTreeView& view, const std::function<bool(const PdtDefineInfo&)>& match)
{
    // Depth first from the top nodes, stopping at the first match.
    std::function<PdtTreeNode*(PdtTreeNode*)> walk = [&](PdtTreeNode* n) -> PdtTreeNode* {
        if (n->Data && match(*n->Data))
            return n;
        for (int i = 0; i < n->Count(); ++i)
            if (PdtTreeNode* f = walk(n->Child(i)))
                return f;
        return nullptr;
    };
    for (int i = 0; i < view.TopCount(); ++i)
        if (PdtTreeNode* f = walk(view.TopNode(i)))
            return f;
    return nullptr;
}
} // namespace

const PdtDefineInfo* TPdtTreeFrm::SelectByPdtCode(const QString& code)
{
    if (!Tree || !Tree->View)
        return nullptr;
    // The first exact match wins; later nodes with the same code are never reached.
    PdtTreeNode* n = FindFirst(*Tree->View, [&](const PdtDefineInfo& r) { return r.PdtCode == code; });
    if (!n)
        return nullptr;
    Tree->View->Select(n);
    return n->Data.get();
}

// Example: the combo on barcode and " 6901 " typed gives "6901", compared to each BarCode. When
// nothing matches, the text stays in the box for correction.
bool TPdtTreeFrm::Search()
{
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty() || !Tree || !Tree->View)
        return false;
    const bool byCode = ComboBox1->currentIndex() == 0;
    PdtTreeNode* n = FindFirst(*Tree->View, [&](const PdtDefineInfo& r) {
        return (byCode ? r.PdtCode : r.BarCode) == text;
    });
    if (!n)
        return false;
    Tree->View->Select(n);
    Edit1->clear();
    return true;
}

bool TPdtTreeFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The search owns Enter in its box: the host's default button is not pressed.
            Search();
            // Enter is consumed even when the search finds nothing.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TPdtTreeFrm::UpdatePdtNode(const QString& fullName, const QString& shortName, const QString& code,
                                double price, const QString& barCode, const QString& unit, const QString& rem,
                                const QList<StyleInfo>* styles)
{
    PdtTreeNode* n = SelectedTreeNode();
    // The root is never rewritten.
    if (!n || n == Tree->RootNode)
        return;
    Tree->UpdateNode(n, fullName, shortName, code, price, barCode, unit, rem, styles);
}

void TPdtTreeFrm::AddSiblingPdtNode(const QString& fullName, const QString& shortName, const QString& code,
                                    double price, const QString& barCode, const QString& unit, const QString& rem,
                                    bool isCategory, const QList<StyleInfo>* styles)
{
    PdtTreeNode* n = SelectedTreeNode();
    if (!n)
        return;
    // Acts on any selected node, the root included.
    Tree->AddSiblingNodeNoWeb(n, fullName, shortName, code, price, barCode, unit, rem, isCategory, styles);
}

void TPdtTreeFrm::AddChildPdtNode(const QString& fullName, const QString& shortName, const QString& code,
                                  double price, const QString& barCode, const QString& unit, const QString& rem,
                                  bool isCategory, const QList<StyleInfo>* styles)
{
    PdtTreeNode* n = SelectedTreeNode();
    if (!n)
        return;
    // The parent is expanded before the child is added, so the new row appears in an open branch.
    TreeView->expand(m_model->IndexOf(n));
    Tree->AddChildNodeNoWeb(n, fullName, shortName, code, price, barCode, unit, rem, isCategory, styles);
}

void TPdtTreeFrm::MoveNodeUp()
{
    PdtTreeNode* n = SelectedTreeNode();
    // The root is never moved or deleted, the same as in the two methods below.
    if (n && n != Tree->RootNode)
        Tree->MoveNodeUp(n);
}

void TPdtTreeFrm::MoveNodeDown()
{
    PdtTreeNode* n = SelectedTreeNode();
    if (n && n != Tree->RootNode)
        Tree->MoveNodeDown(n);
}

void TPdtTreeFrm::DeleteSelectedNode()
{
    PdtTreeNode* n = SelectedTreeNode();
    if (n && n != Tree->RootNode)
        Tree->DeleteNode(n);
}

TPdtTreeFrm::SaveResult TPdtTreeFrm::SaveTree()
{
    if (!Tree)
        return SaveResult::Failed;
    try {
        // Each handler below catches only what the ones above it did not.
        SaveProductTree(*Tree);
    } catch (const StaleTreeError&) {
        return SaveResult::Stale;
    } catch (const ProductInUseError& e) {
        Msg().Warning(this, e.UserText()); // a refusal, not a failure to write
        return SaveResult::Failed;
    } catch (const DbBusyError& e) { // another workstation's lock: no matter of rights
        Msg().Error(this, QStringLiteral("保存失败: ") + e.UserText());
        return SaveResult::Failed;
    } catch (const DbStorageError& e) {
        Msg().Error(this, QStringLiteral("保存失败: ") + e.UserText());
        return SaveResult::Failed;
    } catch (const AppError& e) {
        qWarning() << "product tree save failed:" << e.Detail();
        Msg().Error(this, QString::fromUtf8(kSaveFailed) + QStringLiteral("\n") + e.UserText());
        return SaveResult::Failed;
    }
    // Takes the shared tree's version after the save as the frame's own, since the frame holds the
    // nodes that were just stored.
    Tree->Version = GetCommonInfo()->GetProductTree().Version;
    return SaveResult::Saved;
}

// The model reset runs OnReset, so expansion and selection are applied again.
void TPdtTreeFrm::SetCheckBoxes(bool on) { m_model->SetCheckable(on); }

QList<PdtTreeNode*> TPdtTreeFrm::CheckedNodes() const
{
    QList<PdtTreeNode*> out;
    if (Tree && Tree->View)
        Tree->View->ForEach([&](PdtTreeNode* n) {
            // Collected in ForEach order; the root is left out even when checked.
            if (n != Tree->RootNode && n->Checked)
                out << n;
        });
    return out;
}
