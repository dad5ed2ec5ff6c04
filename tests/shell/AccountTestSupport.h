#pragma once

#include "cloud/StandinTest.h"

#include <QString>

class QWidget;

namespace shelltest {

// The stand-in in-process, no signed-in user and the real network state: what the account
// dialogs and the toolbar start from. Any transfer the UI thread starts fails the test.
class AccountTest : public StandinTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Signs in as a seeded user: the test's own request, which the UI-thread check lets pass.
    UserInfo SignedIn(const char* mobile);
    StandinFaults& Faults() { return Standin().Faults(); }
};

// Types text into the child edit whose object name is the id.
void TypeInto(QWidget& dialog, int id, const QString& text);
// Clicks the child button whose object name is the id.
void ClickButton(QWidget& dialog, int id);

} // namespace shelltest
