#pragma once

#include "../cloud/StandinTest.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalWatcher.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

// The settings dialog's pages against the in-process stand-in: signed in as the super
// administrator, the settings object freshly loaded from the organisation, message boxes recorded.
// Any transfer a screen starts on the UI thread fails the test.
class AdminTest : public StandinTest {
public:
    // The per-user settings file.
    static QString SettingsFilePath();

protected:
    void SetUp() override;
    void TearDown() override;

    // The stand-in's fixed clock, set before anything asks for the server time.
    virtual std::int64_t FixedTimeMs() const { return 1685577600000; } // 2023-06-01, no leap year
    // Runs `action` on the next modal dialog of type T once it shows (with a timer).
    template <class T> static void WhenModalShows(std::function<void(T&)> action)
    {
        qvtest::WhenModalShows<T>(std::move(action));
    }

    std::unique_ptr<qvtest::MessageBoxRecorder> m_boxes;
};
