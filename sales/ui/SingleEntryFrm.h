#pragma once
#include "core/ui/kit/FrmBase.h"

#include <QString>

#include <memory>

class QComboBox;
class QRadioButton;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class PdtStockDao;
class TPdtTreeFrm;
class TQryFrm;

// The texts and switches in which the four single entries differ.
struct EntryTexts {
    QString caption, objectName, section, countLabel, priceLabel, totalLabel, paidLabel, owingLabel;
    QString hint1, hint2, hint3;
    QString priceEmpty, countEmpty, paidEmpty, successText;
    bool returns = false;   // no partner-list button
    bool extraAdds = true;  // total = q*p + e (else q*p - e)
    bool sale = false;      // client side: walk-in or VIP client, client source, salesperson
    QString extraName = QStringLiteral("Edit11");
    QString stockLabelName = QStringLiteral("Label9");
    QString costLabelName = QStringLiteral("Label8");
    QString operatorLabel = QStringLiteral("采购员:");
    QString dateLabel = QStringLiteral("采购日期:");
    QString owingRefused; // walk-in client with an amount owing (client side)
};

// What a save hands to the stock engine.
struct EntryValues {
    QString code, style, styleName;
    double q = 0, p = 0, e = 0, a = 0;
    int partnerId = -1;  // supplier, or client (-1 walk-in)
    int operatorId = -1; // buyer or salesperson
    int sourceId = -1;   // client source (client side)
};

// A window that books one product movement with a supplier or client straight against stock (the
// warehouse -1 row), without an order: product tree and style row at the left and top,
// the stock of the chosen product and style, quantity, price, extra cost, paid or
// received amount with the computed total and amount owing, supplier, buyer, date and
// remark. One save is one call of the stock engine (one transaction).
//
// Saved flag: set by a successful save; a further save only answers "信息已保存!". It is
// cleared on showing, on another product or style value, and on any change of the
// quantity, price, extra cost, paid amount or remark (not of supplier, buyer or date).
// A refusal of the engine (StockError) shows its own text; a database failure the
// write-permission text with the reason. Either way nothing is written and the flag
// stays clear.
class TSingleEntryFrmBase : public FrmBase {
    Q_OBJECT
public:
    TSingleEntryFrmBase(const EntryTexts& texts, QWidget* parent);
    ~TSingleEntryFrmBase() override;

    void FormShow() override;
    bool Saved() const { return m_saved; }
    // Step handlers, public for tests.
    void ProductChanged();
    void StyleChanged();
    void Save();
    void EditSuppliers();
    void EditClients();

    TPdtTreeFrm* PdtTreeFrm = nullptr;
    TQryFrm* QryFrm = nullptr;
    QLineEdit* Edit1 = nullptr;  // stock count
    QLineEdit* Edit2 = nullptr;  // stock cost (right 32)
    QLabel* Label8 = nullptr; // the cost label (Label7 on the sale side)
    QLineEdit* Edit3 = nullptr;  // price
    QLineEdit* Edit4 = nullptr;  // quantity
    QLineEdit* Edit11 = nullptr; // extra cost (purchase side)
    QLineEdit* Edit12 = nullptr; // extra cost (sale side)
    QLineEdit* Edit10 = nullptr; // unit profit (sale, right 31)
    QLabel* Label10 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // 普通客户
    QRadioButton* RadioButton2 = nullptr; // Vip客户
    QComboBox* ComboBox3 = nullptr;       // VIP client
    QLineEdit* Edit5 = nullptr;  // total
    QLineEdit* Edit7 = nullptr;  // paid / received
    QLineEdit* Edit6 = nullptr;  // owing
    QPlainTextEdit* Memo1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // supplier (purchase side) / salesperson (sale side)
    QPushButton* Button2 = nullptr; // supplier or client list (purchase and sale only)
    QComboBox* ComboBox2 = nullptr; // buyer (purchase side) / client source (sale side)
    QDateEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    // The engine call of the kind; returns the record id.
    virtual void Book(const EntryValues& v) = 0;
    PdtStockDao& Dao() { return *m_dao; }

private:
    void ShowStock();
    void ClearAmounts(bool price);
    void RecomputeTotal();
    void RecomputeOwing();
    void FillSuppliers();
    void FillClients();
    QLineEdit* Extra() const { return m_texts.extraName == QLatin1String("Edit12") ? Edit12 : Edit11; }
    QComboBox* Operators() const { return m_texts.sale ? ComboBox1 : ComboBox2; }
    // Strict conversion of a field; false (with a message naming the field) when the
    // text is not a number.
    bool Number(QLineEdit* edit, const QString& field, double& out);
    // Client checks of the sale side; false after a message.
    bool ClientChecks();

    EntryTexts m_texts;
    std::unique_ptr<PdtStockDao> m_dao;
    bool m_saved = false;
    bool m_filling = false;
};

// "采购数据录入": goods bought, booked with PdtStockDao::PdtBuyIn.
class TPdtBuyFrm : public TSingleEntryFrmBase {
    Q_OBJECT
public:
    explicit TPdtBuyFrm(QWidget* parent = nullptr);

protected:
    void Book(const EntryValues& v) override;
};

// "采购退货数据录入": goods sent back to the supplier, booked with PdtStockDao::PdtBuyReturn.
class TPdtBuyReturnFrm : public TSingleEntryFrmBase {
    Q_OBJECT
public:
    explicit TPdtBuyReturnFrm(QWidget* parent = nullptr);

protected:
    void Book(const EntryValues& v) override;
};

// "销售数据录入": goods sold, booked with PdtStockDao::PdtSellOut.
class TPdtSellFrm : public TSingleEntryFrmBase {
    Q_OBJECT
public:
    explicit TPdtSellFrm(QWidget* parent = nullptr);

protected:
    void Book(const EntryValues& v) override;
};

// "顾客退货数据录入": goods a client brings back, booked with PdtStockDao::PdtSellReturn.
class TPdtSellReturnFrm : public TSingleEntryFrmBase {
    Q_OBJECT
public:
    explicit TPdtSellReturnFrm(QWidget* parent = nullptr);

protected:
    void Book(const EntryValues& v) override;
};
