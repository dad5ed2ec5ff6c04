#pragma once

#include <QString>

// The text without any blank (" "); other white space stays.
QString RemoveBlanks(const QString& text);

// 6 to 16 characters, each an ASCII letter, a digit or one of _ . ! @ # $ & * -.
bool IsValidPassword(const QString& password);

// A name of ASCII letters, digits, "-", "_" and ".", then "@", one lower-case label of letters
// and digits, a suffix of two or three lower-case letters and at most one more two-letter suffix.
bool IsValidEmail(const QString& email);

// Messages shared by the account dialogs.
inline constexpr const char* kPasswordRuleMessage = "密码需由6-16位数字,字母,符号(._!@#$&*-)组成!";
inline constexpr const char* kPasswordsDifferMessage = "密码不一致!";
