#pragma once
#include "core/ui/kit/ListFrm.h"
#include "partners/PartnerDaoSupport.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The client and supplier lists: the picture toolbar (add, modify, delete, export, mail
// to the current row, mail to every listed row, close), the filter panel (source and
// level codes with "不限", a name part, "过滤") over the grid. The filters keep their
// values between showings.
class PartnerListFrm : public ListFrm {
    Q_OBJECT
public:
    struct Texts {
        QString objectName, title, what; // what: "客户" / "供应商"
        int levelCodes = 0;              // CodeListIndex of the level codes
    };
    PartnerListFrm(const Texts& texts, QWidget* parent);

    QWidget* Panel4 = nullptr;
    QLabel* Image3 = nullptr; // add
    QLabel* Image1 = nullptr; // modify
    QLabel* Image2 = nullptr; // delete
    QLabel* Image7 = nullptr; // export
    QLabel* Image5 = nullptr; // mail to the current row
    QLabel* Image6 = nullptr; // mail to every listed row
    QLabel* Image4 = nullptr; // close
    QWidget* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // source
    QComboBox* ComboBox2 = nullptr; // level
    QLineEdit* Edit1 = nullptr;     // name part
    QPushButton* Button1 = nullptr; // 过滤

    // Fills the code combos at the first showing (codes do not change during a run),
    // then refreshes.
    void FormShow() override;
    void Button1Click() { RefreshList(); }

    void Image3Click();
    void Image1Click();
    void Image2Click();
    void Image7Click() { ExportClick(); }
    void Image5Click();
    void Image6Click();
    void Image4Click() { accept(); }
    virtual void DBGrid1DblClick() { Image1Click(); }

    // The e-mail of the current row (one empty address without a row); of every listed
    // row, in grid order.
    QStringList CurrentEMails() const;
    QStringList ListedEMails() const;

protected:
    // The filters: -1 for "不限".
    int TypeFilter() const;
    int LevelFilter() const;

    // Shows the record dialog (id < 0: a new record); the new record's id after an add,
    // -1 when nothing was added.
    virtual int EditRecord(int id) = 0;
    virtual DeleteResult DeleteRecord(int id) = 0;

    QString KeyField() const override { return QStringLiteral("Id"); }
    QString DeleteTitle() const override;
    void OpenRecord() override { DBGrid1DblClick(); }

private:
    void OpenMail(const QStringList& addresses);
    Texts m_texts;
};
