// Shared main of every test binary: a private sandbox folder per process and a
// QApplication on the offscreen platform.
#include "support/Sandbox.h"

#include <QApplication>
#include <QDir>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const QString sandbox = qvtest::EnterSandbox();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rc = RUN_ALL_TESTS();
    if (!std::getenv("QV_KEEP_SANDBOX"))
        QDir(sandbox).removeRecursively();
    return rc;
}
