// GoogleTest main for suites that need a Qt event loop (QCoreApplication).
// Coroutines are driven with QCoro::waitFor, which spins a nested loop.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
