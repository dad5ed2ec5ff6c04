/*
 * Sends three small requests: two form posts whose code or data comes from the JSON answer, and a
 * raw download that streams the answer body into a file. The download first checks the URL. It
 * then builds a CurlTransfer carrying the cloud access token and an optional sid cookie, and feeds
 * each received block through AnswerFileWriter. The target is replaced only when Finish commits
 * after a complete 200 transfer.
 */
#include "cloud/requests/CScanReportRequests.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/CloudSession.h"
#include "cloud/CloudUrl.h"
#include "cloud/CurlTransfer.h"
#include "cloud/FormRequest.h"
#include "core/Conversions.h"
#include "core/FileReplacement.h"
#include "core/JsonAccess.h"

namespace {

// Receives the answer into a replacement of the target, opened on the first block of a 200 answer.
class AnswerFileWriter {
public:
    explicit AnswerFileWriter(const QString& target) : m_file(target) {}

    bool Write(const char* data, size_t size)
    {
        // The replacement file is opened lazily on the first block. A write of fewer bytes than
        // given counts as failure.
        if (!m_file.File().isOpen() && !m_file.Open())
            return false;
        return m_file.File().write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
    }
    // Puts the answer in the target's place (an empty answer makes an empty file).
    bool Finish() { return (m_file.File().isOpen() || m_file.Open()) && m_file.Commit(); }

private:
    FileReplacement m_file;
};

} // namespace

int CScanReportRequests::SaveScanInfo(const QString& orgId, const QString& scanModel,
                                      const QString& scanSerial)
{
    return PostForCode(
        "/common/saveScanInfo",
        CloudForm().Add("orgId", orgId).Add("scanModel", scanModel).Add("scanSerial", scanSerial).Body());
}

int CScanReportRequests::GetMomeNum(int setId, QString& data)
{
    ApiAnswer answer;
    // Uses Fields() rather than Body(), so the form goes without the tail that Body() appends.
    if (!SendCloudForm("/setups/getMomeNum", CloudForm().Add("setId", setId).Fields(), answer))
        return -1;
    if (answer.IsSuccess())
        data = JsonValueToCString(answer.Data());
    return answer.code;
}

int CScanReportRequests::PushDemoDownload(const QString& path, const std::string& smsSid)
{
    const QString url = CloudUrl(QStringLiteral("/download/pushDemoDownload"));
    // Nothing is sent unless CheckTransferUrl accepts the URL under PlainHttp::LoopbackOnly.
    if (CheckTransferUrl(url, PlainHttp::LoopbackOnly) != UrlVerdict::Ok)
        return -1;
    CurlTransfer transfer("My     Sesssion", GetCloudTransferLimits().stallSeconds);
    if (!transfer.IsValid())
        return -1;
    transfer.SetUrl(url);
    transfer.AddHeader("Accept: *,*/*");
    transfer.AddHeader("Accept-Encoding:*,*");
    transfer.AddHeader("Accept-Language: zh-cn");
    transfer.AddHeader("Content-Type:application/x-www-form-urlencoded");
    // The access token passes through EncodeWireValue before it goes into the header.
    transfer.AddHeader("accessToken:" + EncodeWireValue(CloudAccessToken()).toStdString());
    if (!smsSid.empty())
        transfer.AddHeader("cookie:sid=" + smsSid);
    transfer.SetPostBody({});

    AnswerFileWriter answer(path);
    bool written = true;
    transfer.SetReceiver([&](const char* data, size_t size) {
        // Blocks of a non-200 answer are declined without touching the file. written stays true in
        // that case, and the status test below turns the result into -1.
        if (transfer.StatusCode() != 200)
            return false;
        written = answer.Write(data, size);
        return written;
    });
    const CURLcode code = transfer.Perform();
    // Finish runs last, and only after a 200 transfer with every block written. A failed or
    // partial download therefore never commits the file.
    return written && code == CURLE_OK && transfer.StatusCode() == 200 && answer.Finish() ? 0 : -1;
}
