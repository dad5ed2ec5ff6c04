#pragma once

#include <QObject>
#include <QPointer>

// Sets a window's "call in flight" flag for as long as a handler runs and clears it on every way
// out, an abandoned wait included, so that the window's buttons act again. When the window was
// destroyed during a wait the flag went with it: nothing is written then.
template <typename Flag> class InFlightFlag {
public:
    InFlightFlag(QObject* owner, Flag& flag) : m_owner(owner), m_flag(&flag) { *m_flag = true; }
    ~InFlightFlag() { Clear(); }
    InFlightFlag(const InFlightFlag&) = delete;
    InFlightFlag& operator=(const InFlightFlag&) = delete;

    // Clears it now, where the handler's steps clear it before their end.
    void Clear()
    {
        if (m_flag && m_owner)
            *m_flag = false;
        m_flag = nullptr;
    }
    // Leaves it set: a worker started now clears it when it ends.
    void Keep() { m_flag = nullptr; }

private:
    QPointer<QObject> m_owner;
    Flag* m_flag;
};
