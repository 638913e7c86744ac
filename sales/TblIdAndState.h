#pragma once
#include <QString>

// Answer of the lookup of a sales order by its source order number.
struct TblIdAndState {
    int Id = 0;
    int SellState = 0;
    QString OrderId;
};
