#pragma once

#include <QString>

// The folder of the running executable, with a trailing "/". Files that live
// "beside the program" are looked up here. Tests point it at a folder of their own.
QString ProgramDir();

// Replaces the program folder for the rest of the process (empty text restores it).
void SetProgramDirOverride(const QString& folder);

// The program's own version, compared against the update server's.
inline constexpr const char* kProgramVersion = "2.0.5.7";
