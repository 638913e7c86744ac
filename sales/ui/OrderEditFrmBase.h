#pragma once
#include "core/ui/kit/FrmBase.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>

class QAbstractItemModel;
class QAbstractItemView;
class QComboBox;
class QDateTimeEdit;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
struct PdtDefineInfo;

// What sets the sales and the purchase order editor apart in the parts they share.
struct OrderEditKind {
    int counterKind = 0;     // SysDao counter of the order numbers
    int sellFlag = 0;        // CreateOrderNo: 1 sales ("XS"), 0 purchases ("CG")
    int inputKind = 0;       // settings key of the quick-add input kind
    int idColumn = 0;        // column of the order's Id in a row of the order list
    QString warehouseLabel;  // "出库仓库" / "入库仓库"
    QString report;          // report project and report name
};

// The part both order editors share: order number drawn from the counter and given back,
// header boxes (source, warehouse, handler, operator), money fields, the lines held in
// memory with the line editor and the quick add (by code or barcode, with the style
// picker), the window keys, the close path (question, save by mode, number given back)
// and printing. Each editor supplies its lines, its stored order and its saves.
class TOrderEditFrmBase : public FrmBase {
    Q_OBJECT
public:
    // Opens the editor in `mode` and returns when it closes; then Saved tells whether the
    // order was written. Mode 0 (new order) needs no grid; the other modes open the order
    // of `grid`'s current row, a row of the order list, reading the stored order by its Id.
    // An order that cannot be opened or started (its number not drawn: another
    // workstation holds the data file, ...) is told and opens no window; Saved is false.
    void ShowOrder(int mode, const QAbstractItemView* grid = nullptr);
    // The preparation of ShowOrder without the modal showing (FormShow runs on show). A new
    // order is started here: the shop's default warehouse read and its number drawn, which
    // the showing takes up. Throws (nothing drawn) when it cannot be.
    void PrepareOrder(int mode, const QAbstractItemView* grid = nullptr);
    void FormShow() override;

    int Mode = 0;
    QString CurOrderId;
    int OrderKey = 0;
    int CurState = 0;
    double QuickCount = 1;
    bool Changed = false;
    bool ItemsChanged = false;
    bool Saved = false;
    int CloseAnswer = 7; // 6 yes, 7 no, 2 cancel

    void Button1Click(); // line editor: add
    void Button2Click(); // line editor: change the current line
    void Button3Click(); // delete the current line
    void Button4Click(); // save
    void Button5Click(); // "放弃保存返回"
    void Button6Click(); // "打印单据"
    void QuickAddItem();

    QLineEdit* Edit1 = nullptr; // order number
    QDateTimeEdit* DateTimePicker1 = nullptr;
    QComboBox* ComboBox2 = nullptr; // source
    QComboBox* ComboBox3 = nullptr; // warehouse
    QComboBox* ComboBox4 = nullptr; // handler
    QComboBox* ComboBox5 = nullptr; // operator
    QComboBox* ComboBox7 = nullptr; // quick add by code or barcode
    QLineEdit* Edit2 = nullptr; // goods total
    QLineEdit* Edit3 = nullptr; // discount
    QLineEdit* Edit4 = nullptr; // other payment
    QLineEdit* Edit5 = nullptr; // total
    QLineEdit* Edit6 = nullptr; // advance / paid
    QLineEdit* Edit7 = nullptr; // still owed
    QLabel* Label10 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;

public slots:
    void done(int r) override;

protected:
    TOrderEditFrmBase(const QString& name, const QString& title, OrderEditKind kind, QWidget* parent);

    // Control makers.
    static QLineEdit* Field(QWidget* parent, const QString& name, bool readOnly = false);
    static QComboBox* Box(QWidget* parent, const QString& name);
    static QLabel* Caption(QWidget* parent, const QString& text, const QString& name = QString());
    // A section header over a group of fields ("基本信息", "价格信息", "商品列表"): bold
    // dark red on a sky-blue bar.
    static QLabel* SectionHeader(QWidget* parent, const QString& text, const QString& name);
    static void SetReadOnly(QLineEdit* e, bool readOnly);
    // Shows or hides a button through the picture drawn over it (the push button itself
    // stays hidden under the picture).
    void ShowButton(QPushButton* button, bool shown);
    void Say(const QString& text);
    // Says a refusal and hands the keyboard to the field it names (FieldOfRefusal), so
    // that what the user types next goes where the message asks for it.
    void Refuse(const QString& text);
    // The control a refusal of this window names (the box a "请选择…" asks for), null when
    // none.
    virtual QWidget* FieldOfRefusal(const QString& refusal) const;

    // Caption and control pairs, four to a row of `g` from `firstRow`.
    static void PlaceCells(QGridLayout* g, QWidget* panel, const QList<std::pair<QString, QWidget*>>& cells,
                           int firstRow = 0);
    // The money fields in a row; `paid` and `owed` are the captions of Edit6 and Edit7.
    QWidget* BuildMoney(const QString& paid, const QString& owed);
    // The quick-add bar's controls by their names (price empty: no price field).
    struct QuickBarNames {
        QString label, code, count, price, button;
    };
    // "商品列表" with the line buttons, the quick-add bar, the grid and the key help.
    QWidget* BuildLines(const QuickBarNames& names);
    // Bottom buttons and the handlers every editor has; call last in the constructor.
    void FinishBuilding();

    // ---- What each editor supplies ------------------------------------------------
    virtual QAbstractItemModel* LineModel() const = 0;
    virtual int LineCount() const = 0;
    virtual double LinesTotal() const = 0;
    virtual void SetNoLines() = 0;
    virtual void RemoveLine(int row) = 0;
    // The line editor on the lines (row -1 adds); true when it changed them.
    virtual bool EditLines(int row, int warehouseId) = 0;
    // False (after its message) when the quick add cannot go on before the look-up;
    // `keyboardTo` is then the field the message names (the code box unless changed).
    virtual bool QuickAddReady(QWidget*& keyboardTo)
    {
        Q_UNUSED(keyboardTo);
        return true;
    }
    virtual void AddQuickLine(const PdtDefineInfo& p, const QString& style, const QString& styleName) = 0;
    virtual bool ModeOffered(int mode) const = 0;
    // Reads the stored order with this Id for the modes other than 0; false when gone.
    virtual bool LoadStoredOrder(int id) = 0;
    virtual void ForgetStoredOrder() = 0;
    // The boxes of this kind of order, filled before each showing.
    virtual void FillKindBoxes() = 0;
    // Fields the user types in modes 0 and 1 (besides the boxes and the remark).
    virtual QList<QLineEdit*> EditableFields() const = 0;
    virtual QComboBox* StateBox() const = 0;
    virtual bool EditableMode() const { return Mode == 0 || Mode == 1; }
    virtual bool StateMode() const = 0;  // set state or return: the state alone changes
    virtual bool ReturnMode() const = 0; // a return: the save needs no other change
    virtual QString SaveCaption() const = 0;
    virtual void ShowNewOrder() = 0;
    virtual void ShowOpenOrder() = 0;
    virtual void AfterShow() {}
    // Shows or hides what only the modes that change lines can use (line tools, key help
    // and the like); the grid takes their room.
    virtual void ShowEditingParts(bool shown) = 0;
    virtual void UpdateTotal() = 0;
    virtual void PaidEdited() {}
    // The message that stops a save with "yes" (a box left empty), empty when none.
    virtual QString SaveRefusal() const = 0;
    virtual QString SaveButtonRefusal() const { return {}; } // checked before anything else
    virtual bool SaveNewOrder() = 0;  // false: the window stays open
    virtual bool SaveOpenOrder() = 0; // false only when the write failed
    virtual bool SaveState() = 0;     // false only when the write failed
    virtual void AfterSaveYes() {}
    // The message that stops printing, empty when none; the report's texts.
    virtual QString PrintRefusal() const { return {}; }
    virtual QList<std::pair<QString, QString>> ReportTexts() const = 0;
    // The texts every order printout has: shop, number, date, warehouse, money, remark,
    // handler and operator.
    QList<std::pair<QString, QString>> CommonReportTexts() const;

    // ---- Shared steps -------------------------------------------------------------
    // New order: date now, boxes by the defaults (shop's warehouse, logged-in user,
    // source 1), the number PrepareOrder drew (drawn now when it drew none), no lines.
    void StartNewOrder();
    void GiveBackNumber();
    void MarkChanged();
    void ItemsEdited();
    int CurrentLineRow() const;
    // The box's chosen id; else (an existing order) the stored one; -1 for a new order.
    int ChosenId(const QComboBox* box, int stored, bool open) const;
    // The first of warehouse, source, handler and operator with no id, empty when none.
    QString MissingBox(int warehouseId, int sourceId, int chargeId, int operatorId) const;

    const OrderEditKind m_kind;
    bool m_loading = false;
    QLabel* m_quickLabel = nullptr;
    QLineEdit* m_quickCode = nullptr;
    QLineEdit* m_quickCount = nullptr;
    QLineEdit* m_quickPrice = nullptr;
    QWidget* m_lineTools = nullptr; // line buttons and quick-add bar
    QWidget* m_keyHelp = nullptr;

private:
    // Keys of the window (idle in the view, state and return modes): Enter in a quick-add
    // box adds the code; Delete deletes the current line unless the keyboard is in a text
    // field; numpad + and - step the quick-add quantity unless the keyboard is in a text
    // field other than the quick-add boxes (those never take the two signs).
    void HookKey(QWidget* target, const QKeyEvent& key);
    bool IsQuickBox(const QWidget* w) const;
    bool ClosePath();
    // One size for every showing, whatever the mode: the window as laid out with every
    // part it can show, never smaller than it was before (so its buttons never move
    // under the user's pointer from one order to the next).
    void FixSize();
    // Reads the shop's default warehouse and draws a new order's number, held in
    // m_started until the showing takes it up; throws (nothing drawn) when it cannot.
    void BeginNewOrder();
    // Gives back a number BeginNewOrder drew that no showing took up.
    void GiveBackUnshownNumber();
    QSize m_fixedSize;
    struct StartedOrder {
        int counter = 0;
        QString orderId;
        int warehouseId = -1; // the shop's default warehouse, -1 when none
    };
    std::optional<StartedOrder> m_started;
};
