/*
 * Wraps the cloud form post so a request reads the parsed answer only when it is JSON; otherwise
 * the request returns -1 and leaves "msg" alone.
 */
#include "cloud/FormRequest.h"

bool SendCloudForm(const char* path, const QString& body, ApiAnswer& answer)
{
    PostCloudForm(QString::fromLatin1(path), body, answer);
    return answer.isJson;
}

int PostForCode(const char* path, const QString& body)
{
    ApiAnswer answer;
    return SendCloudForm(path, body, answer) ? answer.code : -1;
}

int PostWithMsgOnFailure(const char* path, const QString& body, QString& message)
{
    ApiAnswer answer;
    if (!SendCloudForm(path, body, answer))
        return -1;
    CopyMsgUnlessSuccess(answer, message);
    return answer.code;
}
