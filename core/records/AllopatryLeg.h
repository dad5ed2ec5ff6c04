#pragma once

#include <QString>
#include <QStringList>

// One travel leg of a travel invoice or reimbursement form.
struct AllopatryLeg {
    int invId = 0;     // the invoice row the leg belongs to
    QString leaveDate; // "yyyy-MM-dd"
    QString from;
    QString arriveDate; // "yyyy-MM-dd"
    QString to;
    QString vehicle;
    int invCount = 0;
    QString amount;
    QStringList extra; // working data of the screens; never sent

    bool operator==(const AllopatryLeg&) const = default;
};
