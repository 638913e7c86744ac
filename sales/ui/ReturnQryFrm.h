#pragma once
#include "core/ui/kit/ListFrm.h"

class TPdtTreeFrm;

// The lists of single returns: client returns (TClientReturnQryFrm) and returns to
// suppliers (TSupplierReturnQryFrm), for the category or product chosen in the tree, its
// style values and a date range (today to today at first), newest first with the totals
// row last. The list runs when the window is shown and on "查询"; choosing another node
// only shows its style choices. Money columns are shown only with the profit right (31),
// in the grid and in the exported workbook. The grid reads a long list a page at a time,
// with the totals row in its own row under it.
class TReturnQryFrmBase : public ListFrm {
    Q_OBJECT
public:
    static constexpr int kProfitRight = 31;

    TReturnQryFrmBase(const QString& objectName, const QString& title, int width, QWidget* parent);
    ~TReturnQryFrmBase() override;

    TPdtTreeFrm* PdtTreeFrm = nullptr;
    TQryFrm* QryFrm = nullptr;

    void FormShow() override;
    void RunQuery();
    void PdtTreeChange();

protected:
    QString KeyField() const override { return QStringLiteral("Id"); }
    bool Paged() const override { return true; }
    SqlFragment ListSql() const override { return PagedListSql().rows; }
};

class TClientReturnQryFrm : public TReturnQryFrmBase {
    Q_OBJECT
public:
    explicit TClientReturnQryFrm(QWidget* parent = nullptr);

protected:
    PagedSql PagedListSql() const override;
    QList<ListColumn> Columns() const override;
    QStringList HiddenFields() const override;
};

class TSupplierReturnQryFrm : public TReturnQryFrmBase {
    Q_OBJECT
public:
    explicit TSupplierReturnQryFrm(QWidget* parent = nullptr);

protected:
    PagedSql PagedListSql() const override;
    QList<ListColumn> Columns() const override;
    QStringList HiddenFields() const override;
};
