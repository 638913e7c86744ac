#pragma once
// Helpers of the window benchmarks: a window counts as ready when it has painted what the
// user waits for, so the timings end with the paint, not with the data.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
    ~PaintCounter() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    QWidget* m_widget;
    int m_count = 0;
};

// Runs the event loop until `w` has painted once more than it had (layouts, column
// changes and the paint itself, as the user's screen gets them); false when no paint came.
inline bool WaitForPaint(QWidget* w, int timeoutMs = 10000)
{
    PaintCounter paints(w);
    w->update();
    QElapsedTimer t;
    t.start();
    while (paints.Count() == 0 && t.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return paints.Count() > 0;
}

// A key pressed and let go on a widget, as the keyboard sends it.
inline void PressKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(w, &up);
}

// A memory figure of this process from /proc/self/status ("VmHWM", "VmRSS"), in MB; -1
// when unknown.
inline double StatusMb(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    const size_t keyLength = std::strlen(key);
    double mb = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':')
            mb = std::atol(line + keyLength + 1) / 1024.0;
    }
    std::fclose(f);
    return mb;
}

// Peak resident memory of the process so far (VmHWM), in MB; -1 when unknown.
inline double PeakRssMb() { return StatusMb("VmHWM"); }

// Starts the peak (VmHWM) again at the current resident memory, so that PeakRssMb() then
// gives the peak of what follows alone; false when the system does not allow it.
inline bool ResetPeakRss()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool written = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && written;
}

// Current resident memory (VmRSS), in MB.
inline double RssMb() { return StatusMb("VmRSS"); }

// "met" / "NOT met" for a goal line.
inline const char* Met(bool ok) { return ok ? "met" : "NOT met"; }
