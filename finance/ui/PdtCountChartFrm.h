#pragma once
#include "core/ui/kit/FrmBase.h"
#include "finance/StatisticsDao.h"

class QComboBox;
class QScrollArea;
class QTabWidget;
class StatChart;
class TPdtTreeFrm;
class TQryFrm;

// "商品库存分布统计": two pies of the stock under the chosen tree node, by count and by
// value (per product under a category, per style string under a product), for one
// warehouse or all. The tree and the query frame are made once; each showing reloads
// the warehouses and redraws.
class TPdtCountChartFrm : public FrmBase {
    Q_OBJECT
public:
    explicit TPdtCountChartFrm(QWidget* parent = nullptr);

    TPdtTreeFrm* PdtTreeFrm1 = nullptr;
    TQryFrm* QryFrm1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr; // value tab
    QScrollArea* ScrollBox2 = nullptr; // count tab
    StatChart* DBChart1 = nullptr;     // count
    StatChart* DBChart2 = nullptr;     // value
    QWidget* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // warehouse: "所有的", then each warehouse
    QPushButton* Button1 = nullptr; // "生成图表"

    void FormShow() override;
    // Draws both pies for the chosen node, style values and warehouse; false (reported)
    // when a statement failed.
    bool DrawCharts();
    void OnTreeChange();
    // The chosen warehouse's id, -1 for "所有的".
    int SelectedWarehouse() const;

private:
    bool m_treeReady = false;
};
