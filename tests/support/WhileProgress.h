#pragma once
// Acts on the progress window of long work (ProgressDlg) from inside the work: `act` runs
// from the event loop each time the work lets events through while its window is shown,
// as the user's "取消" would reach it.
#include "core/ui/kit/ProgressDlg.h"

#include <QObject>
#include <QTimer>

#include <functional>

class WhileProgress {
public:
    explicit WhileProgress(std::function<void(ProgressDlg*)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            ProgressDlg* p = ProgressDlg::Current();
            if (p && p->isVisible()) {
                ++ticks;
                m_act(p);
            }
        });
        m_timer.start();
    }
    int ticks = 0;

private:
    QTimer m_timer;
    std::function<void(ProgressDlg*)> m_act;
};
