#include "core/ui/kit/MessageService.h"

#include <QMessageBox>

namespace {
MessageService g_default;
MessageService* g_current = nullptr;
int g_guardedDepth = 0; // boxes shown by ShowMessageGuarded that are still up (nested ones count)

QString TitleOr(const QString& title, const QString& fallback) { return title.isEmpty() ? fallback : title; }
} // namespace

void MessageService::Information(QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox::information(parent, TitleOr(title, QStringLiteral("提示")), text);
}

void MessageService::Warning(QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox::warning(parent, TitleOr(title, QStringLiteral("警告")), text);
}

void MessageService::Error(QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox::critical(parent, TitleOr(title, QStringLiteral("错误")), text);
}

MessageService::Answer MessageService::YesNo(QWidget* parent, const QString& text, const QString& title)
{
    const auto r = QMessageBox::question(parent, TitleOr(title, QStringLiteral("确认")), text,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return r == QMessageBox::Yes ? Yes : No;
}

MessageService::Answer MessageService::YesNoCancel(QWidget* parent, const QString& text, const QString& title)
{
    const auto r = QMessageBox::question(parent, TitleOr(title, QStringLiteral("确认")), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                         QMessageBox::Cancel);
    if (r == QMessageBox::Yes)
        return Yes;
    if (r == QMessageBox::No)
        return No;
    return Cancel;
}

void MessageService::ShowMessageGuarded(QWidget* parent, const QString& text, const QString& title)
{
    struct Up {
        Up() { ++g_guardedDepth; }
        ~Up() { --g_guardedDepth; }
    } up;
    Information(parent, text, title);
}

int ModalMessageFlag() { return g_guardedDepth > 0 ? 1 : 0; }

MessageService& Msg() { return g_current ? *g_current : g_default; }
void SetMessageService(MessageService* service) { g_current = service; }
