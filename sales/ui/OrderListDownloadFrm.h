#pragma once
#include "core/ui/kit/FrmBase.h"
#include "sales/PdtOrderDao.h"

#include <QList>
#include <QStringList>

#include <memory>

class IPageView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

// The marketplace orders downloaded into PdtOrder: a filtered list with a check box per
// row (the rows of one order follow its header row; orders not imported yet first), the
// import of all or the ticked orders into sales orders, the detail and print window of an
// order, the batch change of item names or salespeople, and a tab with a page view for the
// marketplace's pages, the reading of the order files downloaded from them and the
// download settings.
class TOrderListDownloadFrm : public FrmBase {
    Q_OBJECT
public:
    // Grid columns (the hidden ones carry the row's keys).
    enum Column {
        ColCheck = 0,
        ColPdtName = 1,  // item name
        ColBuyer = 2,    // nickname and buyer's name
        ColStyle = 3,
        ColTotal = 4,    // order total
        ColPost = 5,     // delivery kind and fee
        ColPrice = 6,
        ColAmount = 7,
        ColSale = 8,     // salesperson
        ColMarker = 9,   // not empty on an order's header row
        ColRecordId = 10,
        ColOrderId = 11,
        ColDetailUrl = 12,
        ColOrderDate = 13,
        ColShopId = 14,
        ColShop = 15,
        ColState = 16,
        ColImport = 17,
        ColumnCount = 18
    };

    explicit TOrderListDownloadFrm(QWidget* parent = nullptr);
    ~TOrderListDownloadFrm() override;

    QTabWidget* PageControl1 = nullptr;
    // Filters.
    QComboBox* ComboBox1 = nullptr; // 销售员
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox3 = nullptr; // 隶属店铺
    QComboBox* ComboBox4 = nullptr; // 订单状态
    QComboBox* ComboBox5 = nullptr; // 同步状态
    QPushButton* Button4 = nullptr; // 查询
    // Operations.
    QRadioButton* RadioButton6 = nullptr; // 勾选全部
    QRadioButton* RadioButton7 = nullptr; // 全部取消勾选
    QPushButton* Button3 = nullptr;       // 订单详情/打印
    QPushButton* Button7 = nullptr;       // 批量订单修改
    QPushButton* Button5 = nullptr;       // 同步所有订单
    QPushButton* Button6 = nullptr;       // 同步勾选订单
    QTableWidget* StringGrid1 = nullptr;
    // Download tab.
    QLineEdit* Edit1 = nullptr;     // 网址
    QPushButton* Button1 = nullptr; // 浏览网页
    QComboBox* ComboBox2 = nullptr; // 此订单页隶属店铺
    QDateEdit* DateTimePicker4 = nullptr;
    QPushButton* Button2 = nullptr; // 开始下载
    QPushButton* Button8 = nullptr; // 导入订单文件
    QPushButton* Button9 = nullptr; // 下载设置
    QLabel* StatusPanel0 = nullptr;

    // Fills the lists and the grid.
    void FormShow() override;
    // Fills the grid from PdtOrder with the filters; ticks and the current row stay on the
    // rows that are still listed. False (reported) when the reading failed.
    bool RefreshGrid();

    void Button4Click() { RefreshGrid(); }
    void Button5Click(); // import every pending order
    void Button6Click(); // import the ticked orders (all pending ones when none is ticked)
    void RadioButton6Click();
    void RadioButton7Click();
    void Button3Click(); // detail and print of the current row's order
    void Button7Click(); // batch change of the ticked rows
    void Button1Click(); // open the address
    void Button2Click(); // download: asks, then opens the order page
    // Reads an orders file and an items file downloaded from the marketplace into the
    // list as orders of the shop chosen for the page, then shows the list with the new
    // orders. The files: the last two the page view downloaded, when the user takes them,
    // else the two chosen in file dialogs.
    void Button8Click();
    // Where the page view saves the files it downloads: 订单下载 in the program's folder.
    static QString DownloadFolder();
    // A download of the page view ended (what the view reports).
    void FileDownloaded(const QString& path, bool ok);
    // The same with the files given (what the dialogs chose).
    void ImportOrderFiles(const QString& ordersFile, const QString& itemsFile);
    void Button9Click(); // the download settings

    // Grid rows.
    int RowCount() const { return int(m_rows.size()); }
    const PdtOrder& RowAt(int row) const { return m_rows.at(row); }
    bool IsTicked(int row) const;
    void SetTicked(int row, bool ticked);
    QList<int> TickedRows() const;
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // The header row of the order that `row` belongs to; -1 when none.
    int HeaderRowOf(int row) const;
    bool IsHeaderRow(int row) const;
    int DownloadPage() const { return m_downloadPage; }
    IPageView* PageView() const { return m_view.get(); }

private:
    QWidget* BuildListTab();
    QWidget* BuildDownloadTab();
    void FillLists();
    void Import(const QStringList& orderIds);
    void EnsurePageView();
    void PageLoaded(bool ok);
    void ShowListCount();

    PdtOrderDao m_dao;
    QList<PdtOrder> m_rows;
    QStringList m_saleNames;  // by row
    QStringList m_shopNames;  // by row
    bool m_listsFilled = false;
    int m_downloadPage = 0;
    bool m_pageShown = false; // the page of m_downloadPage has loaded
    QStringList m_downloaded; // files the page view downloaded, not imported yet
    std::unique_ptr<IPageView> m_view;
    QVBoxLayout* m_pageArea = nullptr;
    bool m_pageMade = false;
};
