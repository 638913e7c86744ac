// The data layer's own test program: it links vendrel_data alone, so a widget reached
// from a data-access source (an include of QtWidgets outside ui/) fails its build.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
