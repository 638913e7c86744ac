#pragma once
// Where a window benchmark shows its windows, and when what it shows counts as painted.
//
// Offscreen (no display): a window is painted when Qt has painted it into its backing
// store, which the offscreen platform keeps in memory.
//
// On an X server (DISPLAY set, e.g. under `xvfb-run -a`), through Qt's xcb platform as
// the program runs: the user sees a change only once Qt has painted it into the window's
// backing store, sent the changed part to the server and the server has taken it. What
// the server says back (an area uncovered when a dialog closed, the keyboard focus given
// back, an image it has taken) can ask for more painting. PaintPending therefore repeats:
// Qt's pending work done (events, layouts, paints, flushes), then one round trip to the
// server (a property changed on a small window of the benchmark's own, whose change
// notice comes back behind every event the server sent before it and after every request
// sent before it, the images included), then what those events asked for, until a round
// trip brings nothing from the server and nothing was painted after it. The last round
// trip is part of the time measured (a small, steady cost).
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#ifdef VENDREL_BENCH_XCB
#include <xcb/xcb.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Before the application is made: the X server named by DISPLAY when there is one (and
// no other platform was asked for), else the offscreen platform.
inline void ChooseBenchScreen()
{
#ifdef VENDREL_BENCH_XCB
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        return;
    }
#endif
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline bool OnXServer() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// One line naming where the windows are shown, for the benchmark's header.
inline void PrintBenchScreen()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    std::printf("windows shown %s%s, screen %dx%d\n", OnXServer() ? "on the X server " : "offscreen",
                OnXServer() ? qgetenv("DISPLAY").constData() : "", s ? s->size().width() : 0,
                s ? s->size().height() : 0);
}

#ifdef VENDREL_BENCH_XCB
// The round trips to the X server, on Qt's own connection; made at the first use.
class XServerRoundTrip : public QObject, public QAbstractNativeEventFilter {
public:
    static XServerRoundTrip& Get()
    {
        static XServerRoundTrip* one = new XServerRoundTrip; // lives as long as the application
        return *one;
    }

    // Events from the server (the round trips' own left out) and paints seen so far.
    long long Activity() const { return m_activity; }

    // Every request sent so far taken by the server, every event it sent before handled.
    void Run()
    {
        const uint32_t n = ++m_sent;
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, m_atom, XCB_ATOM_CARDINAL, 32, 1, &n);
        xcb_flush(m_c);
        QElapsedTimer t;
        t.start();
        while (m_seen < m_sent) {
            if (t.elapsed() > 10000) {
                std::fprintf(stderr, "the X server did not answer\n");
                std::exit(1);
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & ~0x80) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t*>(e)->window == m_window) {
            ++m_seen;
            return true;
        }
        ++m_activity;
        return false;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest)
            ++m_activity;
        return false;
    }

private:
    XServerRoundTrip()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection()) {
            std::fprintf(stderr, "no X server connection\n");
            std::exit(1);
        }
        m_c = x11->connection();
        static const char name[] = "VENDREL_BENCH_ROUND_TRIP";
        xcb_intern_atom_reply_t* a =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (!a) {
            std::fprintf(stderr, "the X server gave no atom\n");
            std::exit(1);
        }
        m_atom = a->atom;
        std::free(a);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_flush(m_c);
        QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
        qApp->installEventFilter(this);
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_atom = 0;
    uint32_t m_sent = 0, m_seen = 0;
    long long m_activity = 0;
};
#endif

// What the user sees after a change: the pending paints done (the widgets that changed,
// as Qt repaints them), without waiting for a timer; on an X server, also on the screen
// (above).
inline void PaintPending()
{
    QCoreApplication::processEvents();
#ifdef VENDREL_BENCH_XCB
    if (!OnXServer())
        return;
    XServerRoundTrip& trip = XServerRoundTrip::Get();
    for (int i = 0; i < 100; ++i) {
        const long long before = trip.Activity();
        trip.Run();
        QCoreApplication::processEvents();
        if (trip.Activity() == before)
            return;
    }
#endif
}
