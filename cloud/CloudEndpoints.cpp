#include "cloud/CloudEndpoints.h"

#include <mutex>

namespace {
std::mutex g_endpointsMutex;
CloudEndpoints g_endpoints;
CloudTransferLimits g_limits;
} // namespace

CloudEndpoints GetCloudEndpoints()
{
    std::lock_guard lock(g_endpointsMutex);
    return g_endpoints;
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
