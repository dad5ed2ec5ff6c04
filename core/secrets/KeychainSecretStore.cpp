/*
 * Turns QtKeychain's asynchronous jobs into blocking calls. Each method builds a read, write or
 * delete job under the one service name, and RunJob spins a local event loop until the job
 * finishes or five seconds pass. Without QV_HAVE_KEYCHAIN every call fails.
 */
#include "core/secrets/KeychainSecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#ifdef QV_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {

#ifdef QV_HAVE_KEYCHAIN
const QString kService = QStringLiteral("Quorvane");
constexpr int kAnswerTimeoutMs = 5000;

// Runs a job to its end; false when it failed or the store did not answer in time.
bool RunJob(QKeychain::Job* job)
{
    // With no application object no event loop can run, so the job is dropped unstarted.
    if (!QCoreApplication::instance()) {
        delete job;
        return false;
    }
    // Auto-deletion is off so that error() and the read text can still be asked for after finished
    // fires; deleteLater frees the job afterwards.
    job->setAutoDelete(false);
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool done = false;
    // If the job finishes inside start(), the quit comes before exec, and the loop would wait out
    // the timeout; `done` skips the loop then. On a timeout it stays false, so the call fails.
    QObject::connect(job, &QKeychain::Job::finished, [&done] { done = true; });
    job->start();
    timeout.start(kAnswerTimeoutMs);
    if (!done)
        loop.exec();
    const bool ok = done && job->error() == QKeychain::NoError;
    job->deleteLater();
    return ok;
}
#endif

} // namespace

std::optional<QString> KeychainSecretStore::Read(const QString& key)
{
#ifdef QV_HAVE_KEYCHAIN
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    QString secret;
    // Connected before RunJob's own connections, so the text is copied as soon as finished fires.
    QObject::connect(job, &QKeychain::Job::finished, [&secret, job] { secret = job->textData(); });
    if (RunJob(job))
        return secret;
#else
    Q_UNUSED(key);
#endif
    return std::nullopt;
}

bool KeychainSecretStore::Write(const QString& key, const QString& secret)
{
#ifdef QV_HAVE_KEYCHAIN
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(secret);
    return RunJob(job);
#else
    Q_UNUSED(key);
    Q_UNUSED(secret);
    return false;
#endif
}

bool KeychainSecretStore::Remove(const QString& key)
{
#ifdef QV_HAVE_KEYCHAIN
    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(key);
    return RunJob(job);
#else
    Q_UNUSED(key);
    return false;
#endif
}
