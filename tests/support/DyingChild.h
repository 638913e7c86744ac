#pragma once
#include <QString>

#include <functional>

// A process that dies in the middle of a write: `work` runs in a forked child on a
// connection of its own to `dataFile`, on which the SQL function die_now() ends the
// process at once with exit code 7 (a temporary trigger that calls it marks where the
// process dies). The parent's connection is closed first; reconnect afterwards.
// Returns the child's exit code: 7 when it died, 0 when `work` finished, 2 or 3 when the
// connection or the function could not be set up, 4 when `work` threw; -1 when it did
// not exit normally.
inline constexpr int kDiedExitCode = 7;
int RunInDyingChild(const QString& dataFile, const std::function<void()>& work);
