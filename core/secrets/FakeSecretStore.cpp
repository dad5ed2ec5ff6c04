/*
 * Keeps secrets in the public `secrets` map. While `available` is false, every call refuses: Read
 * gives nullopt, and Write and Remove give false.
 */
#include "core/secrets/FakeSecretStore.h"

std::optional<QString> FakeSecretStore::Read(const QString& key)
{
    if (!available || !secrets.contains(key))
        return std::nullopt;
    return secrets.value(key);
}

bool FakeSecretStore::Write(const QString& key, const QString& secret)
{
    if (!available)
        return false;
    secrets.insert(key, secret);
    return true;
}

bool FakeSecretStore::Remove(const QString& key)
{
    if (!available)
        return false;
    // Removing a key that is not there still reports success.
    secrets.remove(key);
    return true;
}
