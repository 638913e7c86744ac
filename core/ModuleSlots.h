#pragma once
#include <QString>
#include <QStringList>

// The functions of the main window: eleven main modules with up to eleven slots each.
// A slot is addressed by id = module * 11 + slot index.
namespace ModuleSlots {

constexpr int kModuleCount = 11;
constexpr int kSlotsPerModule = 11;

struct Slot {
    QString name;        // the container's caption and the status bar text
    int right = 0;       // 0: open to everybody, else the right flag the user needs
    QString window;      // class name of the window that opens ("" = none)
    int offset = 0;      // icon offset below the top of the module picture
    int historyMode = -1; // 0 clients / 1 suppliers for the account-history slots
};

QString ModuleName(int module);
int SlotCount(int module);        // how many slots of the module are counted and shown
const Slot& SlotAt(int slotId);   // an empty slot for ids without a function
inline int SlotId(int module, int slot) { return module * kSlotsPerModule + slot; }

struct MenuItem {
    QString objectName; // "N11"
    QString caption;
    int slotIndex;      // index under its top item
    bool hidden = false;
};
struct MenuTop {
    QString objectName; // "s1", "N1", ...
    QString caption;
    QList<MenuItem> items;
};
const QList<MenuTop>& MainMenu();

} // namespace ModuleSlots
