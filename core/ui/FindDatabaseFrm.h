#pragma once
#include "core/ui/kit/FrmBase.h"
#include <QSqlDatabase>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QScrollArea;

// Shown by the start-up when the data file cannot be opened: says why and asks for the
// file; on success the start-up goes on to the login with the opened connection.
class TFindDatabaseFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TFindDatabaseFrm(QWidget* parent = nullptr);

    // Shows the window modally with why the data file could not be opened; afterwards
    // Connected tells whether Connection is open. A file that failed only by its lock is
    // the right file: the window then says only that, not that another path is wanted.
    int ShowFindDatabase(const QString& reason = QString(), bool locked = false);
    // Opens a data file (DBMgr::OpenDataFile) while showing, once the file's lock has been
    // waited for a moment, what the program waits for with a button to stop waiting; a
    // stopped wait fails like a lock held past the wait.
    static QSqlDatabase OpenShowingWait(QWidget* owner, const QString& path, QString* why, bool* locked = nullptr,
                                        bool* byNames = nullptr);
    bool Connected = false;
    QSqlDatabase Connection;
    QString SelectedFile;

    QLabel* Label1 = nullptr;
    QScrollArea* ReasonScroll = nullptr; // holds ReasonLabel
    QLabel* ReasonLabel = nullptr;
    QLineEdit* Edit1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;

    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the window for the reason shown: the whole of it readable, the window within
    // the screen (the reason scrolls where even that is too small).
    void FitReason();
};
