#pragma once
#include "partners/ui/PartnerListFrm.h"

class TClientInfoEditFrm;

// The clients, with filters, export and mail. In selection mode a double-click closes the
// window with that row's client chosen.
class TClientEditFrm : public PartnerListFrm {
    Q_OBJECT
public:
    explicit TClientEditFrm(QWidget* parent = nullptr);

    // Sets the selection mode and shows the window modally; returns the modal result.
    int ShowForSelect(bool select);
    void SetSelectMode(bool select) { m_select = select; }
    bool SelectMode() const { return m_select; }
    // The client chosen by the last double-click in selection mode, -1 when none.
    int SelectedClientId() const { return m_selectedId; }

    void DBGrid1DblClick() override;
    TClientInfoEditFrm* InfoFrm();

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString RefreshFailText() const override { return QStringLiteral("读取客户列表失败: "); }
    QString DeleteQuestion() const override { return QStringLiteral("确认删除此VIP客户信息吗？"); }
    int EditRecord(int id) override;
    DeleteResult DeleteRecord(int id) override;

private:
    bool m_select = false;
    int m_selectedId = -1;
};
