#pragma once
#include "products/PdtDefineInfo.h"
#include "core/SqlFragments.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TMyButton1;

// What the query frame and the layouts need of the product-tree frame (built with the
// stock windows). The frame names the chosen node by its product code; nobody keeps a
// pointer into the tree, which a save of the tree replaces.
class IPdtTreeFrame {
public:
    virtual ~IPdtTreeFrame() = default;
    virtual QWidget* Widget() = 0;
    // The chosen node's record (a copy), or none when nothing is chosen.
    virtual std::optional<PdtDefineInfo> SelectedNode() const = 0;
    // Fits the tree view to the frame's new size.
    virtual void FitTree() {}
    // Shows or hides the search bar that finds a node by product code or barcode.
    virtual void ShowSearchBar(bool shown) = 0;
};

// The product query frame of the stock, sales and purchase windows: the chosen product
// or category, one combo per style group of a chosen product, a date range with quick
// ranges, optionally a client or supplier and a warehouse, the scope line and the query
// button. It runs no query: the button calls the host's handler, a changed style or
// warehouse choice the host's change callback. The chosen node is held as a copy.
class TQryFrm : public QFrame {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using ChangeCallback = std::function<void(QObject* sender)>;

    explicit TQryFrm(QWidget* parent = nullptr);
    ~TQryFrm() override;

    QWidget* Panel1 = nullptr; // product row
    QWidget* Panel2 = nullptr; // date row
    QWidget* Panel3 = nullptr; // scope row
    QWidget* Panel4 = nullptr; // style row
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* Edit1 = nullptr; // node name
    QLineEdit* Edit2 = nullptr; // product code
    // The scope line: display only, wrapped onto a second line (the row grows) rather than
    // cut when the choice is long.
    QLabel* Edit3 = nullptr;
    QComboBox* ComboBox1 = nullptr; // client or supplier
    QComboBox* ComboBox2 = nullptr; // warehouse
    QDateEdit* DateTimePicker2 = nullptr; // start
    QDateEdit* DateTimePicker3 = nullptr; // end
    QRadioButton* RadioButton1 = nullptr; // 自定义
    QRadioButton* RadioButton2 = nullptr; // 最近一月
    QRadioButton* RadioButton3 = nullptr; // 最近10天
    QRadioButton* RadioButton4 = nullptr; // 最近1周
    QRadioButton* RadioButton5 = nullptr; // 最近3天
    QRadioButton* RadioButton6 = nullptr; // 今天
    QPushButton* Button1 = nullptr;

    // Prepares the frame once (from the host's constructor or a layout). width -1 takes
    // the default of the shape; colour invalid keeps the panels' colour.
    void Init(Handler onQuery, ChangeCallback onChange, bool dateRow, bool scopeRow, bool twoLineProduct,
              int width = -1, const QColor& colour = QColor(), bool client = false, bool supplier = false,
              bool warehouse = false);
    // Shows the node (none: nothing chosen) and rebuilds the style row. With withAll each
    // style combo starts with "不限". ids/valueIds preselect values (n < 0: no preselection,
    // every combo on item 0).
    void SetProduct(const PdtDefineInfo* node, bool withAll, const QList<int>& ids = {},
                    const QList<int>& valueIds = {}, int n = -1);
    // Refills the client, supplier and warehouse combos Init enabled ("所有的" first); the
    // warehouse box takes the width of its longest name and the rows are fitted again.
    void FillCombos();

    qint64 GetSelClientId() const;
    qint64 GetSelSupplierId() const;
    qint64 GetSelWarehouseId() const;
    QStringList GetStyleIds() const;
    QString GetStyleString() const;
    QString GetStyleStringName() const;
    QString GetStyleStringNameAll() const;
    bool IsStyleIncomplete() const;
    // Empty when a value is chosen in every style group; otherwise what the user reads: a
    // group that has no value at all (it must get values first) or "还有规格未选!".
    QString StyleChoiceProblem() const;
    // Drops the style controls.
    void Clear();
    void UpdateScopeText();

    // The chosen node (a copy), its code (empty when none) and its product filter.
    const std::optional<PdtDefineInfo>& Node() const { return m_node; }
    QString SelectedPdtCode() const { return m_node ? m_node->PdtCode : QString(); }
    PdtFilterNode FilterNode() const;
    QDate StartDate() const;
    QDate EndDate() const;

    // The quick range of a radio button (2 to 6) against `today`; the radio handlers
    // call it with the current date.
    void ApplyQuickRange(int radio, const QDate& today);

    int StyleCount() const { return int(m_styleCombos.size()); }
    QComboBox* StyleCombo(int i) const { return m_styleCombos.value(i); }
    QLabel* StyleLabel(int i) const { return m_styleLabels.value(i); }
    bool DateRowShown() const { return m_dateRow; }

signals:
    // SetProduct, or a refill that changed the warehouse box's width, changed the frame's
    // height (the layouts refit around it).
    void HeightChanged();

private:
    void StyleChanged(QObject* sender);
    // The scope line as high as its text needs; the frame follows.
    void FitScopeLine();

    Handler m_onQuery;
    ChangeCallback m_onChange;
    bool m_dateRow = true;
    bool m_scopeRow = true;
    bool m_client = false;
    bool m_supplier = false;
    bool m_warehouse = false;
    bool m_withAll = false;
    std::optional<PdtDefineInfo> m_node;
    QList<QLabel*> m_styleLabels;
    QList<QComboBox*> m_styleCombos;
    std::unique_ptr<TMyButton1> m_button;
};

// "最近一月" of TQryFrm: the day after the same day one month back (31 March gives 1 March
// in a common year: back one month is 28 February).
QDate QryLastMonthStart(const QDate& end);

// The finance query frame: a date range, a statistics mode (per entry, day, month,
// year), quick ranges and a shop.
class TQryFrm3 : public QFrame {
    Q_OBJECT
public:
    explicit TQryFrm3(QWidget* parent = nullptr);
    ~TQryFrm3() override;

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // 按每笔统计
    QRadioButton* RadioButton2 = nullptr;  // 按每天统计
    QRadioButton* RadioButton3 = nullptr;  // 按每月统计
    QRadioButton* RadioButton13 = nullptr; // 按每年统计
    QRadioButton* RadioButton4 = nullptr;  // 自定义
    QRadioButton* RadioButton5 = nullptr;  // 今天
    QRadioButton* RadioButton6 = nullptr;  // 近3天
    QRadioButton* RadioButton7 = nullptr;  // 近一周
    QRadioButton* RadioButton8 = nullptr;  // 近10天
    QRadioButton* RadioButton9 = nullptr;  // 近一个月
    QRadioButton* RadioButton10 = nullptr; // 今年所有月份
    QRadioButton* RadioButton11 = nullptr; // 去年所有月份
    QRadioButton* RadioButton12 = nullptr; // 所有年份
    QComboBox* ComboBox1 = nullptr;        // shop
    QPushButton* Button1 = nullptr;

    void Init(std::function<void()> onQuery);
    qint64 GetSelShopId() const;
    // 0 per entry, 1 per day, 2 per month, 3 per year.
    int Mode() const;
    // The quick range of a radio button (5 to 12) against `today`.
    void ApplyQuickRange(int radio, const QDate& today);

private:
    std::function<void()> m_onQuery;
    std::unique_ptr<TMyButton1> m_button;
};
