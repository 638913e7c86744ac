#pragma once
#include "sales/ui/PosKeyFrm.h"

class QKeyEvent;
class QSqlQueryModel;
class QTableView;

// The held till sales (State 99): the till's F9 picks one to restore; held sales can be
// deleted one at a time or all at once. Enter picks, Esc cancels, Delete deletes the
// current one, Page Down all of them.
class TPendingOrdersFrm : public TPosKeyFrmBase {
    Q_OBJECT
public:
    explicit TPendingOrdersFrm(QWidget* parent = nullptr);

    // Shows the list modally.
    void ShowList();
    void FormShow() override;
    // Reads the held sales; the cursor stays on its row (a deletion), or goes to the
    // first sale (`keepRow` false: a new showing).
    void LoadOrders(bool keepRow = true);

    // The picked order number: "0" until a pick, empty when Enter was pressed on an
    // empty list.
    QString GetSelectedOrderId() const { return m_chosen; }
    // The Id of the list's current row; -1 when the list has none.
    int GetSelectedId() const;
    int RowCount() const;

    void Button1Click(); // 确定(Enter)
    void Button2Click(); // 取消(Esc)
    void Button3Click(); // 删除所选(Delete)
    void Button4Click(); // 全删(PageDown)

    QTableView* DBGrid1 = nullptr;

private:
    void HookKey(const QKeyEvent& key);
    int CurrentRow() const;
    QSqlQueryModel* m_model = nullptr;
    QString m_chosen = QStringLiteral("0");
};
