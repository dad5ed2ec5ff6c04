#pragma once

#include "core/secrets/SecretStore.h"

// The desktop secret store (libsecret through QtKeychain), under the service "Quorvane". Each call
// waits for the store's answer, at most a few seconds; no answer counts as a failure.
class KeychainSecretStore : public SecretStore {
public:
    std::optional<QString> Read(const QString& key) override;
    bool Write(const QString& key, const QString& secret) override;
    bool Remove(const QString& key) override;
};
