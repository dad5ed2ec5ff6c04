#pragma once

#include "cloud/ApiAnswer.h"
#include "cloud/requests/CloudForm.h"

#include <QString>

// Posts body to the cloud path and parses the answer; false when the answer is not JSON (the
// request then returns -1 and changes nothing).
bool SendCloudForm(const char* path, const QString& body, ApiAnswer& answer);

// A request whose result is its code alone: -1 for an answer that is not JSON, else "code".
int PostForCode(const char* path, const QString& body);

// A request that hands "msg" back only when the answer did not succeed.
int PostWithMsgOnFailure(const char* path, const QString& body, QString& message);

inline void CopyMsgUnlessSuccess(const ApiAnswer& answer, QString& message)
{
    if (!answer.IsSuccess())
        message = answer.Msg();
}
