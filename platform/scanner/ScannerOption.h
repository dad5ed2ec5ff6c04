#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// One setting a scanner offers, as its driver describes it.
struct ScannerOption {
    enum class Kind { Bool, Int, Fixed, String };

    QString name;  // the driver's key ("resolution")
    QString title; // the driver's label
    QString description;
    Kind kind = Kind::Int;
    QString unit; // "dpi", "mm", "%", "µs" or empty
    // A range (minimum, maximum, step; step 0 = any value) or a list of choices; neither when free.
    bool hasRange = false;
    double minimum = 0, maximum = 0, step = 0;
    QStringList choices; // texts of the allowed values, for lists
    QVariant value;      // bool, int, double or QString by kind
};
