/*
 * Keeps a process-wide list of the live SectionWorkers objects, held in a function-local static.
 * Each object adds itself when it is built and removes itself when it is destroyed. StopAll runs
 * every listed stop callback. WaitForAll then runs every wait callback in turn, with one shared
 * deadline.
 */
#include "shell/controls/SectionWorkers.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <vector>

namespace {

std::vector<SectionWorkers*>& SignedUp()
{
    static std::vector<SectionWorkers*> views;
    return views;
}

} // namespace

SectionWorkers::SectionWorkers(std::function<void()> stop, std::function<bool(int timeoutMs)> waitFor)
    : m_stop(std::move(stop)), m_waitFor(std::move(waitFor))
{
    SignedUp().push_back(this);
}

SectionWorkers::~SectionWorkers()
{
    auto& views = SignedUp();
    // Removes every entry equal to this, so a destroyed object is never reached through the list
    // again.
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

void SectionWorkers::StopAll()
{
    for (SectionWorkers* view : SignedUp())
        view->m_stop();
}

bool SectionWorkers::WaitForAll(int timeoutMs)
{
    // One deadline for all views: each wait gets only what is left, and 0 once it has expired.
    const QDeadlineTimer deadline(timeoutMs);
    bool ended = true;
    // A copy: serving the user-interface thread meanwhile may close a view.
    const std::vector<SectionWorkers*> views = SignedUp();
    for (SectionWorkers* view : views) {
        // A view destroyed while an earlier wait served events has left the list; its pointer in
        // the copy must not be used.
        const auto& still = SignedUp();
        if (std::find(still.begin(), still.end(), view) == still.end())
            continue;
        // The wait runs before the && so every remaining view is still waited for after one
        // failed.
        ended = view->m_waitFor(static_cast<int>(std::max<qint64>(0, deadline.remainingTime()))) && ended;
    }
    return ended;
}
