#pragma once

#include <QString>
#include <cstdint>

// Where the cloud client sends its requests and how it trusts the peer. The defaults point at
// the local stand-in server; tests and the settings dialog replace them.
struct CloudEndpoints {
    QString cloudBaseUrl = QStringLiteral("http://127.0.0.1:18460/"); // ends with "/"
    QString updateBaseUrl = QStringLiteral("http://127.0.0.1:18460/update/");
    QString extraCaFile;               // PEM file trusted in addition to the system's authorities
    std::uint8_t scramblerByte = 0x5A; // the one-byte file scrambler shared with the service
};

CloudEndpoints GetCloudEndpoints();
void SetCloudEndpoints(const CloudEndpoints& endpoints);

// Time-outs of every transfer: connecting, and how long a transfer may receive nothing.
struct CloudTransferLimits {
    long connectTimeoutMs = 2000;
    long stallSeconds = 5;
    long uploadStallSeconds = 30;
};

CloudTransferLimits GetCloudTransferLimits();
void SetCloudTransferLimits(const CloudTransferLimits& limits);
