#pragma once

#include <QString>
#include <cstdint>

// Where the cloud client sends its requests and how it trusts the peer. The defaults point at
// the local stand-in server; a user changes them in a per-user file, scripts through the
// environment, tests with SetCloudEndpoints.
struct CloudEndpoints {
    QString cloudBaseUrl = QStringLiteral("http://127.0.0.1:18460/"); // ends with "/"
    QString updateBaseUrl = QStringLiteral("http://127.0.0.1:18460/update/");
    QString extraCaFile;               // PEM file trusted in addition to the system's authorities
    std::uint8_t scramblerByte = 0x5A; // the one-byte file scrambler shared with the service
};

// Until SetCloudEndpoints, the defaults with the environment's changes (no INI file).
CloudEndpoints GetCloudEndpoints();
void SetCloudEndpoints(const CloudEndpoints& endpoints);

// The endpoints as configured: the defaults, then the [Cloud] keys BaseUrl, UpdateBaseUrl,
// CaFile and ScramblerByte of the INI file iniPath, then the environment variables
// QV_CLOUD_URL, QV_UPDATE_URL, QV_CA_FILE and QV_SCRAMBLER_BYTE. Base addresses get their
// trailing "/"; an empty iniPath reads no file; a scrambler byte that is no number from 0 to 255 (decimal or
// 0x hex) is ignored.
CloudEndpoints ReadConfiguredEndpoints(const QString& iniPath);

// Time-outs of every transfer: connecting, and how long a transfer may receive nothing.
struct CloudTransferLimits {
    long connectTimeoutMs = 2000;
    long stallSeconds = 5;
    long uploadStallSeconds = 30;
};

CloudTransferLimits GetCloudTransferLimits();
void SetCloudTransferLimits(const CloudTransferLimits& limits);
