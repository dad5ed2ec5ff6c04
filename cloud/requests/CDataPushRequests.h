#pragma once

#include <QString>

// The push of a recognised invoice to the organisation's own system.
class CDataPushRequests {
public:
    // Posts "data=<Base64 of data>&type=..&hasImg=..&mome=''&format=json" to baseAddress +
    // "/pushData" (http or https only; never the cloud token). An answer longer than 128 bytes or
    // without "成功" is refused: -1 and "UpLoad Error!". Otherwise its "code"; message is its "msg"
    // on code 0, else empty. -1 for an accepted answer that is not JSON. A push refused before any
    // transfer is never read as cut (CurlTransfer::LastTransferCut).
    static int PushData(const QString& baseAddress, const QString& data, const QString& type,
                        const QString& hasImg, QString& message);

    static constexpr size_t kMaxAcceptedAnswerBytes = 128;
};
