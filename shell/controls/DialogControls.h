#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Controls of the small choice and confirmation dialogs, named by their control ids.

// A red, word-wrapped text line (prompts and warnings).
QLabel* MakeRedLine(QWidget* parent, int id);
// The red line that reports a refused input in place of a message box; hidden until shown.
QLabel* MakeWarningLine(QWidget* parent, int id);
void ShowWarning(QLabel* line, const QString& text);
// A push button that Enter never presses by itself.
QPushButton* MakeIdButton(QWidget* parent, int id, const QString& text);
// A plain label and a one-line edit, named by their control ids.
QLabel* MakeIdLabel(QWidget* parent, int id, const QString& text);
QLineEdit* MakeIdEdit(QWidget* parent, int id);
