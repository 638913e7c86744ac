#pragma once
#include <functional>

class QDialog;

// Every modal dialog of the program is run through here, so tests can script what a
// dialog does instead of entering its event loop.
int RunModal(QDialog* dialog);
// Replaces the runner; an empty function restores dialog->exec().
void SetModalRunner(std::function<int(QDialog*)> runner);
