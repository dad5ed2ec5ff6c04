/*
 * Posts one invoice's text to an organisation's own receiving address and reads back a short JSON
 * reply. The answer is screened by size and for the success marker before it is parsed, and "msg"
 * is handed back only for code 0.
 */
#include "cloud/requests/CDataPushRequests.h"

#include "cloud/CHttpsCommonBase.h"
#include "cloud/CloudUrl.h"
#include "cloud/CurlTransfer.h"
#include "core/Conversions.h"
#include "core/JsonAccess.h"

int CDataPushRequests::PushData(const QString& baseAddress, const QString& data, const QString& type,
                                const QString& hasImg, QString& message)
{
    // Cleared first so that a push refused before any transfer is never taken for a cut transfer.
    CurlTransfer::ForgetLastTransfer();
    const QString url = baseAddress + QStringLiteral("/pushData");
    std::string answer;
    // A refused address leaves answer empty. The marker check below then fails, giving -1 with
    // "UpLoad Error!".
    if (CheckTransferUrl(url, PlainHttp::Allowed) == UrlVerdict::Ok) {
        // The receiving system reads the standard Base64 alphabet; type and hasImg go as they are.
        const QString body = QStringLiteral("data=") + QString::fromLatin1(Base64Encode(UniToUTF8(data))) +
                             QStringLiteral("&type=") + type + QStringLiteral("&hasImg=") + hasImg +
                             QStringLiteral("&mome=''&format=json");
        answer = CHttpsCommonBase::GetPushAPIData(url, body);
    }
    if (answer.size() > kMaxAcceptedAnswerBytes || answer.find("成功") == std::string::npos) {
        message = QStringLiteral("UpLoad Error!");
        return -1;
    }
    Json::Value root;
    // An accepted answer that is not JSON returns -1 and leaves message unchanged.
    if (!JsonParseString(answer, root))
        return -1;
    const int code = JsonGetInt(root, "code");
    message = code == 0 ? JsonGetCString(root, "msg") : QString();
    return code;
}
