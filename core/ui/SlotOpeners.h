#pragma once
#include <QWidget>
#include <functional>

// Some functions do more than show their window: a new order, an account history for
// clients or suppliers, a mail window filled with every address. The subsystem that owns
// such a window registers how its slot opens; every other slot shows its window modally.
namespace SlotOpeners {
using Opener = std::function<void(QWidget* window)>;
void Register(int slotId, Opener opener);
const Opener* Find(int slotId);
void Clear();
}
