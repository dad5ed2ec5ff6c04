#pragma once

#include "cloud/CHttpsCommonBase.h"
#include "cloud/CurlTransfer.h"

#include <QString>
#include <string>

// Posts the file at filePath as the multipart part "file", named partFileName (after filePath
// when empty), followed by the text parts, with one extra header line; each block of the answer
// goes to receive. 1 when the answer came, -1 when the transfer failed or the URL was refused, 0
// when no transfer could be made.
int PostFileParts(const std::string& url, const QString& filePath, const QString& partFileName,
                  const std::string& headerLine, const UploadFields& fields,
                  const CurlTransfer::Receiver& receive);
