#pragma once

class StandinRouter;

// One register function per family of paths, each in its own file of this folder. A new family
// declares its function here and adds it to the table in PathFamilies.cpp.
void RegisterSessionPaths(StandinRouter& router);
void RegisterAccountPaths(StandinRouter& router);
void RegisterDownloadPaths(StandinRouter& router);
void RegisterUpdatePaths(StandinRouter& router);
void RegisterRecognitionPaths(StandinRouter& router);
void RegisterPurchasePaths(StandinRouter& router);
void RegisterPushPaths(StandinRouter& router);
void RegisterUserPaths(StandinRouter& router);
void RegisterSettingsPaths(StandinRouter& router);
void RegisterFieldDefinitionPaths(StandinRouter& router);
void RegisterTemplatePaths(StandinRouter& router);

void RegisterReimbursePaths(StandinRouter& router);
void RegisterReimbInputPaths(StandinRouter& router);
void RegisterApprovalPaths(StandinRouter& router);
void RegisterInvoiceManagePaths(StandinRouter& router);
void RegisterRegistrationPaths(StandinRouter& router);
void RegisterScanReportPaths(StandinRouter& router);

// Registers every family of the table.
void RegisterStandinPaths(StandinRouter& router);
