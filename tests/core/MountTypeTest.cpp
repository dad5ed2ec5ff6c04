#include "core/MountType.h"

#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QByteArray TypeOfFileIn(const QString& folder)
{
    const int descriptor = ::open(QFile::encodeName(folder + QStringLiteral("/probe")).constData(),
                                  O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    const QByteArray type = MountTypeOf(descriptor);
    ::close(descriptor);
    return type;
}

// The type is the one of the mount that holds the file, not of the folders around it: a file
// system mounted over a folder tells its own.
TEST(MountType, IsTheTypeOfTheMountThatHoldsTheFile)
{
    const QString outside = qvtest::MakeTempFolder();
    const QString mounted = qvtest::MakeTempFolder();
    const qvtest::ChildEnd end = qvtest::RunInChild([&]() -> QByteArray {
        if (!qvtest::MountSmallFileSystem(mounted, 1 << 20))
            return "no mounts";
        return TypeOfFileIn(mounted) + ' ' + (TypeOfFileIn(outside).isEmpty() ? "unknown" : "known");
    });
    if (end.report == "no mounts")
        GTEST_SKIP() << "this system gives a process no mounts of its own";
    EXPECT_EQ(end.report.toStdString(), "tmpfs known");
    EXPECT_EQ(MountTypeOf(-1), QByteArray());
}

} // namespace
