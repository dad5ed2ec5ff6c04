/*
 * Sends one file plus text fields as a multipart/form-data POST over libcurl. It returns a
 * three-way result code and passes the answer's blocks to the caller's receiver.
 */
#include "cloud/FileUpload.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/CloudUrl.h"
#include "cloud/InternetState.h"

#include <QFile>
#include <cstdio>

namespace {
constexpr const char* kAgent = "HttpFilePOSTer";
}

int PostFileParts(const std::string& url, const QString& filePath, const QString& partFileName,
                  const std::string& headerLine, const UploadFields& fields,
                  const CurlTransfer::Receiver& receive)
{
    const QString qurl = QString::fromStdString(url);
    // A refused URL returns -1 before any transfer object exists.
    if (CheckTransferUrl(qurl, PlainHttp::LoopbackOnly) != UrlVerdict::Ok)
        return -1;
    CurlTransfer transfer(kAgent, GetCloudTransferLimits().uploadStallSeconds);
    if (!transfer.IsValid())
        return 0;
    curl_mime* mime = curl_mime_init(transfer.Handle());
    curl_mimepart* filePart = curl_mime_addpart(mime);
    curl_mime_name(filePart, "file");
    // libcurl reads the file during Perform and names the part after its base name unless
    // curl_mime_filename overrides it.
    curl_mime_filedata(filePart, QFile::encodeName(filePath).constData());
    if (!partFileName.isEmpty())
        curl_mime_filename(filePart, QFile::encodeName(partFileName).constData());
    for (const auto& [name, value] : fields) {
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, name.c_str());
        // The explicit size sends the value's bytes as given, embedded zeros included.
        curl_mime_data(part, value.data(), value.size());
    }
    transfer.SetUrl(qurl);
    transfer.SetMimePost(mime);
    transfer.AddHeader(headerLine);
    transfer.SetReceiver(receive);
    const CURLcode code = transfer.Perform();
    // Freed only after Perform, since the handle uses the mime tree during the transfer.
    curl_mime_free(mime);
    if (code != CURLE_OK) {
        std::fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(code));
        return -1;
    }
    return 1;
}
