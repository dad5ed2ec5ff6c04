#include "standin/paths/PathFamilies.h"

namespace {
using RegisterFunction = void (*)(StandinRouter&);

// A plain array of function pointers, so a new family is one more entry here.
const RegisterFunction kFamilies[] = {
    RegisterSessionPaths,       RegisterAccountPaths,
    RegisterDownloadPaths,      RegisterUpdatePaths,
    RegisterRecognitionPaths,   RegisterPurchasePaths,
    RegisterPushPaths,          RegisterUserPaths,
    RegisterSettingsPaths,      RegisterFieldDefinitionPaths,
    RegisterTemplatePaths,      RegisterReimbursePaths,
    RegisterReimbInputPaths,    RegisterApprovalPaths,
    RegisterInvoiceManagePaths, RegisterRegistrationPaths,
    RegisterScanReportPaths,
};
} // namespace

void RegisterStandinPaths(StandinRouter& router)
{
    for (const RegisterFunction family : kFamilies)
        family(router);
}
