#pragma once

#include "standin/StandinRequest.h"

#include <mutex>
#include <optional>
#include <vector>

// Every request the stand-in received, for tests.
class StandinRecorder {
public:
    void Record(const StandinRequest& request);
    std::vector<StandinRequest> All() const;
    // The last request to path, if any.
    std::optional<StandinRequest> Last(const std::string& path) const;
    size_t Count(const std::string& path) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<StandinRequest> m_requests;
};
