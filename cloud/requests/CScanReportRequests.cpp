#include "cloud/requests/CScanReportRequests.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/CloudSession.h"
#include "cloud/CloudUrl.h"
#include "cloud/CurlTransfer.h"
#include "cloud/FormRequest.h"
#include "core/Conversions.h"
#include "core/JsonAccess.h"

#include <QFile>
#include <cstdio>

namespace {

// Receives the answer into the ".part" file, opened on the first block of a 200 answer.
class PartFileWriter {
public:
    explicit PartFileWriter(const QString& partPath) : m_file(partPath) {}

    bool Write(const char* data, size_t size)
    {
        if (!m_file.isOpen() && !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return m_file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
    }
    // Closes the file; true when every block was written.
    bool Finish()
    {
        if (!m_file.isOpen())
            return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate) && m_file.flush();
        const bool flushed = m_file.flush();
        m_file.close();
        return flushed && m_file.error() == QFileDevice::NoError;
    }

private:
    QFile m_file;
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
    if (!SendCloudForm("/setups/getMomeNum", CloudForm().Add("setId", setId).Fields(), answer))
        return -1;
    if (answer.IsSuccess())
        data = JsonValueToCString(answer.Data());
    return answer.code;
}

int CScanReportRequests::PushDemoDownload(const QString& path, const std::string& smsSid)
{
    const QString url = CloudUrl(QStringLiteral("/download/pushDemoDownload"));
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
    transfer.AddHeader("accessToken:" + EncodeWireValue(CloudAccessToken()).toStdString());
    if (!smsSid.empty())
        transfer.AddHeader("cookie:sid=" + smsSid);
    transfer.SetPostBody({});

    const QString partPath = path + QStringLiteral(".part");
    bool written = true;
    {
        PartFileWriter part(partPath);
        transfer.SetReceiver([&](const char* data, size_t size) {
            if (transfer.StatusCode() != 200)
                return false;
            written = part.Write(data, size);
            return written;
        });
        const CURLcode code = transfer.Perform();
        written = written && code == CURLE_OK && transfer.StatusCode() == 200 && part.Finish();
    }
    if (!written ||
        std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partPath);
        return -1;
    }
    return 0;
}
