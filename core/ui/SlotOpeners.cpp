/*
 * A process-wide map from slot id to opener: Register replaces any opener already held for that
 * id, Find returns a pointer into the map or null, and Clear empties it.
 */
#include "core/ui/SlotOpeners.h"

#include <QHash>

namespace SlotOpeners {
namespace {
QHash<int, Opener>& Table()
{
    static QHash<int, Opener> t;
    return t;
}
} // namespace

void Register(int slotId, Opener opener) { Table().insert(slotId, std::move(opener)); }

const Opener* Find(int slotId)
{
    auto it = Table().constFind(slotId);
    return it == Table().constEnd() ? nullptr : &*it;
}

void Clear() { Table().clear(); }
} // namespace SlotOpeners
