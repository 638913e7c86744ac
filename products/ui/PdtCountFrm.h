#pragma once
#include "core/ui/kit/ListFrm.h"

class QLabel;
class QRadioButton;
class TPdtTreeFrm;

// The stock list: the stock of the category or product chosen in the tree, per warehouse
// or summed over every warehouse, sorted by the sort bar, with its totals row. Users with
// the stock right (13) correct or remove one row of one warehouse; the cost columns and
// cost sorts are there only for users with the cost right (32). The sort and the
// warehouse choice are kept in the settings file from one run to the next.
class TPdtCountFrm : public ListFrm {
    Q_OBJECT
public:
    static constexpr int kStockRight = 13;
    static constexpr int kCostRight = 32;

    explicit TPdtCountFrm(QWidget* parent = nullptr);

    TPdtTreeFrm* PdtTreeFrm = nullptr;
    TQryFrm* QryFrm = nullptr;
    QWidget* Panel1 = nullptr; // sort bar
    QWidget* Panel2 = nullptr; // ascending / descending
    QList<QRadioButton*> SortButtons; // RadioButton1 .. RadioButton6
    QRadioButton* RadioButton7 = nullptr; // 升序
    QRadioButton* RadioButton8 = nullptr; // 降序


    void FormShow() override;
    void RunQuery();
    void PdtTreeChange();
    // The toolbar pictures.
    void ModifyClick();
    void DeleteClick();

    int SortIndex() const { return m_sort; }
    bool Descending() const { return m_desc; }
    // The settings value written at close: sort + 10 when descending + 100 x warehouse item.
    int OrderByValue() const;

    void done(int result) override;

protected:
    SqlFragment ListSql() const override;
    QList<ListColumn> Columns() const override;
    QStringList HiddenFields() const override;
    QString KeyField() const override { return QStringLiteral("Id"); }
    QString RefreshFailText() const override { return QStringLiteral("读取库存失败: "); }
    QString DeleteQuestion() const override { return QStringLiteral("确认删除此库存信息吗？"); }
    QString DeleteTitle() const override { return QStringLiteral("确认删除"); }

private:
    // The refusals of modify and delete, in order; true when the current row may change.
    bool MayChange(const QString& summedText, const QString& rightText, const QString& usedText);
    void SelectFirstLeaf();

    int m_sort = 0;
    bool m_desc = false;
    qint64 m_warehouse = -1;
};
