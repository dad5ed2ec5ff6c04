/*
 * Decides whether the machine is online, either from its network interfaces or from a value forced
 * by tests. Loopback hosts pass the offline test only while nothing is forced.
 */
#include "cloud/InternetState.h"

#include <arpa/inet.h>
#include <atomic>
#include <ifaddrs.h>
#include <net/if.h>
#include <string>

namespace {
// 0: ask the system, 1: connected, 2: offline.
std::atomic<int> g_override{0};

// Scans the interfaces for one that is up, running, not loopback and carries an IPv4 or IPv6
// address. A failing getifaddrs counts as offline.
bool HasRoutableInterface()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* it = list; it && !found; it = it->ifa_next) {
        if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK) || !(it->ifa_flags & IFF_UP) ||
            !(it->ifa_flags & IFF_RUNNING))
            continue;
        found = it->ifa_addr->sa_family == AF_INET || it->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}
} // namespace

bool IsInternetConnected()
{
    switch (g_override.load()) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        return HasRoutableInterface();
    }
}

void SetInternetConnectedOverride(std::optional<bool> connected)
{
    // Example: nullopt stores 0 (ask the system), true stores 1 and false stores 2.
    g_override.store(!connected ? 0 : (*connected ? 1 : 2));
}

bool IsLoopbackHost(const QString& host)
{
    QString h = host.trimmed().toLower();
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.size() - 2);
    if (h == QLatin1String("localhost"))
        return true;
    const std::string text = h.toStdString();
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool IsOnlineForHost(const QString& host)
{
    if (g_override.load() != 0)
        return IsInternetConnected();
    return IsLoopbackHost(host) || IsInternetConnected();
}
