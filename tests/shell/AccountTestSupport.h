#pragma once

#include "cloud/StandinTest.h"

#include <QString>

class QWidget;

namespace shelltest {

// The stand-in in-process, no signed-in user and the real network state: what the account
// dialogs and the toolbar start from.
class AccountTest : public StandinTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Types text into the child edit whose object name is the id.
void TypeInto(QWidget& dialog, int id, const QString& text);
// Clicks the child button whose object name is the id.
void ClickButton(QWidget& dialog, int id);

} // namespace shelltest
