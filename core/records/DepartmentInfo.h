#pragma once

#include <QString>

// One department of an organisation as the cloud service lists it.
struct DepartmentInfo {
    int orgId = 0;
    int depId = 0;
    QString department;
    QString createTime;

    bool operator==(const DepartmentInfo&) const = default;
};
