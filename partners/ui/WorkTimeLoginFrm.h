#pragma once
#include "core/ui/kit/FrmBase.h"

#include <QDateTime>

#include <functional>

class QLineEdit;
class QPushButton;

// The clock of the logged-in user: fetch the time (local or file-server clock, by the
// workstation setting), clock in, clock out. Each message names the date and time that
// were recorded.
class TWorkTimeLoginFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TWorkTimeLoginFrm(QWidget* parent = nullptr);

    using Clock = std::function<QDateTime()>;
    // The time source (GetServerTime by default); a moment before 1900 means "not available".
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    QLineEdit* Edit3 = nullptr;     // 员工名称
    QLineEdit* Edit1 = nullptr;     // 服务器日期
    QLineEdit* Edit2 = nullptr;     // 服务器时间
    QPushButton* Button1 = nullptr; // 上班登入
    QPushButton* Button2 = nullptr; // 下班登出
    QPushButton* Button3 = nullptr; // 获取时间

    void FormShow() override;
    // Reads the clock into the two edits; an invalid moment (reported) when unavailable.
    QDateTime FetchServerTime();
    // Clock in / out; true when recorded.
    bool Button1Click();
    bool Button2Click();
    void Button3Click() { FetchServerTime(); }

private:
    bool Record(bool checkIn);
    Clock m_clock;
};
