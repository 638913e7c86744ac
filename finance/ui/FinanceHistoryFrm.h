#pragma once
#include "core/ui/kit/ListFrm.h"

class QComboBox;
class QLabel;
class QPushButton;

// The account history of one client or one supplier: every counted order with its
// amounts, then the totals row. The caller picks the kind with ShowHistory; the partner
// list is rebuilt and the first partner's history shown on every opening.
class TFinanceHistoryFrm : public ListFrm {
    Q_OBJECT
public:
    enum Kind { Clients = 0, Suppliers = 1 };

    explicit TFinanceHistoryFrm(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // partners
    QPushButton* Button1 = nullptr; // 查询
    QLabel* Image3 = nullptr;       // query
    QLabel* Image1 = nullptr;       // export
    QLabel* Image4 = nullptr;       // close

    // Prepares the window for the kind (any value but 0 is suppliers) and shows it
    // modally; returns the modal result.
    int ShowHistory(int kind);
    // The same preparation without showing (the opener and tests).
    void Prepare(int kind);
    int Kind() const { return m_kind; }
    // The chosen partner's history; with no partner chosen the grid is emptied. False
    // (reported, grid empty) when the statement failed.
    bool Button1Click();
    // ShowHistory has prepared the window already.
    void FormShow() override {}

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QString RefreshFailText() const override { return QStringLiteral("查询失败: "); }

private:
    int m_kind = Clients;
};
