// Frames and scroll bars painted without the painter's thread pool draw the same pixels as
// the style draws them, in every state a list puts them in, and a kept scroll bar picture
// never stands for another state.
#include "core/ui/kit/LightPaint.h"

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
