#pragma once

#include "cloud/UserInfo.h"
#include "standin/StandinServer.h"
#include "support/UiThreadTransfers.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// Starts the stand-in in-process on free loopback ports (state in a fresh temporary folder, the
// committed seed) and points the cloud client at its plain HTTP address, with its authority as
// the extra CA file.
class StandinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    StandinServer& Standin() { return *m_server; }
    StandinState& State() { return m_server->State(); }
    StandinRecorder& Recorder() { return m_server->Recorder(); }

    // Sends the client to the HTTPS address instead.
    void UseHttps();
    // Signs in as a seeded user (password "demo1234") through the client; fails the test otherwise.
    UserInfo SignInAs(const QString& mobile);

    // Registers a new organisation with its super administrator at adminMobile (password
    // "demo1234"), as the client registers one; fails the test otherwise.
    void RegisterOrganisation(const char* adminMobile);

    // Runs action with the answers on path held; a timer on the UI thread lets them go once a
    // request waits there, which it can only while action waits without holding that thread.
    // meanwhile, when given, runs in that timer first, to look at the screen during the wait. True
    // when the timer ran while the request waited.
    bool ReleasedWhileWaiting(const std::string& path, const std::function<void()>& action,
                              const std::function<void()>& meanwhile = {});

    // Screen tests: from now on, until the test ends, a transfer started on the UI thread fails it.
    void WatchUiThreadTransfers() { m_transferCheck.emplace(); }
    // Requests the test itself sends (seeding, signing in) while that check is on: not counted.
    template <class F> auto FromTestThread(F requests)
    {
        const bool watching = m_transferCheck.has_value();
        m_transferCheck.reset();
        struct Again {
            std::optional<qvtest::FailUiThreadTransfers>& check;
            bool watching;
            ~Again()
            {
                if (watching)
                    check.emplace();
            }
        } again{m_transferCheck, watching};
        return requests();
    }

    // Starts another stand-in with options of the test's choosing (state folder filled in).
    static std::unique_ptr<StandinServer> StartStandin(StandinOptions options = {});

    static constexpr const char* kAdmin = "13800000001";
    static constexpr const char* kManager = "13800000002";
    static constexpr const char* kFinance = "13800000003";
    static constexpr const char* kEmployee = "13800000004";
    static constexpr const char* kInvited = "13800000005";

private:
    std::unique_ptr<StandinServer> m_server;
    std::optional<qvtest::FailUiThreadTransfers> m_transferCheck;
};
