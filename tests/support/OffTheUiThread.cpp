#include "support/OffTheUiThread.h"

#include "core/ServerClock.h"

namespace qvtest {

void FetchServerClock()
{
    OffTheUiThread([] { return GetServerSystemTime(); });
}

} // namespace qvtest
