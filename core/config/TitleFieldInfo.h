#pragma once

#include <QString>

// One list-column definition. List numbers: 1 purchase input, 2 capture and management,
// 3 reimbursement forms, 4 approval.
struct TitleFieldInfo {
    int id = 0; // the server's id; the column files do not keep it
    QString FieldNameEN;
    QString FieldNameCN;
    int CategoryID = 0;
    QString CategoryCN;
    int bShow = 0; // bit n-1: shown in list n
    int bVisible = 0;
    QString strVisible; // character n-1 is "1" when offered in list n
    QString OrderIndex; // three digits per list number: the position in that list

    bool operator==(const TitleFieldInfo&) const = default;
};
