#include "StandinFixture.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/ForcedLogout.h"
#include "support/Sandbox.h"

#include "QvTreePaths.h"
#include <gtest/gtest.h>

StandinFixture::StandinFixture() : update(StandinUpdateState())
{
    ResetForcedLogoutForTest();
    StandinOptions options;
    options.stateDir = qvtest::MakeTempFolder(QStringLiteral("standin")).toStdString();
    options.seedDir = QV_SOURCE_DIR "/standin/seed";
    m_server = std::make_unique<StandinServer>(options);
    std::string error;
    EXPECT_TRUE(m_server->Start(&error)) << error;
    CloudEndpoints endpoints = GetCloudEndpoints();
    endpoints.cloudBaseUrl = QString::fromStdString(m_server->HttpBaseUrl());
    // The update client uses the same server, under "update/".
    endpoints.updateBaseUrl = endpoints.cloudBaseUrl + QStringLiteral("update/");
    endpoints.extraCaFile = QString::fromStdString(m_server->CaFile());
    SetCloudEndpoints(endpoints);
}

StandinFixture::~StandinFixture()
{
    m_server->Stop();
    ResetForcedLogoutForTest();
}

void StandinFixture::BreakDownloads()
{
    StandinFault fault;
    fault.kind = StandinFault::Kind::Drop;
    m_server->Faults().Set(kUpdateInstallerPath, fault);
}
