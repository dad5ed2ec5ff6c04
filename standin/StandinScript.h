#pragma once

#include <deque>
#include <json/json.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

// An answer the stand-in gives in place of a path's own, for the next request(s) to that path.
struct StandinScriptedAnswer {
    StandinScriptedAnswer(int code = 0, std::string msg = {}, Json::Value data = {}, int times = 1)
        : code(code), msg(std::move(msg)), data(std::move(data)), times(times)
    {
    }
    int code = 0;
    std::string msg;
    Json::Value data;
    int times = 1;   // how many requests in a row get it
    std::string raw; // when set, the whole answer body as it stands (code, msg and data unused)
};

// Scripted answers per path, used in the order they were added (tests).
class StandinScript {
public:
    void Add(const std::string& path, const StandinScriptedAnswer& answer);
    // The answer for the next request to path, if one is scripted; uses it up.
    std::optional<StandinScriptedAnswer> Take(const std::string& path);
    void Clear();

private:
    std::mutex m_mutex;
    std::map<std::string, std::deque<StandinScriptedAnswer>> m_answers;
};
