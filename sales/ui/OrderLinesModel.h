#pragma once
#include "sales/BuyOrderItemInfo.h"
#include "sales/SellOrderItemInfo.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>
#include <type_traits>

// The columns of an order's line grid, in the order of the stored line list
// (OrderDao::GetOrderItemListSql); cost and profit only for sales lines.
namespace OrderLineCol {
enum {
    LineNo = 0, PdtCode, PdtName, StyleName, Unit, Count, Price, Total, Rem,
    IsSum, StyleString, Id, Idd, Cost, Profit,
    BuyCount = Cost, SellCount = Profit + 1
};
}

// Name and unit of a product, for the grid (empty when the product is gone).
struct OrderLineProduct {
    QString name;
    QString unit;
};
using OrderLineProductLookup = std::function<OrderLineProduct(const QString& pdtCode)>;
// The look-up through the product definitions of the data file.
OrderLineProduct LookUpOrderLineProduct(const QString& pdtCode);

// The lines of one order held in memory while an editor changes them: the grid shows
// them, the line editor adds, changes and deletes them, and nothing reaches the data
// file until the editor saves the whole order (lines numbered 1..n by `Idd`).
template <class Item>
class OrderLinesModel : public QAbstractTableModel {
public:
    static constexpr bool kSale = std::is_same_v<Item, SellOrderItemInfo>;

    explicit OrderLinesModel(QObject* parent = nullptr, OrderLineProductLookup lookup = LookUpOrderLineProduct)
        : QAbstractTableModel(parent), m_lookup(std::move(lookup))
    {
    }

    // Replaces every line (as read from the order) and numbers them 1..n in their order.
    void SetLines(const QList<Item>& lines)
    {
        beginResetModel();
        m_lines = lines;
        m_products.clear();
        for (const Item& i : m_lines)
            m_products << Product(i.PdtCode);
        Renumber();
        endResetModel();
    }
    const QList<Item>& Lines() const { return m_lines; }
    const Item& Line(int row) const { return m_lines.at(row); }
    int Count() const { return int(m_lines.size()); }

    // Adds a line at the end with the next number; returns its row.
    int Add(Item line)
    {
        const int row = Count();
        line.Idd = row + 1;
        beginInsertRows({}, row, row);
        m_lines << line;
        m_products << Product(line.PdtCode);
        endInsertRows();
        return row;
    }
    // Changes the line of `row`; it keeps its number and stored Id.
    void Update(int row, Item line)
    {
        line.Idd = m_lines.at(row).Idd;
        line.Id = m_lines.at(row).Id;
        m_lines[row] = line;
        m_products[row] = Product(line.PdtCode);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    // Deletes the line of `row`; the later lines move up one number.
    void Remove(int row)
    {
        beginRemoveRows({}, row, row);
        m_lines.removeAt(row);
        m_products.removeAt(row);
        endRemoveRows();
        Renumber();
        if (row < Count())
            emit dataChanged(index(row, 0), index(Count() - 1, columnCount() - 1));
    }
    // Sum of quantity x price over the lines.
    double Total() const
    {
        double t = 0;
        for (const Item& i : m_lines)
            t += i.ItemCount * i.ItemPrice;
        return t;
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Count(); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : (kSale ? OrderLineCol::SellCount : OrderLineCol::BuyCount);
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= Count() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return Value(index.row(), index.column(), role == Qt::DisplayRole);
    }
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override
    {
        static const char* captions[] = {"序号", "商品编号", "商品名称", "规格", "单位", "数量", "单价", "小计", "备注"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 9)
            return QString::fromUtf8(captions[section]);
        return QAbstractTableModel::headerData(section, o, role);
    }

private:
    QVariant Value(int row, int col, bool display) const;
    OrderLineProduct Product(const QString& code) const { return m_lookup ? m_lookup(code) : OrderLineProduct{}; }
    void Renumber()
    {
        for (int r = 0; r < Count(); ++r)
            m_lines[r].Idd = r + 1;
    }

    OrderLineProductLookup m_lookup;
    QList<Item> m_lines;
    QList<OrderLineProduct> m_products;
};

// Shown value of one cell ("0.##" for quantity, price and subtotal).
QVariant OrderLineCell(const SellOrderItemInfo& line, const OrderLineProduct& p, int col, bool display);
QVariant OrderLineCell(const BuyOrderItemInfo& line, const OrderLineProduct& p, int col, bool display);

template <class Item>
QVariant OrderLinesModel<Item>::Value(int row, int col, bool display) const
{
    return OrderLineCell(m_lines.at(row), m_products.at(row), col, display);
}

using SellOrderLinesModel = OrderLinesModel<SellOrderItemInfo>;
using BuyOrderLinesModel = OrderLinesModel<BuyOrderItemInfo>;
