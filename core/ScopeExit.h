#pragma once

#include <functional>
#include <utility>

// Runs its work when the scope ends, whichever way it leaves (workers clear their flags with it).
class ScopeExit {
public:
    explicit ScopeExit(std::function<void()> work) : m_work(std::move(work)) {}
    ~ScopeExit() { m_work(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    std::function<void()> m_work;
};
