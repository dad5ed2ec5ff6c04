#pragma once

#include <QString>
#include <QtGlobal>
#include <mutex>

// The right to delete cloud invoices that a verified SMS code gives for ten minutes: the code,
// the session of the code request and the moment on the steady clock at which the right ends.
// Only a successful deletion-code check creates it; signing out forgets it.
class CDeleteGrant {
public:
    static constexpr int kSeconds = 600;

    static CDeleteGrant& Instance();

    // Starts a grant of kSeconds from now.
    void Grant(const QString& code, const QString& session);
    void Clear();

    // True while the steady clock is before the grant's end.
    bool IsValid() const;
    // Whole seconds left, 0 when there is no grant.
    int SecondsLeft() const;
    // The grant's code and session; empty once it has ended.
    QString Code() const;
    QString Session() const;

private:
    qint64 LeftMsLocked() const;

    mutable std::mutex m_mutex;
    QString m_code;
    QString m_session;
    qint64 m_expiryMs = 0; // 0: no grant
};
