#pragma once
#include "partners/ui/RefListFrm.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

// The client and supplier lists: the toolbar with the two mail pictures, and the filter
// panel (source and level codes with "不限", a name part, "过滤") over the grid. The
// filters keep their values between showings.
class PartnerListFrm : public RefListFrm {
    Q_OBJECT
public:
    PartnerListFrm(const QString& objectName, const QString& title, const QString& what, int levelCodes,
                   QWidget* parent);

    QWidget* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // source
    QComboBox* ComboBox2 = nullptr; // level
    QLineEdit* Edit1 = nullptr;     // name part
    QPushButton* Button1 = nullptr; // 过滤

    // Fills the code combos at the first showing (codes do not change during a run),
    // then refreshes.
    void FormShow() override;
    void Button1Click() { RefreshList(); }
    // The mail window with the current row's address / every listed row's address.
    void Image5Click() override;
    void Image6Click() override;

    // The e-mail of the current row (one empty address without a row); of every listed
    // row, in grid order, empty ones included.
    QStringList CurrentEMails() const;
    QStringList ListedEMails() const;

protected:
    // The filters: -1 for "不限".
    int TypeFilter() const;
    int LevelFilter() const;

private:
    void OpenMail(const QStringList& addresses);
    int m_levelCodes = 0;
};
