#pragma once

#include "core/records/CompanyInfo.h"
#include "core/records/DepartmentInfo.h"

#include <QList>
#include <QString>

// Registering a new organisation with its administrator, and the organisation's directory.
// Each returns -1 when the answer is not JSON, otherwise its "code".
class CRegistrationRequests {
public:
    // On success sessionId gets the SMS session ("data"); otherwise msg gets the message.
    static int GetAdminMobileCode(const QString& userPhone, QString& sessionId, QString& msg);
    // msg unless the answer succeeded.
    static int AdminRegister(const QString& orgName, const QString& dutyNo, const QString& address,
                             const QString& orgMobile, const QString& openingBank, const QString& accountNo,
                             const QString& email, const QString& userPhone, const QString& mobileCode,
                             const QString& sessionId, const QString& userName, const QString& passwd,
                             QString& msg);
    // The lists are cleared first and filled on code 0 (orgId and orgName of each company).
    static int GetOrganizations(QList<CompanyInfo>& list, int orgId);
    static int QueryDepartments(QList<DepartmentInfo>& list, int orgId);
};
