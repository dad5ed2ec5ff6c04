#pragma once

#include <memory>

class CaptureViewLink;
class SectionWaitSign;

// The waiting sign over the view while a capture worker waits for something the user waits for
// too (a busy store). Made and removed from the worker's thread; the sign itself lives on the
// user-interface thread, and shows only once the wait has lasted half a second, and only while the
// view is the section shown.
class WorkerWaitSign {
public:
    explicit WorkerWaitSign(const CaptureViewLink& link);
    ~WorkerWaitSign();
    WorkerWaitSign(const WorkerWaitSign&) = delete;
    WorkerWaitSign& operator=(const WorkerWaitSign&) = delete;

private:
    std::shared_ptr<std::unique_ptr<SectionWaitSign>> m_sign;
};
