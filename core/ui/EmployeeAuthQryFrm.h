#pragma once
#include "core/ui/kit/ImageToolbar.h"

#include <QDialog>
#include <QString>

class QLabel;
class QSqlQueryModel;
class QTableView;
class QWidget;
class TEmployeeAuthEditFrm;

// The customer-service staff with their logins: edit a member's login or remove it.
class TEmployeeAuthQryFrm : public QDialog {
    Q_OBJECT
public:
    explicit TEmployeeAuthQryFrm(QWidget* parent = nullptr);

    QTableView* DBGrid1 = nullptr;
    QWidget* Panel4 = nullptr;
    QLabel* Image1 = nullptr; // edit
    QLabel* Image2 = nullptr; // delete
    QLabel* Image4 = nullptr; // close

    // Sets the list statement and loads the grid.
    void FormShow();
    // Re-runs the grid's query; a failing query leaves the grid as it was.
    void RefreshList();
    // Double click on the grid and the edit picture.
    void DBGrid1DblClick();
    void Image1Click() { DBGrid1DblClick(); }
    // The delete picture: removes the current member's login after asking.
    void Image2Click();
    void Image4Click();

    QSqlQueryModel* Model() const { return m_model; }
    int CurrentRow() const;
    // Makes `row` the grid's current row.
    void SetCurrentRow(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TEmployeeAuthEditFrm* EditFrm();
    void ToolbarClick(QObject* sender);

    QString m_sql;
    QSqlQueryModel* m_model = nullptr;
    ImageToolbar m_toolbar;
    TEmployeeAuthEditFrm* m_ownEditFrm = nullptr;
};
