/*
 * Queues scripted answers per path under a mutex and serves each queue front first.
 */
#include "standin/StandinScript.h"

void StandinScript::Add(const std::string& path, const StandinScriptedAnswer& answer)
{
    if (answer.times <= 0)
        return;
    std::lock_guard lock(m_mutex);
    m_answers[path].push_back(answer);
}

std::optional<StandinScriptedAnswer> StandinScript::Take(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_answers.find(path);
    if (it == m_answers.end() || it->second.empty())
        return std::nullopt;
    // The copy keeps the count from before it is lowered. An answer added with times 2 comes back
    // twice and then leaves the queue.
    StandinScriptedAnswer answer = it->second.front();
    if (--it->second.front().times == 0)
        it->second.pop_front();
    return answer;
}

void StandinScript::Clear()
{
    std::lock_guard lock(m_mutex);
    m_answers.clear();
}
