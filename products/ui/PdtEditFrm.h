#pragma once
#include "core/ui/kit/FrmBase.h"
#include "products/PdtDefineInfo.h"

#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class PdtTreeNode;
class TPdtTreeFrm;

// The node editor of the tree editor: one category or product entered or changed (names,
// code, price, barcode, unit, remark, bound style groups), or style groups bound to many
// products at once. It changes only the host frame's tree (through its entry points);
// the tree editor stores the whole tree later. The only reads: the code check and the
// stock/order checks of a product whose code or groups change.
class TPdtEditFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TPdtEditFrm(QWidget* parent = nullptr);
    void FormShow() override;

    QWidget* Panel1 = nullptr;  // title
    QLabel* Title = nullptr;
    QWidget* Panel2 = nullptr;  // fields
    QWidget* Panel3 = nullptr;  // binding
    QWidget* Panel4 = nullptr;  // binding title "规格绑定"
    QLabel* Label1 = nullptr;   // full name caption
    QLabel* Label2 = nullptr;   // code caption
    QLabel* Label4 = nullptr;   // short name caption
    QLineEdit* Edit1 = nullptr; // full name
    QLineEdit* Edit2 = nullptr; // code
    QLineEdit* Edit3 = nullptr; // short name
    QLineEdit* Edit4 = nullptr; // price
    QLineEdit* Edit5 = nullptr; // barcode
    QLineEdit* Edit6 = nullptr; // unit
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "自动生成"
    QListWidget* ListBox1 = nullptr; // groups bound
    QListWidget* ListBox2 = nullptr; // all active groups
    QPushButton* Button1 = nullptr;  // bind
    QPushButton* Button2 = nullptr;  // unbind
    QPushButton* Button3 = nullptr;  // confirm
    QPushButton* Button4 = nullptr;  // cancel

    // Edits one node of `host`'s tree: `record` is the selected node's record (a change)
    // or a new record (add below the selected node when asChild, else beside it). Shows
    // the dialog modally; returns whether it was confirmed.
    bool ShowNodeEdit(TPdtTreeFrm* host, const PdtDefineInfo& record, bool asChild, bool add);
    // Binds the groups chosen to every product among `nodes` (categories are skipped),
    // replacing their groups. Returns whether it was confirmed. The window and confirm
    // captions are those the last node edit left.
    bool ShowBatchStyleBind(TPdtTreeFrm* host, const QList<PdtTreeNode*>& nodes);
    bool Saved = false;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void CheckBox1Click();

    // Groups bound in ListBox1, in list order.
    const QList<StyleInfo>& BoundGroups() const { return m_bound; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Begin();
    void FillGroupList();
    void SetProductFields(bool product);
    // The bound groups ordered for the record (ascending Index), or none when empty.
    std::optional<QList<StyleInfo>> OrderedGroups() const;
    bool ConfirmGroupChange(const QStringList& codesWithStock);

    TPdtTreeFrm* m_host = nullptr;
    PdtDefineInfo m_record;
    // The caller's record itself: the code check knows the node's own record by it (a
    // node added in this run has no Id yet).
    const PdtDefineInfo* m_recordRef = nullptr;
    bool m_isCategory = false;
    bool m_asChild = false;
    bool m_add = false;
    bool m_batch = false;
    QList<PdtTreeNode*> m_batchNodes;
    QList<StyleInfo> m_groupList; // active and deleted groups as last read
    int m_groupLoads = -1;
    QList<StyleInfo> m_bound;
    QString m_codeAtOpen;
    QString m_kindWord;
};
