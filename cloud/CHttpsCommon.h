#pragma once

#include "cloud/CHttpsCommonBase.h"
#include "cloud/requests/AccountRequests.h"
#include "cloud/requests/DownloadRequests.h"
#include "cloud/requests/SessionRequests.h"

// The cloud client: the transport plus every request family (one class per family under
// cloud/requests/, its operations static). A new family adds its header above and one base below.
class CHttpsCommon : public CHttpsCommonBase,
                     public CSessionRequests,
                     public CAccountRequests,
                     public CDownloadRequests {
public:
    CHttpsCommon() = default;
};
