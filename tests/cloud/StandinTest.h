#pragma once

#include "cloud/UserInfo.h"
#include "standin/StandinServer.h"
#include "support/UiThreadTransfers.h"

#include <QString>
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

    // Screen tests: from now on, until the test ends, a transfer started on the UI thread fails it.
    void WatchUiThreadTransfers() { m_transferCheck.emplace(); }

    // The cross-year deadline ("MM-dd") the stand-in judges the seeded organisation's invoices by;
    // empty: the check is off.
    static void SetServiceCrossYear(StandinServer& server, const char* monthDay);
    void SetServiceCrossYear(const char* monthDay) { SetServiceCrossYear(*m_server, monthDay); }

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
