#pragma once
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"
#include "core/ui/kit/MyButton1.h"
#include "core/ui/kit/RecordDlg.h"

#include <QLabel>
#include <QPushButton>

#include <optional>

// The add/modify dialogs of the partner lists: a title bar, one labelled row per field
// (the subclass builds them, then calls AddSaveButton), and one save button. The record
// to modify is read afresh by its id (a row another workstation removed is reported);
// id < 0 adds. A save closes the dialog without a message.
template <class R>
class PartnerDlg : public RecordDlg<R> {
public:
    PartnerDlg(const QString& objectName, const QString& addTitle, const QString& modifyTitle, QWidget* parent)
        : RecordDlg<R>(objectName, addTitle, parent), m_addTitle(addTitle), m_modifyTitle(modifyTitle)
    {
        Panel1 = this->AddHeaderTitle(addTitle);
    }

    QLabel* Panel1 = nullptr;
    QPushButton* Button1 = nullptr; // 确认增加 / 确认修改

    // Loads the record `id` (id < 0: a new one); false when it could not be read.
    bool PrepareById(int id)
    {
        R r;
        if (id >= 0) {
            std::optional<R> found;
            if (!this->Guard([&] { found = ReadById(id); }, this->LoadFailText()))
                return false;
            if (!found) {
                Msg().Information(this, GoneText());
                return false;
            }
            r = *found;
        }
        return this->PrepareRecord(r);
    }
    // The same, then shows the dialog modally; returns the modal result.
    int ShowById(int id)
    {
        if (!PrepareById(id))
            return QDialog::Rejected;
        return RunModal(this);
    }
    void Button1Click() { this->SaveClick(); }

protected:
    virtual std::optional<R> ReadById(int id) = 0;
    virtual QString GoneText() const = 0;

    void AddSaveButton()
    {
        Button1 = this->AddButton(this->AddButtonRow(), QStringLiteral("Button1"), QStringLiteral("确认增加"),
                                  [this] { Button1Click(); });
    }
    // Title, title bar and button text of the mode.
    void ShowMode(bool isNew)
    {
        const QString& title = isNew ? m_addTitle : m_modifyTitle;
        this->setWindowTitle(title);
        Panel1->setText(title);
        const QString caption = isNew ? QStringLiteral("确认增加") : QStringLiteral("确认修改");
        Button1->setText(caption);
    }
    QString SuccessText() const override { return {}; }
    bool IsNew(const R& r) const override { return r.Id < 0; }

private:
    QString m_addTitle;
    QString m_modifyTitle;
};
