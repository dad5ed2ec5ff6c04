/*
 * Downloads a cloud file into a target through a curl transfer. The URL is checked, the form body
 * is posted as GBK, and each block received is XORed with a one-byte key when asked, then written
 * through a FileReplacement. The file is committed only when the transfer finished with status
 * 200, no write error and at least one byte. The public functions only choose the path, user
 * agent, body and unscramble flag.
 */
#include "cloud/requests/DownloadRequests.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/CloudUrl.h"
#include "cloud/CurlTransfer.h"
#include "core/Conversions.h"
#include "core/FileReplacement.h"

namespace {

struct DownloadRequest {
    const char* path;
    const char* agent;
    QString body; // empty: a POST without body and without header
    bool unscramble = false;
};

int Download(const DownloadRequest& request, const QString& target)
{
    const QString url = CloudUrl(QString::fromLatin1(request.path));
    // A URL the check rejects returns -1 before any connection is made.
    if (CheckTransferUrl(url, PlainHttp::LoopbackOnly) != UrlVerdict::Ok)
        return -1;
    CurlTransfer transfer(request.agent, GetCloudTransferLimits().stallSeconds);
    if (!transfer.IsValid())
        return -1;
    transfer.SetUrl(url);
    if (!request.body.isEmpty())
        transfer.AddHeader("Content-Type: application/x-www-form-urlencoded;");
    // The body is set even when empty, so every download is a POST; only a non-empty body gets the
    // form content-type header above.
    transfer.SetPostBody(CStringToGbk(request.body));

    FileReplacement file(target);
    bool writeFailed = false;
    qint64 received = 0;
    const char key = static_cast<char>(GetCloudEndpoints().scramblerByte);
    transfer.SetReceiver([&](const char* data, size_t size) {
        // A block that arrives under any status other than 200 is refused, so an error page never
        // reaches the file.
        if (transfer.StatusCode() != 200)
            return false;
        // The file is opened at the first accepted block, so a transfer that delivers nothing
        // never opens it.
        if (!file.File().isOpen() && !file.Open()) {
            writeFailed = true;
            return false;
        }
        QByteArray block(data, static_cast<qsizetype>(size));
        // Each byte is XORed on its own, so where the blocks are split does not change the result.
        if (request.unscramble)
            for (char& byte : block)
                byte ^= key;
        if (file.File().write(block) != block.size()) {
            writeFailed = true;
            return false;
        }
        // The byte count lets an empty 200 answer be rejected below instead of replacing the
        // target with an empty file.
        received += block.size();
        return true;
    });
    const CURLcode code = transfer.Perform();
    if (code != CURLE_OK || writeFailed || transfer.StatusCode() != 200 || received == 0)
        return -1; // the temporary file goes with the replacement
    return file.Commit() ? 0 : -1;
}

QString FormBody(const char* field, const QString& name)
{
    // The name is not encoded: FormBody("fileName", "a b.jpg") gives "fileName=a b.jpg".
    return QLatin1String(field) + u'=' + name;
}

} // namespace

int DownloadCloudFile(const char* path, const char* agent, const QString& body, bool unscramble,
                      const QString& target)
{
    return Download({path, agent, body, unscramble}, target);
}

int CDownloadRequests::DownloadImg(const QString& target, const QString& name, bool unscramble)
{
    return Download({"/download/downloadImg", "HttpFilePOSTer", FormBody("fileName", name), unscramble},
                    target);
}

int CDownloadRequests::DownloadVoucher(const QString& target, const QString& name, bool unscramble)
{
    if (name.isEmpty())
        return -1;
    return Download({"/major/downloadVoucher", "HttpFilePOSTer", FormBody("voucherName", name), unscramble},
                    target);
}

int CDownloadRequests::DownloadInvoiceTemplate(const QString& target)
{
    return Download({"/download/invoiceTemplate", "MySesssion", QString(), false}, target);
}
