#pragma once

#include <functional>
#include <string>

class StandinFaults;

namespace shelltest {

// Runs action, which waits for the service, while the stand-in holds the answers on path. Once a
// request waits there, a timer event on the UI thread calls meanwhile (the answer still held) and
// lets the answer go. False when that never happened before action returned, that is when the UI
// thread itself waited for the answer (or nothing asked for it).
bool RunsWhileHeld(StandinFaults& faults, const std::string& path, const std::function<void()>& action,
                   const std::function<void()>& meanwhile = {});

} // namespace shelltest
