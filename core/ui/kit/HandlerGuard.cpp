#include "core/ui/kit/HandlerGuard.h"

#include "core/AppError.h"
#include "core/DbError.h"
#include "core/ui/kit/MessageService.h"
#include "core/ui/kit/WholeAppMinimise.h"

#include <QDebug>
#include <QWidget>

#include <exception>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

QString InternalErrorText() { return QStringLiteral("程序内部错误,操作没有完成!"); }
QString DuplicateRecordText() { return QStringLiteral("该记录已经存在!"); }

namespace {
// Nested reports (a message box opened while another is reported) stay single.
bool g_reporting = false;

void Report(QWidget* owner, const QString& text)
{
    if (g_reporting) {
        qWarning().noquote() << "vendrel: error while reporting an error:" << text;
        return;
    }
    g_reporting = true;
    try {
        Msg().Error(owner, text);
    } catch (...) {
        qWarning().noquote() << "vendrel: the message service failed:" << text;
    }
    g_reporting = false;
}

// Reports the exception being handled (called from a catch block).
void ReportCurrent(QWidget* owner, const QString& failText, const QString& duplicateText)
{
    try {
        throw;
    } catch (const UniqueKeyError& e) {
        qWarning().noquote() << "vendrel: unique key:" << e.UserText() << e.Detail();
        Report(owner, duplicateText.isEmpty() ? failText + DuplicateRecordText() : duplicateText);
    } catch (const AppError& e) {
        qWarning().noquote() << "vendrel:" << e.UserText() << e.Detail();
        Report(owner, failText + e.UserText());
    } catch (const std::exception& e) {
        qWarning().noquote() << "vendrel: internal error:" << e.what();
        Report(owner, failText + InternalErrorText());
    } catch (...) {
        qWarning().noquote() << "vendrel: internal error of unknown kind";
        Report(owner, failText + InternalErrorText());
    }
}
} // namespace

bool RunGuarded(QWidget* owner, const std::function<void()>& fn, const QString& failText,
                const QString& duplicateText)
{
    try {
        fn();
        return true;
    } catch (...) {
        ReportCurrent(owner, failText, duplicateText);
        return false;
    }
}

namespace {

// The C library's heap keeps up to 16 MB free at its top instead of handing every freed
// top back to the system at once. SQLite frees and takes again the pages of its caches
// and of each statement's temporary tables within every save; with the default of the C
// library (128 KB) each such round shrank and grew the heap, and every shrink stopped all
// the processor cores the program ran on (about 0.5-1 ms of a state change on a busy machine).
// Blocks of 4 MB and more still come from the system and go back to it when freed, and
// the large readings hand their memory back themselves (malloc_trim).
void KeepHeapTop()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
#endif
}

} // namespace

VendrelApplication::VendrelApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    KeepHeapTop();
    new WholeAppMinimise(this);
    // Date boxes, calendars, file dialogs and grids speak Chinese whatever the machine is set
    // to; numbers keep "." and get no group separator, as the program writes them itself.
    QLocale::setDefault(ProgramLocale());
}

QLocale ProgramLocale()
{
    QLocale zh(QLocale::Chinese, QLocale::China);
    zh.setNumberOptions(QLocale::OmitGroupSeparator);
    return zh;
}

bool VendrelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        QWidget* owner = receiver && receiver->isWidgetType() ? static_cast<QWidget*>(receiver)->window() : nullptr;
        ReportCurrent(owner, QString(), QString());
        return true;
    }
}
