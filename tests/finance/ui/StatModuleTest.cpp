#include "support/ProgramTest.h"

#include "core/ui/MainFrm.h"
#include "core/ui/kit/YearList.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>

namespace {

class StatModuleTest : public StartedProgramTest {};

// A new user opens every entry of the statistics menu: each opens its window, on this
// year, without a message.
TEST_F(StatModuleTest, EveryStatisticsEntryOpensItsWindowOnThisYear)
{
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("admin")));
    TMainFrm* main = Main();
    ASSERT_NE(main, nullptr);
    const QStringList expected = {QStringLiteral("PdtSellByPdtCodeFrm"), QStringLiteral("PdtSellByDateFrm"),
                                  QStringLiteral("PdtSellByClientTypeFrm"), QStringLiteral("ProfitByDateFrm"),
                                  QStringLiteral("PdtCountChartFrm"), QStringLiteral("ProfitTblFrm"),
                                  QStringLiteral("AssetsLiabilitiesTblFrm")};
    ModalScript dialogs;
    QStringList opened;
    QList<int> years;
    for (int s = 0; s < expected.size(); ++s)
        dialogs.Then([&](QDialog* d) {
            opened << d->objectName();
            d->show(); // the script stands in for the modal run: show it as that would
            auto* year = d->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
            years << (year && d->objectName() != QStringLiteral("PdtCountChartFrm") ? SelectedYear(year) : 0);
            d->close();
            return 0;
        });
    for (int s = 0; s < expected.size(); ++s)
        main->MenuItemClick(8, s);
    EXPECT_EQ(opened, expected);
    const int y = QDate::currentDate().year();
    EXPECT_EQ(years, (QList<int>{y, y, y, y, 0, y, y}));
    EXPECT_TRUE(msgs.Texts().isEmpty()) << msgs.Texts().join(u'\n').toStdString();
}

} // namespace
