#include "support/HeldScannerLibrary.h"

#include "platform/scanner/ScannerLibraryLock.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace qvtest {

bool RunWhileScannerHeld(const std::function<void()>& action, const std::function<void()>& meanwhile)
{
    // Taken on the UI thread, so that the timer below (on the same thread) may let it go.
    std::optional<ScannerLibraryLock> held(std::in_place);
    bool returned = false;
    bool served = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (ScannerLibraryLock::Waiting() == 0) {
            if (returned) // a lookup on the UI thread went in and ended; nothing more comes
                poll.stop();
            return;
        }
        poll.stop();
        served = true;
        if (meanwhile)
            meanwhile();
        held.reset();
    });
    poll.start();
    action();
    returned = true;
    while (poll.isActive())
        QCoreApplication::processEvents();
    held.reset();
    EXPECT_TRUE(served) << "no lookup waited for the library while the UI thread ran";
    return served;
}

} // namespace qvtest
