#include "finance/ui/DealShouldAmountFrm.h"

TDealShouldAmountFrm::TDealShouldAmountFrm(QWidget* parent)
    : FrmBase(QStringLiteral("DealShouldAmountFrm"), QStringLiteral("收应收款"), parent)
{
}

bool TDealShouldAmountFrm::ShowDeal(qint64 orderId, int kind)
{
    PrepareDeal(orderId, kind);
    return Done;
}

void TDealShouldAmountFrm::PrepareDeal(qint64 orderId, int kind)
{
    m_orderId = orderId;
    m_kind = kind;
    Done = false;
}

void TDealShouldAmountFrm::FormShow() {}
bool TDealShouldAmountFrm::Button1Click() { return false; }
