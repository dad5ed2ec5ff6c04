#pragma once

#include <atomic>

// An atomic value inside a record that is copied as a whole: each copy takes a snapshot. For a
// field that one thread writes while another reads it, in a record workers copy at their start.
template <typename T> class CopyableAtomic {
public:
    CopyableAtomic(T value = T{}) : m_value(value) {}
    CopyableAtomic(const CopyableAtomic& other) : m_value(other.load()) {}
    CopyableAtomic& operator=(const CopyableAtomic& other)
    {
        m_value.store(other.load());
        return *this;
    }
    CopyableAtomic& operator=(T value)
    {
        m_value.store(value);
        return *this;
    }
    operator T() const { return load(); }
    T load() const { return m_value.load(); }
    bool compare_exchange_strong(T& expected, T desired)
    {
        return m_value.compare_exchange_strong(expected, desired);
    }

private:
    std::atomic<T> m_value;
};
