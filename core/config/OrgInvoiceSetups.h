/*
 * Holds the organisation's invoice settings as plain values: the int flags start at 0, the lists
 * and texts start empty.
 */
#pragma once

#include "core/config/FeeTypeInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// The organisation's invoice settings; each member bears the JSON key it is read from.
struct OrgInvoiceSetups {
    QStringList orgBlacklist;
    QStringList goodsBlacklist;
    int disHead = 0;
    int crossOrgInput = 0;
    int openOrgBlacklist = 0;
    int openGoodsBlacklist = 0;
    int redChapterDetection = 0;
    int repeatEntry = 0;
    int openCheckLaw = 0;
    int bCheckCrossYear = 0;
    QString checkCrossYear; // "MM-dd"
    int falsePrint = 0;
    int setId = 0;
    int openVersuccessClear = 0;
    int openVererrorAgain = 0;
    int payeeSwitch = 0;
    int subsidyTicket = 0;
    int returnVoucher = 0;
    int openMome = 0;
    QString mome;
    QList<FeeTypeInfo> feeTypelist;

    // The defaulted comparison includes the nested fee types, so a single changed rule value makes
    // two setups unequal.
    bool operator==(const OrgInvoiceSetups&) const = default;
};
