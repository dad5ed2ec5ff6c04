#pragma once

#include <QString>
#include <QStringList>

// One line of a travel form's fee summary.
struct ReimbFeeLine {
    QString invIds; // invoice row ids joined by ","
    QString feeType;
    int invCount = 0;
    QString amount;    // a plain decimal number
    QStringList extra; // working data of the screens; never sent

    bool operator==(const ReimbFeeLine&) const = default;
};
