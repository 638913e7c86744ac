// The guarded message box and the "保存选项" dialogs of new sales and purchase orders:
// which states each user may choose, the amounts, and how the dialog is left.
#include "core/CommonInfo.h"
#include "core/SysRecords.h"
#include "core/ui/kit/MessageService.h"
#include "sales/ui/BuyOrderSaveOptionFrm.h"
#include "sales/ui/SellOrderSaveOptionFrm.h"
#include "support/ShownFields.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <stdexcept>

namespace {

class SaveOptionTest : public WindowTest {
protected:
    void LoginWith(std::initializer_list<int> rights)
    {
        LoginInfo info;
        info.UserId = 1;
        info.UserName = QStringLiteral("tester");
        for (int k : rights)
            info.Rights[size_t(k)] = true;
        GetCommonInfo()->SetLoginInfo(info);
    }
    static QList<bool> Offered(TOrderSaveOptionFrm& frm)
    {
        QList<bool> out;
        for (int i = 0; i < 6; ++i)
            out << frm.RadioButton(i)->isEnabled();
        return out;
    }
};

// A message service that notes the flag while its box is "up".
class FlagProbe : public MessageRecorder {
public:
    void Information(QWidget* w, const QString& text, const QString& title) override
    {
        flags << ModalMessageFlag();
        MessageRecorder::Information(w, text, title);
        if (throwInside)
            throw std::runtime_error("box failed");
    }
    QList<int> flags;
    bool throwInside = false;
};

} // namespace

TEST_F(SaveOptionTest, GuardedMessageHoldsTheFlagOnlyWhileTheBoxIsUp)
{
    FlagProbe probe;
    EXPECT_EQ(ModalMessageFlag(), 0);
    Msg().ShowMessageGuarded(nullptr, QStringLiteral("保存成功!"));
    EXPECT_EQ(ModalMessageFlag(), 0);
    Msg().Information(nullptr, QStringLiteral("plain"));
    EXPECT_EQ(probe.flags, (QList<int>{1, 0}));
    EXPECT_EQ(probe.Texts(), (QStringList{QStringLiteral("保存成功!"), QStringLiteral("plain")}));

    // A box that ends in an exception still lowers the flag.
    probe.throwInside = true;
    EXPECT_THROW(Msg().ShowMessageGuarded(nullptr, QStringLiteral("x")), std::runtime_error);
    EXPECT_EQ(ModalMessageFlag(), 0);
}

TEST_F(SaveOptionTest, GoodsMovingStatesNeedTheirRights)
{
    struct Case {
        std::initializer_list<int> rights;
        QList<bool> sell; // 88 89 90 91 92 110
        QList<bool> buy;  // 93 94 95 96 97 100
    };
    const QList<bool> all{true, true, true, true, true, true};
    const QList<bool> none{true, true, false, false, false, false};
    const QList<bool> buyNone{true, true, true, false, false, false};
    const Case cases[] = {
        {{}, none, buyNone},
        {{4}, all, buyNone},
        {{34}, all, buyNone},
        {{9}, none, all},
        {{35}, none, all},
        {{4, 9}, all, all},
        {{3, 5, 8, 10, 33, 36}, none, buyNone}, // neighbouring rights grant nothing here
    };
    TSellOrderSaveOptionFrm sell;
    TBuyOrderSaveOptionFrm buy;
    for (const Case& c : cases) {
        LoginWith(c.rights);
        sell.PrepareOption(100);
        buy.PrepareOption(100);
        EXPECT_EQ(Offered(sell), c.sell) << QList<int>(c.rights).size();
        EXPECT_EQ(Offered(buy), c.buy) << QList<int>(c.rights).size();
    }
    // Before any login nothing moving goods is offered.
    GetCommonInfo()->ClearLoginInfo();
    sell.PrepareOption(1);
    EXPECT_EQ(Offered(sell), none);

    // A refused state checked behind the user's back is never taken.
    LoginWith({});
    sell.PrepareOption(50);
    sell.RadioButton(2)->setChecked(true);
    sell.Button1Click();
    EXPECT_FALSE(sell.Confirmed);
    EXPECT_EQ(sell.ChosenState, 88);
    EXPECT_FALSE(msgs.Texts().isEmpty());
}

TEST_F(SaveOptionTest, AmountsFollowTheTotalAndTheTypedPrepaid)
{
    LoginWith({4, 9});
    TSellOrderSaveOptionFrm frm;
    frm.show();

    frm.PrepareOption(85.555f);
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("85.56"));
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("85.56"));
    EXPECT_EQ(frm.Edit3->text(), QStringLiteral("0"));
    EXPECT_FLOAT_EQ(frm.Prepaid, 85.56f);
    EXPECT_EQ(frm.ChosenState, 88);
    EXPECT_FALSE(frm.Confirmed);

    // Typing is refused until the prepaid state is chosen.
    frm.PrepareOption(85);
    frm.Edit2->setFocus();
    QTest::keyClicks(frm.Edit2, QStringLiteral("7"));
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("85"));
    for (QLineEdit* e : {frm.Edit1, frm.Edit3})
        EXPECT_TRUE(e->isReadOnly());

    frm.RadioButton(5)->setChecked(true);
    EXPECT_FALSE(frm.Edit2->isReadOnly());
    frm.Edit2->selectAll();
    QTest::keyClicks(frm.Edit2, QStringLiteral("3a0"));
    EXPECT_EQ(frm.Edit2->text(), QStringLiteral("30"));
    EXPECT_EQ(frm.Edit3->text(), QStringLiteral("55"));
    EXPECT_FLOAT_EQ(frm.Prepaid, 30);
    frm.Button1Click();
    EXPECT_TRUE(frm.Confirmed);
    EXPECT_EQ(frm.ChosenState, 110);
    EXPECT_EQ(frm.result(), int(QDialog::Accepted));

    // More than the total leaves a negative amount open; an empty field is no prepaid.
    frm.PrepareOption(85);
    frm.RadioButton(5)->setChecked(true);
    frm.Edit2->setText(QStringLiteral("100"));
    EXPECT_EQ(frm.Edit3->text(), QStringLiteral("-15"));
    frm.Edit2->clear();
    EXPECT_FLOAT_EQ(frm.Prepaid, 0);
    EXPECT_EQ(frm.Edit3->text(), QStringLiteral("85"));

    // A typed amount is kept when another state is chosen afterwards.
    frm.Edit2->setText(QStringLiteral("20"));
    frm.RadioButton(1)->setChecked(true);
    EXPECT_TRUE(frm.Edit2->isReadOnly());
    EXPECT_FLOAT_EQ(frm.Prepaid, 20);
    frm.Button1Click();
    EXPECT_EQ(frm.ChosenState, 89);

    // Each showing starts afresh.
    frm.PrepareOption(10);
    EXPECT_TRUE(frm.RadioButton(0)->isChecked());
    EXPECT_EQ(frm.ChosenState, 88);
    EXPECT_FALSE(frm.Confirmed);
    EXPECT_FLOAT_EQ(frm.Prepaid, 10);
    frm.hide();
}

TEST_F(SaveOptionTest, LeavingWithoutSavingIsNeverConfirmed)
{
    LoginWith({9});
    TBuyOrderSaveOptionFrm frm;
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("保存选项"));
    EXPECT_EQ(frm.RadioButton(5)->text(), QStringLiteral("我方已收货款未清"));
    {
        ModalScript script;
        script.Then([](QDialog* d) {
            auto& f = static_cast<TBuyOrderSaveOptionFrm&>(*d);
            f.RadioButton(3)->setChecked(true);
            f.Button2->click(); // "返回修改"
            return f.result();
        });
        script.Then([](QDialog* d) {
            auto& f = static_cast<TBuyOrderSaveOptionFrm&>(*d);
            f.RadioButton(5)->setChecked(true);
            f.Edit2->setText(QStringLiteral("12.5"));
            f.Button1->click();
            return f.result();
        });
        script.Then([](QDialog* d) { return d->close() ? d->result() : -1; }); // close box
        frm.ShowOption(40);
        EXPECT_FALSE(frm.Confirmed);
        EXPECT_EQ(frm.ChosenState, 93);
        frm.ShowOption(40);
        EXPECT_TRUE(frm.Confirmed);
        EXPECT_EQ(frm.ChosenState, 100);
        EXPECT_FLOAT_EQ(frm.Prepaid, 12.5f);
        frm.ShowOption(40);
        EXPECT_FALSE(frm.Confirmed);
        EXPECT_EQ(frm.ChosenState, 93);
    }
}

// Each dialog is made once and shown for one new order after another: every showing shows
// its total as a dialog made afresh shows it, whatever was chosen or typed before, and the
// advance it hands back is the amount it shows, also when the total reads as the one before.
TEST_F(SaveOptionTest, EachShowingStartsFromItsOwnTotal)
{
    LoginWith({4, 9});
    struct Case {
        const char* name;
        double firstTotal;
        std::function<void(TOrderSaveOptionFrm&)> firstUse;
        double secondTotal;
        const char* shown; // Edit1 and Edit2 of the second showing
        double prepaid;    // the advance handed back
    };
    const auto leave = [](TOrderSaveOptionFrm& f) { f.Button2->click(); };
    const Case cases[] = {
        {"a total of three decimals after the same total rounded", 85.56, leave, 85.555, "85.56", 85.56},
        {"a typed advance left with 返回修改",
         40,
         [](TOrderSaveOptionFrm& f) {
             f.RadioButton(5)->setChecked(true);
             f.Edit2->setText(QStringLiteral("12.5"));
             f.Button2->click();
         },
         40, "40", 40},
        {"a typed advance confirmed",
         40,
         [](TOrderSaveOptionFrm& f) {
             f.RadioButton(5)->setChecked(true);
             f.Edit2->setText(QStringLiteral("12.5"));
             f.Button1->click();
         },
         40, "40", 40},
        {"another state left with the close box",
         40,
         [](TOrderSaveOptionFrm& f) {
             f.RadioButton(3)->setChecked(true);
             f.close();
         },
         40, "40", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSellOrderSaveOptionFrm sellReused, sellFresh;
        TBuyOrderSaveOptionFrm buyReused, buyFresh;
        for (const auto& [reused, fresh] : {std::pair<TOrderSaveOptionFrm*, TOrderSaveOptionFrm*>{&sellReused, &sellFresh},
                                            {&buyReused, &buyFresh}}) {
            SCOPED_TRACE(reused->objectName().toStdString());
            reused->PrepareOption(c.firstTotal);
            reused->show();
            c.firstUse(*reused);
            reused->PrepareOption(c.secondTotal);
            reused->show();
            fresh->PrepareOption(c.secondTotal);
            fresh->show();
            EXPECT_TRUE(ShowSameFields(reused, fresh));
            EXPECT_EQ(reused->Edit2->text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(reused->Edit3->text(), QStringLiteral("0"));
            EXPECT_FALSE(reused->Confirmed);
            // Confirmed in the state with an advance, typing nothing: the advance shown.
            reused->RadioButton(5)->setChecked(true);
            reused->Button1Click();
            EXPECT_TRUE(reused->Confirmed);
            EXPECT_DOUBLE_EQ(reused->Prepaid, c.prepaid);
            fresh->hide();
        }
    }
}

// Worked from the keyboard: each showing puts the keyboard on the state it has chosen (the
// first), whatever had it the time before, so the arrow keys go on from there and Enter
// saves the state the dialog shows. Before, the keyboard stayed on the state chosen last
// time: two presses of Down then only moved it, and Enter saved the first state.
TEST_F(SaveOptionTest, TheKeyboardStartsOnTheChosenStateEachShowing)
{
    LoginWith({4, 9});
    const auto byKeys = [](int downs) {
        return [downs](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            QApplication::processEvents();
            for (int i = 0; i < downs; ++i) {
                EXPECT_TRUE(d->isAncestorOf(QApplication::focusWidget()));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            d->hide();
            return d->result();
        };
    };
    TSellOrderSaveOptionFrm sell;
    TBuyOrderSaveOptionFrm buy;
    const struct {
        TOrderSaveOptionFrm* frm;
        int states[3]; // after 3, 2 and 0 presses of Down
    } cases[] = {{&sell, {91, 90, 88}}, {&buy, {96, 95, 93}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frm->objectName().toStdString());
        ModalScript script;
        script.Then(byKeys(3));
        script.Then(byKeys(2));
        script.Then(byKeys(0));
        for (int i = 0; i < 3; ++i) {
            c.frm->ShowOption(102);
            EXPECT_TRUE(c.frm->Confirmed);
            EXPECT_EQ(c.frm->ChosenState, c.states[i]);
        }
    }
}
