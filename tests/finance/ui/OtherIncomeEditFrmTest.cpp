// The other-income entry window: a saved income reaches the income statement; bad
// amounts are refused with a message and write nothing.
#include "core/CommonInfo.h"
#include "core/ui/kit/ComboFill.h"
#include "finance/FinanceDao.h"
#include "finance/ui/OtherIncomeEditFrm.h"
#include "support/SeenInput.h"
#include "support/ShownState.h"
#include "support/ShownWindow.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Each test starts from a logged-in admin and at least one income type, and counts on OtherIncome
// holding no rows before its own saves, since the first save is expected to make Rows() exactly 1.
class OtherIncomeEditFrmTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The type is added only when no 'IncomeType' code exists, so a database that already has
        // types gets no duplicate.
        if (Count(QStringLiteral("SELECT COUNT(*) FROM Codes WHERE Code = 'IncomeType'")) == 0)
            Exec(QStringLiteral("INSERT INTO Codes (Code, ShortName, FullName) VALUES ('IncomeType', '', '租金收入')"));
        // The lists are reloaded after the insert so that they hold the type just added; without
        // this, ComboBox1 could come up empty and the first assertion below would stop the test.
        GetCommonInfo()->LoadCommonLists();
        LogInAsAdmin();
    }
    int Rows() { return Count(QStringLiteral("SELECT COUNT(*) FROM OtherIncome")); }
};

TEST_F(OtherIncomeEditFrmTest, SavedIncomeAppearsInTheIncomeStatement)
{
    TOtherIncomeEditFrm frm;
    frm.FormShow();
    ASSERT_GT(frm.ComboBox1->count(), 0);
    EXPECT_EQ(frm.ComboBox1->currentIndex(), -1); // no type chosen at first
    EXPECT_GE(GetComboId(frm.ComboBox2), 0);      // the logged-in user handles it
    frm.ComboBox1->setCurrentIndex(0);
    // The spaces around the amount are deliberate: the window must trim them and still accept
    // 123.45.
    frm.Edit1->setText(QStringLiteral(" 123.45 "));
    frm.Memo1->setPlainText(QStringLiteral("场地出租"));
    msgs.Clear();
    ASSERT_TRUE(frm.Button1Click());
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT Rem FROM OtherIncome")).toString(), QStringLiteral("场地出租"));
    EXPECT_EQ(Value(QStringLiteral("SELECT OperatorId FROM OtherIncome")).toInt(), GetComboId(frm.ComboBox2));

    const QDate today = QDate::currentDate();
    // A today-to-today income statement is read. Its columns are not assumed, so each row is
    // scanned for any value within half a cent of 123.45. Counted rows times 123.45 must then
    // equal their sum.
    const SqlFragment f = FinanceDao().GetIncomeSql(today, today, 0, -1);
    QSqlQuery q = BaseDao().SelectNew(f.sql, f.params);
    double sum = 0;
    int rows = 0;
    while (q.next()) {
        for (int i = 0; i < q.record().count(); ++i) {
            if (qAbs(q.value(i).toDouble() - 123.45) < 0.005) {
                ++rows;
                sum += q.value(i).toDouble();
                break;
            }
        }
    }
    EXPECT_GE(rows, 1);
    EXPECT_NEAR(sum, 123.45 * rows, 0.005);

    // The values stay: the same entry can be saved again.
    ASSERT_TRUE(frm.Button1Click());
    EXPECT_EQ(Rows(), 2);
}

TEST_F(OtherIncomeEditFrmTest, BadEntriesAreRefusedAndWriteNothing)
{
    struct Case {
        bool chooseType;
        QString amount;
        QString message;
    };
    // The type is checked before the amount: the first case has a valid "10" and is still refused
    // for the type. Blank and space-only amounts count as missing. A lone sign, a lone point,
    // trailing letters and an exponent too large for a double count as badly formed.
    const Case cases[] = {
        {false, QStringLiteral("10"), QStringLiteral("请选择收入类型")},
        {true, QString(), QStringLiteral("您还未输入收入金额")},
        {true, QStringLiteral("   "), QStringLiteral("您还未输入收入金额")},
        {true, QStringLiteral("-"), QStringLiteral("收入金额格式有误,请输入数字!")},
        {true, QStringLiteral("."), QStringLiteral("收入金额格式有误,请输入数字!")},
        {true, QStringLiteral("12abc"), QStringLiteral("收入金额格式有误,请输入数字!")},
        {true, QStringLiteral("1e999"), QStringLiteral("收入金额格式有误,请输入数字!")},
    };
    for (const Case& c : cases) {
        // A new window for each case keeps one case's type and amount from carrying into the next.
        TOtherIncomeEditFrm frm;
        frm.FormShow();
        frm.ComboBox1->setCurrentIndex(c.chooseType ? 0 : -1);
        frm.Edit1->setText(c.amount);
        msgs.Clear();
        EXPECT_FALSE(frm.Button1Click()) << c.amount.toStdString();
        EXPECT_EQ(msgs.Texts(), QStringList{c.message}) << c.amount.toStdString();
        EXPECT_EQ(Rows(), 0) << c.amount.toStdString();
    }
}

// An amount of -8.5 is accepted when writes succeed (see the next test), so here the refusal can
// only come from the failed write, and the only message must be the failure text.
TEST_F(OtherIncomeEditFrmTest, FailedWriteShowsNoSuccessText)
{
    TOtherIncomeEditFrm frm;
    frm.FormShow();
    frm.ComboBox1->setCurrentIndex(0);
    frm.Edit1->setText(QStringLiteral("-8.5"));
    FailWrites(QStringLiteral("OtherIncome"));
    msgs.Clear();
    EXPECT_FALSE(frm.Button1Click());
    ASSERT_EQ(msgs.Texts().size(), 1);
    EXPECT_TRUE(msgs.Last().startsWith(QStringLiteral("保存收入失败: "))) << msgs.Last().toStdString();
    EXPECT_FALSE(msgs.Texts().contains(QStringLiteral("保存成功!")));
}

TEST_F(OtherIncomeEditFrmTest, NegativeAmountIsStoredNegative)
{
    TOtherIncomeEditFrm frm;
    frm.FormShow();
    frm.ComboBox1->setCurrentIndex(0);
    frm.Edit1->setText(QStringLiteral("-8.5"));
    ASSERT_TRUE(frm.Button1Click());
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT IncomeAmount FROM OtherIncome")).toDouble(), -8.5);
}

// Within a showing the values stay after a save. Shown again, the date is today's and the
// logged-in user handles it, as in a window made afresh; the type, amount and remark stay
// as the user left them, and "确定" books them as shown.
TEST_F(OtherIncomeEditFrmTest, ShownAgainTheTypeAmountAndRemarkStay)
{
    TOtherIncomeEditFrm frm;
    ShowWindow(&frm);
    // The last type is chosen rather than index 0, so that the type that is kept is one other than
    // the one the other tests pick.
    const QString type = frm.ComboBox1->itemText(frm.ComboBox1->count() - 1);
    ChooseSeen(frm.ComboBox1, type);
    TypeSeen(frm.Edit1, QStringLiteral("123.45"));
    TypeSeen(frm.Memo1, QStringLiteral("场地出租"));
    msgs.Clear();
    ASSERT_TRUE(PressShown(frm.Button1));
    ASSERT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    // The date is moved three days back before hiding, so seeing today's date again proves the
    // date is reset on each showing.
    frm.DateTimePicker1->setDate(QDate::currentDate().addDays(-3));
    const QStringList left = ShownState(&frm);
    frm.hide();

    ShowWindow(&frm);
    TOtherIncomeEditFrm fresh;
    ShowWindow(&fresh);
    // These widgets keep the user's values. Every other shown line must match a fresh window, and
    // these must match what was left before hiding.
    const QStringList kept{QStringLiteral("ComboBox1"), QStringLiteral("Label6"), QStringLiteral("Edit1"),
                           QStringLiteral("Memo1")};
    const QStringList shown = ShownState(&frm);
    EXPECT_TRUE(SameShown(LinesBesides(ShownState(&fresh), kept), LinesBesides(shown, kept)));
    EXPECT_TRUE(SameLines(LinesOf(left, kept), LinesOf(shown, kept)));
    EXPECT_EQ(frm.ComboBox1->currentText(), type);
    EXPECT_EQ(frm.DateTimePicker1->date(), QDate::currentDate());
    msgs.Clear();
    ASSERT_TRUE(PressShown(frm.Button1));
    EXPECT_EQ(msgs.Texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(Rows(), 2);
    // Both saves must have booked the same type, remark and amount, so the re-shown values are the
    // ones actually saved.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM OtherIncome WHERE IncomeType = ? AND Rem = '场地出租' "
                                   "AND ABS(IncomeAmount - 123.45) < 0.005"),
                    {GetComboId(frm.ComboBox1)})
                  .toInt(),
              2);
    frm.hide();
    fresh.hide();
}

} // namespace
