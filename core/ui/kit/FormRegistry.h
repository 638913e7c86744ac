#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// The program's windows are created once, at login, in one fixed order, and live to the
// end of the run. Each subsystem registers a factory for each of its windows under the
// window's class name; CreateAllForms creates every registered window in that order
// (the main window last), so a window's constructor may use the windows made before it.
namespace FormRegistry {

using Factory = std::function<QWidget*()>;

// Registers (or replaces) the factory of a window class, e.g. "TMainFrm".
void Register(const QString& className, Factory factory);
bool IsRegistered(const QString& className);

// The fixed creation order of every window of the program.
const QStringList& CreationOrder();

// Creates every registered window that does not exist yet, in the creation order.
void CreateAllForms();
// The single instance of a window class, or null when it is not built (yet).
QWidget* Find(const QString& className);
template <class T> T* Get(const QString& className) { return qobject_cast<T*>(Find(className)); }

// Deletes every created window (shutdown and tests); the factories stay registered.
void DestroyAllForms();
// Forgets the factories as well (tests).
void Clear();

} // namespace FormRegistry
