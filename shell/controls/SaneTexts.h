#pragma once

#include <QString>

// A text of a SANE driver (an option's title or description, a choice) as SANE's own message
// catalogue "sane-backends" translates it for the process's message language; the text itself
// where the catalogue has no entry or is not installed.
QString SaneText(const QString& text);
