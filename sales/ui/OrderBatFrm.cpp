#include "sales/ui/OrderBatFrm.h"

TOrderBatFrm::TOrderBatFrm(QWidget* parent)
    : FrmBase(QStringLiteral("OrderBatFrm"), QStringLiteral("订单批量操作"), parent)
{
}

bool TOrderBatFrm::ShowOrderBatch(const QVector<qint64>& orderIds, int kind)
{
    PrepareOrderBatch(orderIds, kind);
    return Done;
}

void TOrderBatFrm::PrepareOrderBatch(const QVector<qint64>& orderIds, int kind)
{
    m_orderIds = orderIds;
    m_kind = kind;
    Done = false;
}

void TOrderBatFrm::FormShow() {}
void TOrderBatFrm::Button1Click() {}
void TOrderBatFrm::BatchSetState() {}
void TOrderBatFrm::BatchRemark(int) {}
void TOrderBatFrm::SetStatus(const QString&) {}
