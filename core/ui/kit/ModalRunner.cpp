/*
 * Runs each modal dialog through a replaceable runner when one is set, else through the dialog's
 * own exec().
 */
#include "core/ui/kit/ModalRunner.h"

#include <QDialog>

namespace {
std::function<int(QDialog*)> g_runner;
}

int RunModal(QDialog* dialog)
{
    if (g_runner)
        return g_runner(dialog);
    return dialog->exec();
}

void SetModalRunner(std::function<int(QDialog*)> runner) { g_runner = std::move(runner); }
