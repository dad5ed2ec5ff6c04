#pragma once

#include <QString>

// The login key that the cloud service issued for one mobile number.
struct LoginKeyInfo {
    QString Mobile;
    QString Key;

    bool operator==(const LoginKeyInfo&) const = default;
};
