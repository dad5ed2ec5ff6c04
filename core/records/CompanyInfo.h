#pragma once

#include <QString>

// One company of the organisation as the cloud service lists it.
struct CompanyInfo {
    int setId = 0;
    int orgId = 0;
    QString orgName;
    QString dutyNo; // taxpayer identification number
    QString accountNo;
    QString openingBank;
    QString address;
    QString mobile;
    QString createTime;
    QString email;

    bool operator==(const CompanyInfo&) const = default;
};
