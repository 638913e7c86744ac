#pragma once
#include "core/ui/kit/ListFrm.h"
#include "sales/PdtOrderDao.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class IPageView;
class ProgressDlg;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;

// The marketplace orders downloaded into PdtOrder: a filtered list with a check box per
// row (the rows of one order follow its header row; orders not imported yet first), the
// import of all or the ticked orders into sales orders, the detail and print window of an
// order, the batch change of item names or salespeople, and a tab with a page view for the
// marketplace's pages, the reading of the order files downloaded from them and the
// download settings.
//
// The list pages as the order lists do (ListFrm with PdtOrderDao::GetPdtOrderListPaged):
// the first rows are read at once, the others where the user scrolls (once the count read
// beside the first page is shown, the grid spans every row of the list), a bounded number
// is held, and no statement stays open between user actions. Ticks are kept by RecordId, not by
// grid row, so they hold over the whole list: "勾选全部" ticks every row of the list,
// and the actions on ticked rows run over the whole list, read again for them, a page at a
// time. Those that can last (the imports, the batch change, a new query after "勾选全部")
// show their progress and can be cancelled (ProgressDlg). After an import or a batch
// change only the page of the current row and the count are read again.
class TOrderListDownloadFrm : public ListFrm {
    Q_OBJECT
public:
    // Grid columns (the hidden ones carry the row's keys); the list's statement gives them
    // in this order, followed by hidden columns with the stored values and the row's key.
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
    QTableView* StringGrid1 = nullptr;    // the list's grid (DBGrid1 of the kit)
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
    // Runs the list with the filters from its first page, and its count; ticks and the
    // current row stay on the rows that are still listed. False (reported) when the
    // reading failed: the grid keeps what it showed.
    bool RefreshGrid();
    // After a change made from the window (an import, a batch change): the page of the
    // current row and the count are read again, the cursor stays on its row.
    bool RefreshChanged();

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

    // Grid rows: every row of the list once its count is shown (the rows are read where the
    // grid shows them); before that, those read so far.
    int RowCount() const;
    PdtOrder RowAt(int row) const;
    // The text the grid shows in a cell.
    QString CellText(int row, int column) const;
    bool IsTicked(int row) const;
    void SetTicked(int row, bool ticked);
    // The ticked rows of the whole list, in list order (read for the asking, a page at a
    // time), each handed to `fn` as it is read, or all of them. With `progress`, the
    // window shows how many orders were read between pages and "取消" stops the reading:
    // false is returned.
    bool ForEachTicked(const std::function<void(const PdtOrderDao::ListedRow&)>& fn, ProgressDlg* progress = nullptr);
    QList<PdtOrderDao::ListedRow> TickedRows();
    // How many rows are ticked (read for the asking when every row is).
    int TickCount();
    // The header row of the order that `row` belongs to; -1 when none.
    int HeaderRowOf(int row) const;
    bool IsHeaderRow(int row) const;
    // A header row of an order that was not imported and has a reason (its outcome is
    // written in red).
    bool IsRefusedRow(int row) const;
    // What the status bar says of the list: its orders and those not imported yet (waited
    // for when the window is still counting them).
    PdtOrderDao::ListCount ListedCount();
    // The window was opened and is still counting the list's orders (the status bar says so
    // until the count is shown).
    bool Counting() const { return m_counting != nullptr; }
    int DownloadPage() const { return m_downloadPage; }
    IPageView* PageView() const { return m_view.get(); }

protected:
    PagedSql PagedListSql() const override;
    SqlFragment ListSql() const override { return PagedListSql().rows; }
    bool Paged() const override { return true; }
    QList<ListColumn> Columns() const override;
    QString KeyField() const override { return QStringLiteral("RecordId"); }
    QString RefreshFailText() const override { return QStringLiteral("读取订单列表失败: "); }

private:
    QWidget* BuildListTab();
    QWidget* BuildDownloadTab();
    void FillLists();
    PdtOrderListFilter FilterShown() const;
    // The grid's column order and the current order's mark after the list was read.
    void AfterRead();
    // Imports the orders (all pending ones when the list is empty), showing how far it got
    // in `progress`, whose "取消" stops between two orders: the orders done stay done.
    void Import(const QStringList& orderIds, ProgressDlg& progress);
    void EnsurePageView();
    void PageLoaded(bool ok);
    bool ShowListCount();
    bool ShowListCount(const std::function<PdtOrderDao::ListCount()>& read);
    // Reads the list; with `countLater` the count is shown when it has been read (the
    // window is painted meanwhile), else before this returns.
    bool ReadList(bool countLater);
    // Shows the count the window was waiting for (waits for it when need be).
    bool ShowCounted();
    qint64 RecordIdAt(int row) const;

    PdtOrderDao m_dao;
    PdtOrderListFilter m_filter;   // the filters of the list as it was last read
    PdtOrderDao::ListCount m_count;
    std::unique_ptr<PdtOrderDao::CountAside> m_counting; // the count being read after an opening
    // Ticks by RecordId: the rows ticked; after "勾选全部" (m_allTicked) every row of the list
    // is ticked but those in m_ticked.
    QSet<qint64> m_ticked;
    bool m_allTicked = false;
    QObject* m_watched = nullptr;  // the selection model whose current row moves the mark
    int m_importFlgColumn = -1;    // where the statement has the stored outcome
    int m_importStrColumn = -1;
    bool m_listsFilled = false;
    bool m_listed = false;         // the list was read once
    int m_downloadPage = 0;
    bool m_pageShown = false; // the page of m_downloadPage has loaded
    QStringList m_downloaded; // files the page view downloaded, not imported yet
    std::unique_ptr<IPageView> m_view;
    QVBoxLayout* m_pageArea = nullptr;
    bool m_pageMade = false;
};
