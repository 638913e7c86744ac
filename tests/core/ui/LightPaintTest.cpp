// Frames and scroll bars painted without the painter's thread pool draw the same pixels as
// the style draws them, in every state a list puts them in, and a kept scroll bar picture
// never stands for another state.
#include "core/ui/kit/LightPaint.h"

#include "core/ui/kit/GridUtils.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QImage Shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// A list of `rows` rows of wide columns, so that both scroll bars show.
std::unique_ptr<QTableView> List(QStandardItemModel* model, bool light)
{
    auto view = std::make_unique<QTableView>();
    view->setModel(model);
    if (light)
        LightScrollBars(view.get());
    view->resize(420, 300);
    view->show();
    QApplication::processEvents();
    return view;
}

TEST(LightPaintTest, ScrollBarsDrawAsTheStyleDrawsThemInEveryState)
{
    QStandardItemModel model(2000, 12);
    for (int c = 0; c < 12; ++c)
        model.setHeaderData(c, Qt::Horizontal, QStringLiteral("宝贝名称%1").arg(c));
    const auto plain = List(&model, false);
    const auto light = List(&model, true);
    ASSERT_TRUE(light->verticalScrollBar()->isVisible());
    ASSERT_TRUE(light->horizontalScrollBar()->isVisible());

    struct Case {
        const char* name;
        std::function<void(QTableView*)> put;
        bool focused = false; // the list shot has the keyboard (else neither has)
    };
    const Case cases[] = {
        {"at the top", [](QTableView*) {}},
        {"moved down", [](QTableView* v) { v->verticalScrollBar()->setValue(700); }},
        {"at the end", [](QTableView* v) { v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum()); }},
        {"moved right", [](QTableView* v) { v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum() / 2); }},
        {"back to the top", [](QTableView* v) {
             v->verticalScrollBar()->setValue(0);
             v->horizontalScrollBar()->setValue(0);
         }},
        {"rows in alternating colours", [](QTableView* v) { v->setAlternatingRowColors(true); }},
        {"disabled", [](QTableView* v) { v->setEnabled(false); }},
        {"enabled again and taller", [](QTableView* v) {
             v->setEnabled(true);
             v->resize(420, 520);
         }},
        {"fewer rows", [&](QTableView*) { model.removeRows(40, model.rowCount() - 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.put(plain.get());
        c.put(light.get());
        QApplication::processEvents();
        for (auto bar : {&QAbstractScrollArea::verticalScrollBar, &QAbstractScrollArea::horizontalScrollBar}) {
            QScrollBar* p = (plain.get()->*bar)();
            QScrollBar* l = (light.get()->*bar)();
            ASSERT_EQ(p->size(), l->size());
            ASSERT_EQ(p->value(), l->value());
            EXPECT_TRUE(Shot(p) == Shot(l)) << "the scroll bar " << (p->orientation() == Qt::Vertical ? "|" : "-")
                                             << " drew other pixels";
        }
    }
}

TEST(LightPaintTest, TabPageFrameDrawsAsTheStyleDrawsIt)
{
    for (const QSize size : {QSize(500, 640), QSize(300, 70), QSize(980, 95)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        QImage shots[2];
        for (int light = 0; light < 2; ++light) {
            QTabWidget tabs;
            tabs.addTab(new QLabel(QStringLiteral("已下载订单管理")), QStringLiteral("已下载订单管理"));
            tabs.addTab(new QLabel(QStringLiteral("订单下载")), QStringLiteral("订单下载"));
            if (light)
                LightPageFrame(&tabs);
            tabs.resize(size);
            tabs.show();
            QApplication::processEvents();
            shots[light] = Shot(&tabs);
        }
        EXPECT_TRUE(shots[0] == shots[1]);
    }
}

// The style's own drawing of every cell, for comparison.
class StyleDrawnCells : public SumRowDelegate {
public:
    using SumRowDelegate::SumRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// A table that draws its grid lines itself, as a list's grid does.
class LightLinesTable : public QTableView {
public:
    LightLinesTable() { LightGridLines(this); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        PaintGridLines(this, event);
    }
};

// A list's grid, its texts drawn from the lines kept for them and its grid lines as
// rectangles, paints the same pixels as the style paints the cells and the table its lines:
// Chinese and Latin texts, numbers, texts aligned right and in the middle, texts cut short
// with "…", the totals row, the chosen row, in front and behind, scrolled, with hidden
// columns and rows, in alternating colours, and painted again.
TEST(LightPaintTest, AGridDrawsItsTextsAndLinesAsTheStyleDoes)
{
    constexpr int kRows = 300, kColumns = 7;
    QStandardItemModel model(kRows, kColumns);
    const QStringList captions{QStringLiteral("订单编号"), QStringLiteral("日期"), QStringLiteral("客户名称"),
                               QStringLiteral("订单总价"), QStringLiteral("订单状态"), QStringLiteral("备注"),
                               QStringLiteral("IsSum")};
    for (int c = 0; c < kColumns; ++c)
        model.setHeaderData(c, Qt::Horizontal, captions[c]);
    const QStringList states{QStringLiteral("买家已收货款未清"), QStringLiteral("交易成功"), QStringLiteral("Closed"),
                             QStringLiteral("等待买家付款 (2)")};
    for (int r = 0; r < kRows; ++r) {
        model.setItem(r, 0, new QStandardItem(QStringLiteral("XS%1").arg(20261214000 + r * 37)));
        model.setItem(r, 1, new QStandardItem(QStringLiteral("2026-12-%1 21:50:%2").arg(1 + r % 28, 2, 10, QLatin1Char('0')).arg(r % 60, 2, 10, QLatin1Char('0'))));
        model.setItem(r, 2, new QStandardItem(QStringLiteral("买家%1 王").arg(r * 13 % 2000)));
        auto* amount = new QStandardItem(QString::number(r * 17.25 - 40, 'f', r % 3));
        amount->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        model.setItem(r, 3, amount);
        auto* state = new QStandardItem(states[r % states.size()]);
        state->setData(int(Qt::AlignHCenter | Qt::AlignVCenter), Qt::TextAlignmentRole);
        model.setItem(r, 4, state);
        // Long remarks cut short, a text ending in a blank, none.
        const QString remark = r % 5 == 0   ? QStringLiteral("一段很长很长的备注，写满了这一格还有许多字 with Latin words")
                               : r % 5 == 1 ? QStringLiteral("末尾有空格 ")
                               : r % 5 == 2 ? QString()
                                            : QStringLiteral("备注%1").arg(r);
        model.setItem(r, 5, new QStandardItem(remark));
        model.setItem(r, 6, new QStandardItem(r == 3 ? QStringLiteral("1") : QStringLiteral("0")));
    }
    // Both in one window: both in front, or both behind.
    QWidget window;
    auto* plain = new QTableView(&window);
    auto* light = new LightLinesTable;
    light->setParent(&window);
    for (QTableView* v : {plain, static_cast<QTableView*>(light)}) {
        v->setModel(&model);
        v->setItemDelegate(v == plain ? new StyleDrawnCells(v) : new SumRowDelegate(v));
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setColumnWidth(5, 120);
        v->setGeometry(v == plain ? 0 : 770, 0, 760, 420);
    }
    window.resize(1540, 420);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion")) << "the style the texts are kept for";
    // The window that comes over both (closed with the test).
    QWidget other;

    struct Case {
        const char* name;
        std::function<void(QTableView*)> put;
        bool focused = false; // the list shot has the keyboard (else neither has)
    };
    const Case cases[] = {
        {"at the top", [](QTableView*) {}},
        {"a row chosen", [](QTableView* v) { v->selectRow(5); }},
        {"with the keyboard", [](QTableView*) {}, true},
        {"scrolled down", [](QTableView* v) { v->verticalScrollBar()->setValue(120); }},
        {"at the end, scrolled right", [](QTableView* v) {
             v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
             v->horizontalScrollBar()->setValue(40);
         }},
        {"a column and rows hidden", [](QTableView* v) {
             v->verticalScrollBar()->setValue(0);
             v->horizontalScrollBar()->setValue(0);
             v->setColumnHidden(1, true);
             v->setRowHidden(2, true);
             v->setRowHidden(4, true);
         }},
        {"narrow columns", [](QTableView* v) {
             v->setColumnWidth(2, 40);
             v->setColumnWidth(4, 50);
         }},
        {"rows in alternating colours", [](QTableView* v) { v->setAlternatingRowColors(true); }},
        {"disabled", [](QTableView* v) { v->setEnabled(false); }},
        {"behind another window", [&](QTableView* v) {
             v->setEnabled(true);
             if (v == light)
                 return;
             other.show();
             other.activateWindow();
             QApplication::processEvents();
         }},
        {"painted again", [](QTableView* v) { v->viewport()->update(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shot = [&](QTableView* v) {
            c.put(v);
            if (c.focused)
                v->setFocus(Qt::TabFocusReason);
            else if (QApplication::focusWidget())
                QApplication::focusWidget()->clearFocus();
            QApplication::processEvents();
            return Shot(v->viewport());
        };
        const QImage a = shot(plain), b = shot(light);
        ASSERT_EQ(a.size(), b.size());
        int differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differ += a.pixel(x, y) != b.pixel(x, y);
        EXPECT_EQ(differ, 0) << "pixels drawn otherwise";

    }
}

// Paint events of the widgets watched while `on`.
class Paints : public QObject {
public:
    explicit Paints(std::initializer_list<QWidget*> widgets)
    {
        for (QWidget* w : widgets)
            w->installEventFilter(this);
    }
    int count = 0;
    bool on = true;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (on && e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A list whose palette has the same colours in front and behind looks the same when
// another window comes over its window, so it is not painted again when that window comes
// and goes; a list whose palette differs there is (its chosen row takes the inactive
// colour). The keyboard is in a box beside the list, as in the till. (A picture of the
// list is painted apart, not counted.)
TEST(LightPaintTest, AListIsPaintedAgainForADialogOverItOnlyWhenItLooksOtherwise)
{
    QStandardItemModel model(40, 4);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 4; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("毛巾%1-%2").arg(r).arg(c)));
    for (const bool differs : {false, true}) {
        SCOPED_TRACE(differs ? "inactive colours of its own" : "the same colours");
        QWidget window;
        auto* box = new QLineEdit(&window);
        auto* list = new QTableView(&window);
        box->setGeometry(0, 0, 200, 30);
        list->setGeometry(0, 40, 500, 400);
        list->setModel(&model);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        if (differs) {
            QPalette p = list->palette();
            p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(120, 120, 120));
            list->setPalette(p);
        }
        SameLookWhenInactive(list);
        window.resize(500, 440);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        list->selectRow(3);
        QApplication::processEvents();
        const QImage front = Shot(list);

        Paints paints{list->viewport(), list->horizontalHeader()->viewport()};
        QWidget dialog;
        dialog.resize(200, 100);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QApplication::processEvents();
        paints.on = false;
        const QImage behind = Shot(list);
        paints.on = true;
        dialog.hide();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QApplication::processEvents();

        if (differs) {
            EXPECT_GE(paints.count, 2) << "painted when it went behind and again in front";
        } else {
            EXPECT_EQ(paints.count, 0);
            EXPECT_TRUE(front == behind) << "it looks the same behind the dialog";
        }
        EXPECT_TRUE(Shot(list) == front) << "in front again it looks as before";
        EXPECT_EQ(QApplication::focusWidget(), box);
    }
}

} // namespace
