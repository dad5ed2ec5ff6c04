#pragma once

#include <QWidget>
#include <functional>

namespace qvtest {

// Polls (with a timer) for the next modal dialog the action accepts; true from the action ends it.
// A watcher lives at most until the test that set it ends (see CancelModalWatchers): its action
// usually refers to that test's locals.
void WhenModalShowsImpl(std::function<bool(QWidget*)> action);

// Runs `action` on the next modal dialog of type T once it shows.
template <class T> void WhenModalShows(std::function<void(T&)> action)
{
    WhenModalShowsImpl([action](QWidget* w) {
        if (auto* dialog = qobject_cast<T*>(w)) {
            action(*dialog);
            return true;
        }
        return false;
    });
}

// Stops every watcher still waiting for its dialog; TestMain calls it after each test.
void CancelModalWatchers();

} // namespace qvtest
