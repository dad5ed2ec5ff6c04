/*
 * Carries the cloud client's form posts over a curl transfer. Each entry point first checks that
 * the host is online and that the URL passes the transfer check. It then posts a GBK-encoded form
 * body with its headers, and either maps the transfer's failure class to a canned or empty answer
 * or decodes the reply. GetYantoroAPIData and GetYantoroAPIData_Pro share the decoding step, which
 * traces the answer and runs the forced-logout test. GetPushAPIData skips that step and caps both
 * the answer's size and the overall time. Http_file_upload gathers a multipart upload's reply into
 * the client's m_response through WriteResponseData.
 */
#include "cloud/CHttpsCommonBase.h"

#include "cloud/ClientAnswers.h"
#include "cloud/CloudEndpoints.h"
#include "cloud/CloudSession.h"
#include "cloud/CloudUrl.h"
#include "cloud/CurlTransfer.h"
#include "cloud/FileUpload.h"
#include "cloud/ForcedLogout.h"
#include "cloud/InternetState.h"
#include "core/Conversions.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/LogRedaction.h"

#include <QFile>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

const char* const kAgent = "HttpFilePOSTer";

void Log(const QString& text)
{
    WriteLog(GetLogFilePath(), text);
}

// Writes only while cloud tracing is on, and passes the text through RedactSecrets first.
void Trace(const QString& text)
{
    if (IsCloudTraceOn())
        Log(RedactSecrets(text));
}

QString HostOf(const QString& url)
{
    return QUrl(url).host();
}

std::string TokenHeader()
{
    // Here the token goes through the wire encoding. UploadTokenHeader sends it as Base64 of its
    // UTF-8 bytes instead.
    return "accessToken:" + EncodeWireValue(CloudAccessToken()).toStdString();
}

// The outcome of one form exchange.
struct Exchange {
    CURLcode code = CURLE_OK;
    CurlTransfer::Failure failure = CurlTransfer::Failure::None;
    std::string error;
    std::string answer;
};

Exchange PostForm(const QString& url, const QString& body, const std::vector<std::string>& headers,
                  size_t maxAnswer = 0, long overallSeconds = 0)
{
    CurlTransfer transfer(kAgent, GetCloudTransferLimits().stallSeconds);
    // Only GetPushAPIData passes a nonzero overall limit; the other callers keep the default of 0.
    transfer.SetOverallLimit(overallSeconds);
    Exchange result;
    // A transfer that could not be set up reports CURLE_FAILED_INIT with failure Other.
    // GetYantoroAPIData answers that as a broken transfer; the other callers return empty.
    if (!transfer.IsValid()) {
        result.code = CURLE_FAILED_INIT;
        result.failure = CurlTransfer::Failure::Other;
        return result;
    }
    transfer.SetUrl(url);
    for (const std::string& header : headers)
        transfer.AddHeader(header);
    // The body goes out as GBK bytes, not UTF-8.
    transfer.SetPostBody(CStringToGbk(body));
    // The receiver refuses any chunk that would take the answer past maxAnswer, where 0 means no
    // cap. For example, with a cap of 1000 and 900 bytes already held, a 200-byte chunk is refused
    // and none of it is kept.
    transfer.SetReceiver([&result, maxAnswer](const char* data, size_t size) {
        if (maxAnswer && result.answer.size() + size > maxAnswer)
            return false;
        result.answer.append(data, size);
        return true;
    });
    // Classify turns the curl code into the failure class the callers switch on. The error text is
    // fetched only for failures.
    result.code = transfer.Perform();
    result.failure = transfer.Classify(result.code);
    if (result.failure != CurlTransfer::Failure::None)
        result.error = transfer.ErrorText(result.code);
    // The answer is cut at its first NUL byte, so nothing after an embedded zero reaches the
    // decoder.
    const auto zero = result.answer.find('\0');
    if (zero != std::string::npos)
        result.answer.resize(zero);
    return result;
}

std::vector<std::string> CloudHeaders(const std::string& smsSid)
{
    std::vector<std::string> headers = {"Accept: *,*/*", "Accept-Encoding:*,*", "Accept-Language: zh-cn",
                                        "Content-Type:application/x-www-form-urlencoded", TokenHeader()};
    // The id comes from the server: keep it to cookie-safe characters, so it can never end the
    // header or add one.
    std::string sid;
    // Each request carries the access token, but a cookie only when some sid survives the filter.
    // For example, "ab;c\r\n" is sent as sid=abc, while a sid made only of dropped characters adds
    // no cookie at all.
    for (const char c : smsSid)
        if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("*-=+/._", c))
            sid += c;
    if (!sid.empty())
        headers.push_back("cookie:sid=" + sid);
    return headers;
}

// The organisation registration's code request answers its SMS session id as the bare "data".
bool AnswersASessionId(const QString& url)
{
    // Matches on the URL path alone, so the host and any query string make no difference.
    return QUrl(url).path().endsWith(QStringLiteral("/adminRegiste/getMobileCode"));
}

// Undoes the wire encoding of an answer, traces it and runs the forced-logout test.
std::string DecodeAnswer(const std::string& wire, const QString& tracePrefix, const QString& url)
{
    const QString text = DecodeWireValue(wire);
    // For the registration code request, the trace redacts the data member, which carries the SMS
    // session id.
    Trace(tracePrefix + (AnswersASessionId(url) ? RedactMember(text, QStringLiteral("data")) : text) +
          QStringLiteral("\r\n"));
    const std::string utf8 = UniToUTF8(text);
    // Every decoded cloud answer passes the forced-logout test before it is returned to the
    // caller.
    CheckForcedLogout(utf8);
    return utf8;
}

} // namespace

CHttpsCommonBase::CHttpsCommonBase() = default;
CHttpsCommonBase::~CHttpsCommonBase() = default;

std::string CHttpsCommonBase::GetYantoroAPIData(const QString& url, const QString& body,
                                                const std::string& smsSid)
{
    if (!IsOnlineForHost(HostOf(url)))
        return ClientAnswers::Offline();
    // Plain http is allowed only to a loopback host; plain http to any other host is traced and
    // refused. A URL with some other scheme gets an empty answer rather than a canned one.
    switch (CheckTransferUrl(url, PlainHttp::LoopbackOnly)) {
    case UrlVerdict::Ok:
        break;
    case UrlVerdict::Unparsable:
        return ClientAnswers::UrlBroken();
    case UrlVerdict::OtherScheme:
        return {};
    case UrlVerdict::PlainNotLocal:
        Trace(QStringLiteral("GetYantoroAPIData refused plain http to ") + HostOf(url));
        return ClientAnswers::OpenFailed();
    }
    const Exchange exchange = PostForm(url, body, CloudHeaders(smsSid));
    // Connect and Send failures each get their own answer. Other falls through to the
    // transfer-broken answer, with its error traced cut to 1024 characters.
    switch (exchange.failure) {
    case CurlTransfer::Failure::None:
        return DecodeAnswer(exchange.answer, QStringLiteral("YantoroAPIDataRead_UTF8ToUni："), url);
    case CurlTransfer::Failure::Connect:
        Trace(QStringLiteral("GetYantoroAPIData ") + QString::fromStdString(exchange.error));
        return ClientAnswers::ConnectFailed();
    case CurlTransfer::Failure::Send:
        return ClientAnswers::SendFailed();
    case CurlTransfer::Failure::Other:
        break;
    }
    Trace(QStringLiteral("GetYantoroAPIData 客户端数据解析异常") +
          QString::fromStdString(exchange.error).left(1024));
    return ClientAnswers::TransferBroken();
}

// Unlike GetYantoroAPIData, this sends no sid cookie, and its only canned answer is the offline
// one. A bad URL gives an empty answer; a failed transfer returns empty before the leave line is
// logged.
std::string CHttpsCommonBase::GetYantoroAPIData_Pro(const QString& url, const QString& body)
{
    Log(QStringLiteral("Enter GetYantoroAPIData_Pro \r\n"));
    std::string answer;
    if (!IsOnlineForHost(HostOf(url))) {
        answer = ClientAnswers::Offline();
        Log(QString::fromStdString(answer));
    } else if (CheckTransferUrl(url, PlainHttp::LoopbackOnly) != UrlVerdict::Ok) {
        Log(QStringLiteral("AfxParseURL_ERROR"));
    } else {
        const Exchange exchange = PostForm(url, body, CloudHeaders({}));
        if (exchange.failure != CurlTransfer::Failure::None) {
            Log(QStringLiteral("catch_ERROR"));
            return {};
        }
        answer = DecodeAnswer(exchange.answer, QStringLiteral("Read_UTF8ToUni："), url);
    }
    Log(QStringLiteral("Leave GetYantoroAPIData_Pro \r\n"));
    return answer;
}

// Posts to the organisation's own endpoint: it sends no token header, allows plain http to any
// host, and answers any URL or transfer failure with an empty string.
std::string CHttpsCommonBase::GetPushAPIData(const QString& url, const QString& body)
{
    if (!IsOnlineForHost(HostOf(url)))
        return ClientAnswers::Offline();
    if (CheckTransferUrl(url, PlainHttp::Allowed) != UrlVerdict::Ok)
        return {};
    const std::vector<std::string> headers = {"Accept: *,*/*", "Accept-Language: zh-cn",
                                              "Content-Type:application/x-www-form-urlencoded",
                                              "Accept-Encoding:*,*"};
    // A receiver that trickles its answer must not hold the push worker for long either.
    const long overall = 3 * std::max(1L, GetCloudTransferLimits().stallSeconds);
    const Exchange exchange = PostForm(url, body, headers, kMaxPushAnswerBytes, overall);
    if (exchange.failure != CurlTransfer::Failure::None)
        return {};
    // The organisation's own system answers here: its codes say nothing about our session.
    return UniToUTF8(UTF8ToUni(exchange.answer));
}

int CHttpsCommonBase::Http_file_upload(const std::string& url, CHttpsCommonBase& client,
                                       const QString& filePath, const std::string& headerLine,
                                       const UploadFields& fields)
{
    // The reply buffer is cleared first, so the size returned counts only this upload's reply.
    client.m_response.clear();
    const int posted =
        PostFileParts(url, filePath, QString(), headerLine, fields, [&client](const char* data, size_t size) {
            return WriteResponseData(const_cast<char*>(data), 1, size, &client) == size;
        });
    // A post result of 0 or below is passed through unchanged. Otherwise the result is the number
    // of reply bytes gathered in m_response.
    return posted <= 0 ? posted : static_cast<int>(client.m_response.size());
}

size_t CHttpsCommonBase::WriteResponseData(char* data, size_t size, size_t count, void* client)
{
    // Works as a curl-style write callback, which accepts a chunk by returning size * count.
    // Returning 0 when allocation fails makes the upload's receiver above report false.
    const size_t bytes = size * count;
    try {
        static_cast<CHttpsCommonBase*>(client)->m_response.append(data, bytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return bytes;
}

int CHttpsCommonBase::ScrambleFile(const QString& source, const QString& destination)
{
    // XORs every byte with the configured scrambler byte, so applying it twice gives back the
    // original. An unreadable or empty source returns -1 before the destination is written.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    QByteArray bytes = in.readAll();
    in.close();
    if (bytes.isEmpty())
        return -1;
    const char key = static_cast<char>(GetCloudEndpoints().scramblerByte);
    for (char& byte : bytes)
        byte ^= key;
    // A failed replacement of the destination also gives -1.
    return FileReplacement::Write(destination, bytes) ? 0 : -1;
}

std::string CHttpsCommonBase::UploadTokenHeader()
{
    return "accessToken:" + Base64Encode(UniToUTF8(CloudAccessToken()));
}
