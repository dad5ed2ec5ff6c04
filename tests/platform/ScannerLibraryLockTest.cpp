#include "platform/scanner/ScannerLibraryLock.h"
#include "platform/scanner/SaneSession.h"
#include "platform/scanner/ScannerDiscovery.h"
#include "support/SaneTestConfig.h"

#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

// The library frees and rebuilds its device list inside a listing: a listing on one thread (the
// window's) must wait while another (a scan worker) is inside the library, whoever the callers are.
TEST(ScannerLibraryLock, ACallerWaitsWhileAnotherThreadIsInTheLibrary)
{
    qvtest::UseSaneTestBackend(2);
    ASSERT_TRUE(SaneSession::Instance().Start());
    const auto whileHeld = [](const std::function<void()>& call) {
        std::optional<ScannerLibraryLock> inside(std::in_place); // as a worker in the middle of a page
        std::atomic<bool> done{false};
        std::thread other([&] {
            call();
            done = true;
        });
        while (ScannerLibraryLock::Waiting() == 0 && !done)
            std::this_thread::yield();
        EXPECT_FALSE(done) << "the call went into the library beside the other caller";
        inside.reset();
        other.join();
        EXPECT_TRUE(done);
    };
    QString model;
    whileHeld([&] { FindConnectedScanner(model); });
    EXPECT_EQ(model, "frontend-tester");
    whileHeld([] { EXPECT_TRUE(SaneSession::Instance().OpenSource("frontend-tester")); });
    ASSERT_NE(SaneSession::Instance().Source(), nullptr);
    whileHeld([] { EXPECT_FALSE(SaneSession::Instance().Source()->Options().isEmpty()); });
    whileHeld([] { WT_TwainScanEnd(); });
    EXPECT_FALSE(SaneSession::Instance().IsStarted());
}
