/*
 * Like the form request, but copies "msg" from every JSON answer, successful or not. A non-JSON
 * answer gives -1.
 */
#include "cloud/MsgRequest.h"

#include "cloud/FormRequest.h"

bool SendWithMsg(const char* path, const QString& body, QString& msg, ApiAnswer& answer)
{
    if (!SendCloudForm(path, body, answer))
        return false;
    msg = answer.Msg();
    return true;
}

int PostWithMsg(const char* path, const QString& body, QString& msg)
{
    ApiAnswer answer;
    return SendWithMsg(path, body, msg, answer) ? answer.code : -1;
}
