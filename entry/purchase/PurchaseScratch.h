#pragma once

#include <QString>

// A new empty file in the per-user scratch folder, named by the local time to the millisecond
// ("yyyyMMddhhmmss" and the milliseconds) with extension (".jpg"); made exclusively, so two
// callers never share one. Empty when none could be made.
QString NewScratchFile(const QString& extension);
