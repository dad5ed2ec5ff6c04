#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

// Every message box of the program goes through here, captioned "Wendaro",
// so that tests can record and answer them.
inline constexpr const char* kProductTitle = "Wendaro";

// Returns the button pressed (a QMessageBox::StandardButton).
int ShowMessageBox(QWidget* parent, const QString& text,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                   QMessageBox::Icon icon = QMessageBox::Information);

// An error with only OK, shown with the critical icon.
void ShowErrorBox(QWidget* parent, const QString& text);

// A hook that answers in place of the real box; empty restores the real box.
using MessageBoxHook =
    std::function<int(const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)>;
void SetMessageBoxHook(MessageBoxHook hook);
