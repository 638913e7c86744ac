#pragma once
#include "core/ui/kit/FrmBase.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/ModalRunner.h"

#include <QWidget>

#include <functional>

// The checks of a record dialog, in their order: the first that fails gives the text
// shown and the field focused; later checks are not run (they may read the database).
class CheckList {
public:
    CheckList& Need(const std::function<bool()>& test, const QString& text, QWidget* focus = nullptr)
    {
        if (m_ok && !test()) {
            m_ok = false;
            m_text = text;
            m_focus = focus;
        }
        return *this;
    }
    bool Ok() const { return m_ok; }
    const QString& Text() const { return m_text; }
    QWidget* Focus() const { return m_focus; }

private:
    bool m_ok = true;
    QString m_text;
    QWidget* m_focus = nullptr;
};

// Base of the dialogs that edit one record. The record is held by value: ShowRecord
// takes a copy, GetRecord gives the record as last written (with the ids a new record
// got). SaveClick runs the checks in order; the first failure shows its text and
// focuses its field. Then WriteRecord runs guarded: a failure shows FailureText() and
// the reason and the dialog stays open with its fields; only after a successful write
// is the held record replaced, SuccessText() shown and the dialog closed.
template <class R>
class RecordDlg : public FrmBase {
public:
    using FrmBase::FrmBase;

    // Loads the record's fields and shows the dialog modally; returns the modal result.
    int ShowRecord(const R& record)
    {
        if (!PrepareRecord(record))
            return QDialog::Rejected;
        return RunModal(this);
    }
    // The loading alone (guarded; false when it failed).
    bool PrepareRecord(const R& record)
    {
        m_record = record;
        setResult(QDialog::Rejected);
        return Guard([this] { LoadFields(m_record); }, LoadFailText());
    }
    const R& GetRecord() const { return m_record; }

    // The save button. True when the record was written.
    bool SaveClick()
    {
        bool written = false;
        Guard(
            [&] {
                R r = ReadFields(m_record);
                CheckList checks;
                Checks(checks, r);
                if (!checks.Ok()) {
                    Msg().Information(this, checks.Text());
                    if (checks.Focus())
                        checks.Focus()->setFocus();
                    return;
                }
                m_isNew = IsNew(r);
                if (!Guard([&] { WriteRecord(r); }, FailureText(), DuplicateText()))
                    return;
                m_record = r;
                written = true;
                if (!SuccessText().isEmpty())
                    Msg().Information(this, SuccessText());
                AfterWrite();
                if (CloseAfterSave())
                    accept();
            },
            FailureText());
        return written;
    }

protected:
    // Fills the fields from the record.
    virtual void LoadFields(const R& record) = 0;
    // The record as the fields give it, starting from the held record.
    virtual R ReadFields(const R& held) const = 0;
    // Adds the checks in their order.
    virtual void Checks(CheckList& checks, const R& record) = 0;
    // The one data-access operation that writes the record (ids of a new record set in r).
    virtual void WriteRecord(R& record) = 0;
    virtual QString FailureText() const = 0;
    virtual QString SuccessText() const { return QStringLiteral("保存成功!"); }
    // The window's "…已经存在" text for a unique-key violation (empty: a generic one).
    virtual QString DuplicateText() const { return {}; }
    virtual QString LoadFailText() const { return QStringLiteral("读取信息失败: "); }
    virtual bool IsNew(const R&) const { return false; }
    virtual bool CloseAfterSave() const { return true; }
    // After a successful write and its success text (clear password fields, notices ...).
    virtual void AfterWrite() {}
    // Whether the last save wrote a new record.
    bool WasNew() const { return m_isNew; }

    R m_record{};

private:
    bool m_isNew = false;
};
