#include "core/ui/kit/ComboFill.h"
#include "core/ui/kit/GridUtils.h"
#include "core/ui/kit/KeyFilter.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>

#include <cmath>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Rows (name, amount, IsSum) with the totals row in the middle, so that only the
// IsSum column can tell which row it is.
std::unique_ptr<QStandardItemModel> MakeModel(const QStringList& isSum)
{
    auto model = std::make_unique<QStandardItemModel>(0, 3);
    model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("IsSum")});
    for (int r = 0; r < isSum.size(); ++r)
        model->appendRow({new QStandardItem(QStringLiteral("行%1").arg(r)), new QStandardItem(QString::number(r)),
                          new QStandardItem(isSum.at(r))});
    return model;
}

QColor CellColour(QTableView& view, int row, int column)
{
    const QImage img = view.viewport()->grab().toImage();
    const QRect r = view.visualRect(view.model()->index(row, column));
    return img.pixelColor(r.right() - 3, r.center().y());
}

TEST(GridUtils, TotalsRowIsFoundByIsSumAndPaintedSkyBlue)
{
    auto model = MakeModel({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("abc"), QStringLiteral(" 1 ")});
    QTableView view;
    view.setModel(model.get());
    InstallSumRowPainter(&view);
    SetGridColumns(&view, {QStringLiteral("名称"), QStringLiteral("金额")}, {80, 60});
    HideGridColumns(&view, {QStringLiteral("IsSum")});
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();

    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));
    EXPECT_EQ(view.columnWidth(1), 60);
    EXPECT_TRUE(view.isColumnHidden(2));
    EXPECT_EQ(FindColumn(model.get(), QStringLiteral("name")), 0); // the caption changed, the field name holds
    EXPECT_EQ(FindSumRow(model.get()), 1);
    EXPECT_FALSE(IsSumRow(model.get(), 2)); // not an integer: an ordinary row

    EXPECT_EQ(CellColour(view, 1, 0), SumRowColor());
    EXPECT_EQ(CellColour(view, 1, 1), SumRowColor());
    EXPECT_EQ(CellColour(view, 3, 0), SumRowColor());
    EXPECT_NE(CellColour(view, 0, 0), SumRowColor());
    EXPECT_NE(CellColour(view, 2, 1), SumRowColor());

    // A list without IsSum has no totals row.
    QStandardItemModel plain(2, 2);
    EXPECT_EQ(FindSumRow(&plain), -1);
    EXPECT_FALSE(IsSumRow(&plain, 0));
}

// A grid filled as the windows fill theirs: after FitGridColumns no caption and no value of
// the first screen is cut (by the layout check's own measure), numbers measured as shown,
// no column narrowed, rows below the first screen and hidden columns left alone, and one
// long remark kept from taking the whole width.
TEST(GridUtils, FitGridColumnsShowsCaptionsAndTheFirstScreenWhole)
{
    QStandardItemModel model(0, 6);
    model.setHorizontalHeaderLabels({QStringLiteral("订单编号"), QStringLiteral("日期"), QStringLiteral("金额"),
                                     QStringLiteral("客户名称"), QStringLiteral("备注"), QStringLiteral("IsSum")});
    for (int r = 0; r < 80; ++r)
        model.appendRow({new QStandardItem(QStringLiteral("XS2405140000%1").arg(r, 4, 10, QLatin1Char('0'))),
                         new QStandardItem(QStringLiteral("2024-05-14")), new QStandardItem(QStringLiteral("1234567.891")),
                         new QStandardItem(r == 70 ? QStringLiteral("一位名字非常非常非常非常非常非常长的客户") : QStringLiteral("张三")),
                         new QStandardItem(r == 3 ? QString(200, QChar(0x5907)) : QString()),
                         new QStandardItem(QStringLiteral("0"))});
    QWidget window;
    auto* grid = new QTableView(&window);
    grid->setModel(&model);
    grid->setGeometry(0, 0, 700, 300);
    grid->setItemDelegateForColumn(2, new NumberColumnDelegate(2, grid));
    SetGridColumns(grid, {QStringLiteral("订单编号"), QStringLiteral("日期"), QStringLiteral("金额"),
                          QStringLiteral("客户名称"), QStringLiteral("备注")},
                   {40, 30, 20, 100, 40});
    grid->setColumnHidden(5, true);

    FitGridColumns(grid);
    EXPECT_EQ(grid->columnWidth(3), 100) << "never narrowed, and row 70 is not on the first screen";
    EXPECT_TRUE(grid->isColumnHidden(5)) << "hidden columns stay hidden";
    EXPECT_LE(grid->columnWidth(4), 480) << "a long remark does not take the whole width";
    EXPECT_GT(grid->columnWidth(4), 300);
    const int shown = grid->fontMetrics().horizontalAdvance(QStringLiteral("1234567.89"));
    const int raw = grid->fontMetrics().horizontalAdvance(QStringLiteral("1234567.891"));
    EXPECT_GE(grid->columnWidth(2), shown);
    EXPECT_LT(grid->columnWidth(2), raw + 6) << "measured as the delegate shows it";

    // The first screen as the user sees it: nothing cut but the long remark.
    model.item(3, 4)->setText(QStringLiteral("备注"));
    window.resize(720, 320);
    window.show();
    QApplication::processEvents();
    const QStringList problems = LayoutProblems(&window);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// Widths measured once are kept by font: the same texts in a grid with a larger font make
// wider columns, and a text shown again after others still gets its own width.
TEST(GridUtils, FitGridColumnsMeasuresEachFontOnItsOwn)
{
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("名"), QStringLiteral("号")});
    for (int r = 0; r < 3; ++r)
        model.appendRow({new QStandardItem(QStringLiteral("一位名字很长的客户%1").arg(r)), new QStandardItem(QStringLiteral("123"))});
    const auto fitted = [&](int pointSize) {
        QTableView grid;
        QFont font = grid.font();
        font.setPointSize(pointSize);
        grid.setFont(font);
        grid.setModel(&model);
        for (int c = 0; c < 2; ++c)
            grid.setColumnWidth(c, 10);
        FitGridColumns(&grid);
        const int need = int(std::ceil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("一位名字很长的客户0"))));
        EXPECT_GE(grid.columnWidth(0), need) << pointSize;
        return grid.columnWidth(0);
    };
    const int small = fitted(9), large = fitted(18);
    EXPECT_GT(large, small + 20);
    EXPECT_EQ(fitted(9), small);
}

// Texts that mix Chinese with ":", "/" and digits, as styles and reasons are written, are
// laid out a little wider than their characters' advances add up to; the grid cuts such a
// text short ("颜色分类:红色/白色拼接/尺码:…") unless its column is as wide as Qt's own
// measure of the cells (what fitting a column to its contents gives).
TEST(GridUtils, FitGridColumnsShowsMixedTextsAsTheGridLaysThemOut)
{
    const QStringList texts{QStringLiteral("颜色分类:红色/白色拼接/尺码:175/92A"), QStringLiteral("颜色分类:黑色/尺码:180/96A"),
                            QStringLiteral("规格“颜色:黑色”在库中不存在"), QStringLiteral("2026夏季新款男士纯棉短袖T恤"),
                            QStringLiteral("XS26121500000007"), QStringLiteral("3315842160561234561")};
    QStandardItemModel model(1, int(texts.size()));
    for (int c = 0; c < texts.size(); ++c)
        model.setItem(0, c, new QStandardItem(texts[c]));
    QWidget window;
    auto* grid = new QTableView(&window);
    grid->setModel(&model);
    grid->setGeometry(0, 0, 1400, 200);
    for (int c = 0; c < texts.size(); ++c)
        grid->setColumnWidth(c, 20);
    grid->horizontalHeader()->hide();

    FitGridColumns(grid);
    const QAbstractItemView* view = grid; // Qt's measure is public on the base
    for (int c = 0; c < texts.size(); ++c)
        EXPECT_GE(grid->columnWidth(c), view->sizeHintForColumn(c)) << texts[c].toStdString();
}

// SetFittedGridColumns gives the captions and widths that SetGridColumns followed by
// FitGridColumns give, fill after fill (a column goes back to its width from the list when
// its long text is gone; a hidden column keeps the list's width for later; a column the
// list gives no width keeps the width it has), and a fill that changes none of them
// leaves the header alone: no width set, no caption set, nothing to lay out or paint.
TEST(GridUtils, FittedColumnsAreSetOnlyWhereTheyChange)
{
    const QStringList captions{QStringLiteral("序号"), QStringLiteral("商品名称"), QStringLiteral("小计")};
    const QList<int> widths{20, 90, 60};
    struct Fill {
        const char* name;
        QStringList names; // column 1, one row each
        bool hideTotal;    // column 2 hidden
        bool unchanged;    // the same as the fill before
    };
    const Fill fills[] = {
        {"first fill", {QStringLiteral("毛巾"), QStringLiteral("香皂")}, false, false},
        {"the same again", {QStringLiteral("毛巾"), QStringLiteral("香皂")}, false, true},
        {"no lines", {}, false, false},
        {"no lines again", {}, false, true},
        {"a long name", {QStringLiteral("一条名字非常非常非常非常长的纯棉毛巾")}, false, false},
        {"short names again", {QStringLiteral("毛巾")}, false, false},
        {"a column hidden", {QStringLiteral("毛巾")}, true, false},
    };
    QStandardItemModel plainModel(0, 4), fittedModel(0, 4);
    QTableView plain, fitted;
    for (QTableView* grid : {&plain, &fitted}) {
        QFont font = grid->font();
        font.setPointSize(16); // the till's: captions wider than the list's widths
        grid->setFont(font);
        grid->resize(800, 300);
    }
    plain.setModel(&plainModel);
    fitted.setModel(&fittedModel);
    fitted.setColumnWidth(3, 33);
    plain.setColumnWidth(3, 33);
    for (const Fill& f : fills) {
        SCOPED_TRACE(f.name);
        for (QStandardItemModel* m : {&plainModel, &fittedModel}) {
            m->setRowCount(0);
            for (const QString& name : f.names)
                m->appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(name),
                              new QStandardItem(QStringLiteral("12.5")), new QStandardItem(QStringLiteral("x"))});
        }
        plain.setColumnHidden(2, f.hideTotal);
        fitted.setColumnHidden(2, f.hideTotal);
        SetGridColumns(&plain, captions, widths);
        FitGridColumns(&plain);
        QSignalSpy resized(fitted.horizontalHeader(), &QHeaderView::sectionResized);
        QSignalSpy captioned(&fittedModel, &QAbstractItemModel::headerDataChanged);
        SetFittedGridColumns(&fitted, captions, widths);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(fitted.columnWidth(c), plain.columnWidth(c)) << c;
            EXPECT_EQ(fittedModel.headerData(c, Qt::Horizontal), plainModel.headerData(c, Qt::Horizontal)) << c;
        }
        if (f.hideTotal) {
            plain.setColumnHidden(2, false);
            fitted.setColumnHidden(2, false);
            EXPECT_EQ(fitted.columnWidth(2), plain.columnWidth(2)) << "shown again";
            plain.setColumnHidden(2, true);
            fitted.setColumnHidden(2, true);
        }
        if (f.unchanged) {
            EXPECT_EQ(resized.count(), 0);
            EXPECT_EQ(captioned.count(), 0);
        }
    }
    EXPECT_GT(plain.columnWidth(0), 20) << "the caption at this font needs more than the list gives";
}

// A list wider than its view on screen: the column that gives room narrows to what its own
// caption and texts need, so the amounts after it come into sight; it never cuts its own
// texts, and a list that fits keeps the widths it was given.
TEST(GridUtils, AColumnGivesTheRoomItDoesNotUseWhenTheListIsWiderThanItsView)
{
    const QStringList captions{QStringLiteral("商品名称"), QStringLiteral("规格"), QStringLiteral("数量"), QStringLiteral("小计")};
    const QList<int> widths{200, 250, 80, 80};
    struct Case {
        const char* name;
        int viewWidth;
        QString style;    // column 1 of the one row
        bool givesRoom;   // column 1 narrower than its width from the list
    };
    const Case cases[] = {
        {"a list that fits", 900, QString(), false},
        {"too wide, no styles", 560, QString(), true},
        {"too wide, a style", 590, QStringLiteral("颜色分类:红色;尺码:XL"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStandardItemModel model(0, 4);
        model.appendRow({new QStandardItem(QStringLiteral("毛巾")), new QStandardItem(c.style),
                         new QStandardItem(QStringLiteral("3")), new QStandardItem(QStringLiteral("1214.66"))});
        QTableView grid;
        QFont font = grid.font();
        font.setPointSize(14); // the till's
        grid.setFont(font);
        grid.setModel(&model);
        grid.resize(c.viewWidth + 2 * grid.frameWidth() + grid.verticalHeader()->sizeHint().width(), 300);
        grid.show();
        QApplication::processEvents();
        SetFittedGridColumns(&grid, captions, widths, 1);
        QApplication::processEvents();
        EXPECT_EQ(grid.columnWidth(1) < 250, c.givesRoom) << grid.columnWidth(1);
        const int end = grid.columnViewportPosition(3) + grid.columnWidth(3);
        EXPECT_LE(end, grid.viewport()->width()) << "the subtotal in sight";
        const QAbstractItemView* view = &grid;
        EXPECT_GE(grid.columnWidth(1), view->sizeHintForColumn(1)) << "its own texts whole";
        EXPECT_EQ(LayoutProblems(&grid), QStringList());
    }
}

struct FakeUser {
    int Id;
    QString UserName;
};
struct FakeGroup {
    int Id;
    QString AuthGroupName;
};
struct FakeWarehouse {
    int Id;
    QString Name;
};

TEST(ComboFill, ItemsCarryIdsAndTheNoneItemReadsMinusOne)
{
    QComboBox combo;
    FillIdCombo(&combo, {{7, QStringLiteral("主仓库")}, {9, QStringLiteral("二号仓")}}, QStringLiteral("所有的"));
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(GetComboId(&combo), -1);
    EXPECT_TRUE(SelectComboId(&combo, 9));
    EXPECT_EQ(combo.currentText(), QStringLiteral("二号仓"));
    EXPECT_EQ(GetComboId(&combo), 9);
    EXPECT_FALSE(SelectComboId(&combo, 42));
    EXPECT_EQ(GetComboId(&combo), 9);
    combo.setCurrentIndex(-1);
    EXPECT_EQ(GetComboId(&combo), -1);

    // Record lists: values, pointers and pointers to lists.
    FakeUser a{1, QStringLiteral("张三")}, b{2, QStringLiteral("李四")};
    const QList<FakeUser*> users{&a, &b};
    FillSysUserCombo(&combo, users, false, 2);
    EXPECT_EQ(combo.currentText(), QStringLiteral("李四"));
    FillSysUserCombo(&combo, users, false, 99);
    EXPECT_EQ(combo.currentIndex(), 0);
    FillSysUserCombo(&combo, &users, true, 2);
    EXPECT_EQ(combo.currentText(), QStringLiteral("不限"));
    EXPECT_EQ(GetComboId(&combo), -1);

    const QList<FakeGroup> groups{{4, QStringLiteral("管理员")}, {5, QStringLiteral("客服")}};
    FillAuthGroupCombo(&combo, groups, 5);
    EXPECT_EQ(GetComboId(&combo), 5);
    FillAuthGroupCombo(&combo, groups, 77);
    EXPECT_EQ(combo.currentText(), QStringLiteral("未分配"));
    EXPECT_EQ(GetComboId(&combo), -1);

    combo.clear();
    combo.addItem(QStringLiteral("所有的"));
    const QList<FakeWarehouse> warehouses{{3, QStringLiteral("默认仓库")}};
    EXPECT_EQ(&AddWarehousesToComboBox(&combo, warehouses), &warehouses);
    EXPECT_EQ(combo.count(), 2);
    combo.setCurrentIndex(1);
    EXPECT_EQ(GetComboId(&combo), 3);
}

void Type(QLineEdit& edit, const QString& keys)
{
    for (QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &press);
    }
}

TEST(KeyFilterInstall, RefusedKeysNeverReachTheField)
{
    QLineEdit amount;
    InstallKeyFilter(&amount, KeyFilterKind::Decimal);
    Type(amount, QStringLiteral("1a2.3.45-6"));
    EXPECT_EQ(amount.text(), QStringLiteral("12.34"));
    amount.setCursorPosition(0);
    Type(amount, QStringLiteral("-"));
    EXPECT_EQ(amount.text(), QStringLiteral("-12.34"));
    // Chosen text is typed over: the keys are judged on what stays of the field.
    struct Case {
        const char* text;
        int from, length; // the chosen part
        const char* keys;
        const char* after;
    } cases[] = {
        {"37.25", 0, 5, "50", "50"},        // all chosen (as shown), two decimals before
        {"37.25", 0, 5, "-8.5", "-8.5"},    // a sign and a point over the whole text
        {"37.25", 3, 2, "99", "37.99"},     // the decimals chosen
        {"37.25", 0, 2, ".", "37.25"},      // the point stays: no second one
        {"37.25", 1, 1, "-", "37.25"},      // a sign in the middle stays refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        amount.setText(QString::fromLatin1(c.text));
        amount.setSelection(c.from, c.length);
        Type(amount, QString::fromLatin1(c.keys));
        EXPECT_EQ(amount.text(), QString::fromLatin1(c.after));
    }

    QLineEdit phone;
    InstallKeyFilter(&phone, KeyFilterKind::Phone);
    Type(phone, QStringLiteral("0571-88x88"));
    EXPECT_EQ(phone.text(), QStringLiteral("0571-8888"));

    // Text committed by an input method is filtered too.
    QLineEdit digits;
    InstallKeyFilter(&digits, KeyFilterKind::Digit);
    QInputMethodEvent im;
    im.setCommitString(QStringLiteral("一二"));
    QApplication::sendEvent(&digits, &im);
    EXPECT_EQ(digits.text(), QString());
    QInputMethodEvent ok;
    ok.setCommitString(QStringLiteral("12"));
    QApplication::sendEvent(&digits, &ok);
    EXPECT_EQ(digits.text(), QStringLiteral("12"));
}

} // namespace
