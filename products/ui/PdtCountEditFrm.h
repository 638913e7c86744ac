#pragma once
#include "core/ui/kit/RecordDlg.h"

class ListFrm;
class QLineEdit;
class TQryFrm;

// One stock row as the editor changes it.
struct StockRowEdit {
    qint64 Id = -1;
    QString PdtCode;
    QString PdtName;
    QString StyleString;
    QString StyleStringName;
    QString CountText;
    QString CostText;
};

// The stock-row editor of the stock list: the row's style values, count and unit cost.
// A change onto the key of another row of the warehouse is refused by the stock engine
// and the editor stays open.
class TPdtCountEditFrm : public RecordDlg<StockRowEdit> {
    Q_OBJECT
public:
    explicit TPdtCountEditFrm(QWidget* parent = nullptr);

    TQryFrm* QryFrm = nullptr;
    QLineEdit* Edit1 = nullptr; // count
    QLineEdit* Edit2 = nullptr; // unit cost
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // Fills the editor from the list's current row (read by field name) and shows it
    // modally; false when the row could not be read.
    int EditStockRow(ListFrm* list);
    // The same without showing (tests, and EditStockRow).
    bool PrepareStockRow(ListFrm* list);
    void Button1Click() { SaveClick(); }
    void Button2Click() { reject(); }

protected:
    void LoadFields(const StockRowEdit& r) override;
    StockRowEdit ReadFields(const StockRowEdit& held) const override;
    void Checks(CheckList& c, const StockRowEdit& r) override;
    void WriteRecord(StockRowEdit& r) override;
    QString FailureText() const override { return QStringLiteral("修改库存失败: "); }
    QString SuccessText() const override { return QStringLiteral("修改成功!"); }
};
