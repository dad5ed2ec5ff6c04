#pragma once

#include <QWidget>
#include <functional>

namespace qvtest {

// Polls (with a timer) for the next modal dialog the action accepts; true from the action ends it.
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

} // namespace qvtest
