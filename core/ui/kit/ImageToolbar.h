#pragma once
#include <QList>
#include <QPoint>
#include <QPointer>

#include <functional>

class QLabel;
class QObject;
class QWidget;

// Turns a row of pictures on a window's header panel into a toolbar: a picture lifts by
// one pixel (up and left) under the mouse and stays lifted until the mouse moves over
// the panel itself or the picture is pressed, which puts it back in its place; releasing
// a mouse button on a picture calls the window's callback with that picture as sender,
// so the window tells the pictures apart by identity. From the keyboard each picture is a
// Tab stop: it draws a focus frame while it has the keyboard, and Space or Enter calls the
// callback as a release does.
struct ImageToolbar {
    static constexpr int Capacity = 20;
    using Callback = std::function<void(QObject* sender)>;

    // Records the pictures (at most Capacity; each sized to its picture) and their
    // current places as home, and binds their mouse events and the panel's.
    void Init(const QList<QLabel*>& pictures, QWidget* headerPanel, Callback onClick);

    QList<QLabel*> Pictures;
    QList<QPoint> Home;
    QPointer<QWidget> Panel;

private:
    QPointer<QObject> m_events;
};

// A toolbar picture on `panel` with one of the program's toolbar images ("add",
// "modify", "delete", "export", "close", ...) and a tool tip.
QLabel* MakeToolbarPicture(QWidget* panel, const QString& image, const QString& toolTip = QString());
