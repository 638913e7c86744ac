#pragma once
#include "core/ui/kit/ListFrm.h"

class QComboBox;
class QHBoxLayout;
class QPushButton;

// Base of the two finance report tables: a header with the run, export and close
// pictures, a choice panel with the year combo (and what a subclass adds) and "查询",
// and a grid over one statement. Each showing starts at this year with the current
// month's row chosen and in view; a failing statement shows "查询失败: " with the reason.
class StatTblFrm : public ListFrm {
    Q_OBJECT
public:
    StatTblFrm(const QString& objectName, const QString& title, const QString& yearLabel, QWidget* parent = nullptr);

    QWidget* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // year
    QPushButton* Button1 = nullptr; // "查询"
    QLabel* Image3 = nullptr;       // run
    QLabel* Image1 = nullptr;       // export
    QLabel* Image4 = nullptr;       // close

    void FormShow() override;
    // Runs the statement of the choices (also the first toolbar picture and each showing).
    virtual void Button1Click() { RefreshList(); }

protected:
    // The panel's row, for a subclass's own choices (added before "查询").
    QHBoxLayout* ChoiceRow() const { return m_row; }
    // Sets the subclass's own choices to today (the year combo is set by the base).
    virtual void ResetChoices() {}
    // The first year the year combo offers (0: none with data).
    virtual int FirstYear() const;
    // The row of the current month, where the cursor stands when the window opens (-1:
    // none).
    virtual int CurrentMonthRow() const { return -1; }
    // Finishes the layout; a subclass calls it at the end of its constructor.
    void FinishPanel();
    QString RefreshFailText() const override { return QStringLiteral("查询失败: "); }

private:
    QHBoxLayout* m_row = nullptr;
};
