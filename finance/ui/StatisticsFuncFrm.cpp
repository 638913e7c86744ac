/*
 * Lays out six buttons in three rows of two. Each button opens a statistics window by its
 * registered class name through ShowWindow, which passes kRight and this panel on to
 * ShowWindowModeless.
 */
#include "finance/ui/StatisticsFuncFrm.h"

#include "core/ui/FrmContainer.h"

#include <QHBoxLayout>

TStatisticsFuncFrm::TStatisticsFuncFrm(QWidget* parent)
    : FrmBase(QStringLiteral("StatisticsFuncFrm"), QStringLiteral("统计报表"), parent)
{
    PaddedOuter();
    // The window name is captured by value, so each button's click keeps its own class name after
    // the constructor returns. Every button is 130 by 30 pixels.
    const auto button = [this](QHBoxLayout* row, int n, const QString& caption, const QString& window) {
        return AddButton(row, QStringLiteral("Button%1").arg(n), caption, [this, window] { ShowWindow(window); }, 130,
                         30);
    };
    QHBoxLayout* row = AddButtonRow();
    Button1 = button(row, 1, QStringLiteral("产品销量统计图"), QStringLiteral("TPdtSellByPdtCodeFrm"));
    Button2 = button(row, 2, QStringLiteral("销售额统计图"), QStringLiteral("TPdtSellByDateFrm"));
    row = AddButtonRow();
    Button3 = button(row, 3, QStringLiteral("利润分布统计图"), QStringLiteral("TProfitByDateFrm"));
    Button4 = button(row, 4, QStringLiteral("库存构成统计图"), QStringLiteral("TPdtCountChartFrm"));
    row = AddButtonRow();
    Button5 = button(row, 5, QStringLiteral("利润表"), QStringLiteral("TProfitTblFrm"));
    Button6 = button(row, 6, QStringLiteral("资产负债表"), QStringLiteral("TAssetsLiabilitiesTblFrm"));
}

bool TStatisticsFuncFrm::ShowWindow(const QString& className)
{
    // This panel is passed on with the right every button needs.
    return ShowWindowModeless(className, kRight, this);
}
