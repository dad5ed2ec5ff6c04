#pragma once

#include <QString>

// The program's own version text, "2.0.5.7".
QString GetAppVersion();

// What the last update query found (the installer's stem and size live in core/Folders.h:
// g_strUpdateFileName, g_strUpdateFileSize). Written on the user-interface thread only.
extern QString g_strServerVersion; // dotted; empty when nothing newer is known
extern int g_nForceUpdate;         // 1 when the server asks for the update at start-up

enum class UpdateCheck {
    Failed,   // no answer at all
    UpToDate, // an answer, but nothing newer (a malformed answer counts as this)
    Newer,    // newer, offered through the toolbar and the About box
    Forced,   // newer and forced: start-up runs the update before anything else
};

// Reads an answer of the version query into the values above and says what it means.
UpdateCheck ApplyUpdateAnswer(const QString& answer);

// True when the last answer named a version newer than the program's.
bool IsUpdateAvailable();
