/*
 * Works out where the cloud client connects. ReadConfiguredEndpoints lays the environment over the
 * INI file and the file over the built-in defaults. GetCloudEndpoints caches a reading without a
 * file on its first call, and keeps it until SetCloudEndpoints replaces it. One mutex guards both
 * the endpoints and the transfer limits, so any thread may read or set them, and each getter
 * returns a copy.
 */
#include "cloud/CloudEndpoints.h"

#include "core/config/ProfileIni.h"

#include <mutex>
#include <optional>

namespace {
std::mutex g_endpointsMutex;
std::optional<CloudEndpoints> g_endpoints; // configured on first use
CloudTransferLimits g_limits;

QString FileValue(const QString& iniPath, const char* key)
{
    if (iniPath.isEmpty())
        return {};
    return ReadProfileString(iniPath, QStringLiteral("Cloud"), QString::fromLatin1(key), QString());
}

// The environment's value when set, else the INI file's, else fallback.
QString Configured(const QString& iniPath, const char* key, const char* variable, const QString& fallback)
{
    // The environment wins over the file. An empty variable counts as unset, so it cannot blank a
    // value from the file.
    if (const QString fromEnvironment = qEnvironmentVariable(variable); !fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fromFile = FileValue(iniPath, key);
    return fromFile.isEmpty() ? fallback : fromFile;
}

std::optional<std::uint8_t> ByteOf(const QString& text)
{
    bool ok = false;
    // Base 0 lets toUInt accept decimal, 0x hex and leading-zero octal. For example, "0x5A" gives
    // 90 and is kept, while "300" parses but fails the range check.
    const uint value = text.trimmed().toUInt(&ok, 0);
    if (!ok || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

QString WithTrailingSlash(QString url)
{
    if (!url.endsWith(u'/'))
        url += u'/';
    return url;
}

} // namespace

CloudEndpoints ReadConfiguredEndpoints(const QString& iniPath)
{
    CloudEndpoints endpoints;
    endpoints.cloudBaseUrl =
        WithTrailingSlash(Configured(iniPath, "BaseUrl", "QV_CLOUD_URL", endpoints.cloudBaseUrl));
    endpoints.updateBaseUrl =
        WithTrailingSlash(Configured(iniPath, "UpdateBaseUrl", "QV_UPDATE_URL", endpoints.updateBaseUrl));
    endpoints.extraCaFile = Configured(iniPath, "CaFile", "QV_CA_FILE", endpoints.extraCaFile);
    // The environment's text is tried before the file's, and the first one that parses wins. If
    // neither parses, the default byte stays.
    for (const QString& text :
         {qEnvironmentVariable("QV_SCRAMBLER_BYTE"), FileValue(iniPath, "ScramblerByte")})
        if (const std::optional<std::uint8_t> byte = ByteOf(text)) {
            endpoints.scramblerByte = *byte;
            break;
        }
    return endpoints;
}

CloudEndpoints GetCloudEndpoints()
{
    std::lock_guard lock(g_endpointsMutex);
    // This runs under the lock, so threads that race on first use read the configuration only
    // once.
    if (!g_endpoints)
        g_endpoints = ReadConfiguredEndpoints(QString()); // the defaults and the environment
    return *g_endpoints;
}

void SetCloudEndpoints(const CloudEndpoints& endpoints)
{
    std::lock_guard lock(g_endpointsMutex);
    g_endpoints = endpoints;
}

CloudTransferLimits GetCloudTransferLimits()
{
    std::lock_guard lock(g_endpointsMutex);
    return g_limits;
}

void SetCloudTransferLimits(const CloudTransferLimits& limits)
{
    std::lock_guard lock(g_endpointsMutex);
    g_limits = limits;
}
