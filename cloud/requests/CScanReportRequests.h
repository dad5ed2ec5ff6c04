#pragma once

#include <QString>
#include <string>

// Small requests: the scanner report, the next custom-field slot and the push sample download.
class CScanReportRequests {
public:
    // Reports the organisation's scanner; -1 when the answer is not JSON, else its code.
    static int SaveScanInfo(const QString& orgId, const QString& scanModel, const QString& scanSerial);
    // On success data gets the answer's "data" text; -1 when not JSON, else the code.
    static int GetMomeNum(int setId, QString& data);
    // Downloads the data-push sample package into path: written to "<path>.part" and moved over
    // path only after a complete 200 answer, so a failure leaves an earlier file alone. 0 when the
    // file was written, -1 otherwise. smsSid, when not empty, goes as the cookie "sid".
    static int PushDemoDownload(const QString& path, const std::string& smsSid = {});
};
