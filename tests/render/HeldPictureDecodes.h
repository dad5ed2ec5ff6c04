#pragma once

#include <memory>

namespace qvtest {

// Holds picture decodes for a test: the first count decodes to start wait until Release, later ones
// run. A decode on the UI thread fails the test instead of waiting. On its end it releases what
// it holds and lets every call end.
class HeldPictureDecodes {
public:
    explicit HeldPictureDecodes(int count = 1);
    ~HeldPictureDecodes();
    HeldPictureDecodes(const HeldPictureDecodes&) = delete;
    HeldPictureDecodes& operator=(const HeldPictureDecodes&) = delete;

    // Runs the UI thread's events until the held decodes wait and every other call has delivered.
    void Settle();
    // Lets the held decodes run and delivers every call.
    void Release();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// Whether an event posted to the UI thread now runs (it does unless something blocks the thread).
bool PostedEventRuns();

} // namespace qvtest
