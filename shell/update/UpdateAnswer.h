#pragma once

#include <QString>
#include <optional>

// The update server's answer to the version query: "<lead><version>_<flag>#<size>", for example
// "V2.0.5.8_1#12". The text before "#" is the installer's name stem.
struct UpdateAnswer {
    QString stem;        // "V2.0.5.8_1"
    QString version;     // "2.0.5.8"
    bool forced = false; // the flag is "1"
    qint64 sizeMb = 0;   // the installer's size in megabytes
};

// The one parser of that answer (start-up, toolbar and About box all use it). Anything that does
// not have exactly that shape gives nothing; surrounding blanks and line ends are ignored.
std::optional<UpdateAnswer> ParseUpdateAnswer(const QString& answer);

// The installer's file name for a stem: "setup" + stem + ".exe".
QString InstallerFileName(const QString& stem);

// A name taken from the server may only be a plain file name: [0-9A-Za-z._-]+ without "..".
bool IsSafeInstallerName(const QString& name);
