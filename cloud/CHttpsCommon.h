/*
 * Gathers the cloud transport and every request family into one class by multiple inheritance. A
 * single CHttpsCommon object therefore exposes every cloud request together with the transport
 * calls of CHttpsCommonBase. The class adds no members of its own, so its behaviour is wholly that
 * of its bases.
 */
#pragma once

#include "cloud/CHttpsCommonBase.h"
#include "cloud/requests/AccountRequests.h"
#include "cloud/requests/CApprovalRequests.h"
#include "cloud/requests/CDataPushRequests.h"
#include "cloud/requests/CFieldDefinitionRequests.h"
#include "cloud/requests/CInputRequests.h"
#include "cloud/requests/CInvoiceManageRequests.h"
#include "cloud/requests/CPurchaseRequests.h"
#include "cloud/requests/CRecognitionRequests.h"
#include "cloud/requests/CRegistrationRequests.h"
#include "cloud/requests/CReimbBillRequests.h"
#include "cloud/requests/CReimburseRequests.h"
#include "cloud/requests/CScanReportRequests.h"
#include "cloud/requests/CSettingsRequests.h"
#include "cloud/requests/CTemplateRequests.h"
#include "cloud/requests/CUserRequests.h"
#include "cloud/requests/CVerificationRequests.h"
#include "cloud/requests/DownloadRequests.h"
#include "cloud/requests/SessionRequests.h"

// The cloud client: the transport plus every request family (one class per family under
// cloud/requests/, its operations static). A new family adds its header above and one base below.
class CHttpsCommon : public CHttpsCommonBase,
                     public CSessionRequests,
                     public CAccountRequests,
                     public CDownloadRequests,
                     public CRecognitionRequests,
                     public CVerificationRequests,
                     public CDataPushRequests,
                     public CPurchaseRequests,
                     public CInputRequests,
                     public CUserRequests,
                     public CSettingsRequests,
                     public CFieldDefinitionRequests,
                     public CTemplateRequests,
                     public CReimburseRequests,
                     public CReimbBillRequests,
                     public CApprovalRequests,
                     public CInvoiceManageRequests,
                     public CRegistrationRequests,
                     public CScanReportRequests {
public:
    // Default construction builds each base in the order listed, CHttpsCommonBase first; there is
    // nothing more to set up.
    CHttpsCommon() = default;
};
