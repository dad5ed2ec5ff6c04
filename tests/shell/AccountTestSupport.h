#pragma once

#include "cloud/StandinTest.h"
#include "support/UiThreadTransfers.h"

#include <QString>

class QWidget;

namespace shelltest {

// The stand-in in-process, no signed-in user and the real network state: what the account
// dialogs and the toolbar start from. Any transfer the UI thread starts fails the test.
class AccountTest : public StandinTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Signs in as a seeded user from a thread of its own, as the UI-thread check wants.
    UserInfo SignedIn(const char* mobile);
    StandinFaults& Faults() { return Standin().Faults(); }

private:
    qvtest::FailUiThreadTransfers m_uiThreadCheck;
};

// Types text into the child edit whose object name is the id.
void TypeInto(QWidget& dialog, int id, const QString& text);
// Clicks the child button whose object name is the id.
void ClickButton(QWidget& dialog, int id);

} // namespace shelltest
