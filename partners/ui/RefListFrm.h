#pragma once
#include "core/ui/kit/ListFrm.h"
#include "partners/PartnerDaoSupport.h"

class QLabel;

// The partner lists (warehouses, shops, clients, suppliers): a picture toolbar with add
// (Image3), modify (Image1), delete (Image2), export (Image7), with `mail` the two mail
// pictures (Image5 the current row, Image6 every listed row), and close (Image4); a
// double-click modifies. The key field is Id.
class RefListFrm : public ListFrm {
    Q_OBJECT
public:
    struct Texts {
        QString objectName;
        QString title;
        QString what;            // "仓库", "客户" ... for the tool tips and failure texts
        QString defaultRowText;  // refusal for row 1, empty when the list has no default row
        bool mail = false;
    };
    RefListFrm(const Texts& texts, QWidget* parent);

    QWidget* Panel4 = nullptr;
    QLabel* Image3 = nullptr; // add
    QLabel* Image1 = nullptr; // modify
    QLabel* Image2 = nullptr; // delete
    QLabel* Image7 = nullptr; // export
    QLabel* Image5 = nullptr; // mail to the current row (mail lists only)
    QLabel* Image6 = nullptr; // mail to every listed row (mail lists only)
    QLabel* Image4 = nullptr; // close

    // Add, then the list refreshed with the new row current.
    void Image3Click();
    // Modify the current row (nothing without one), then the list refreshed.
    void Image1Click();
    // Delete the current row: nothing without one; the question; the default row refused
    // before the database is asked; then the guarded delete, whose refusal is shown with
    // the row left in place (a refusal without text, a delete called off, shows nothing).
    void Image2Click();
    void Image7Click() { ExportClick(); }
    virtual void Image5Click() {}
    virtual void Image6Click() {}
    void Image4Click() { accept(); }
    virtual void DBGrid1DblClick() { Image1Click(); }

protected:
    // Shows the record dialog (id < 0: a new record); returns the new record's id after
    // an add, else -1.
    virtual int EditRecord(int id) = 0;
    virtual DeleteResult DeleteRecord(int id) = 0;

    QString KeyField() const override { return QStringLiteral("Id"); }
    QString DeleteTitle() const override { return QStringLiteral("确认删除"); }
    void OpenRecord() override { DBGrid1DblClick(); }

    const Texts& ListTexts() const { return m_texts; }

private:
    Texts m_texts;
};
