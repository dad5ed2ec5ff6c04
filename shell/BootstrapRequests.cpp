#include "shell/BootstrapRequests.h"

namespace {
BootstrapRequests& Requests()
{
    static BootstrapRequests requests;
    return requests;
}
} // namespace

void SetBootstrapRequests(BootstrapRequests requests)
{
    Requests() = std::move(requests);
}

const BootstrapRequests& GetBootstrapRequests()
{
    return Requests();
}
