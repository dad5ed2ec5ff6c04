#pragma once

#include <QString>

#include <memory>
#include <optional>

// Where the program keeps secrets (the remembered password, login keys): the desktop's secret
// store, never a settings file.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret under `key`; nullopt when there is none or the store does not answer.
    virtual std::optional<QString> Read(const QString& key) = 0;
    virtual bool Write(const QString& key, const QString& secret) = 0;
    virtual bool Remove(const QString& key) = 0;
};

// The process's store: the desktop keyring unless replaced. Use it from the user-interface thread.
SecretStore& GetSecretStore();
// Replaces the process's store (tests install a fake); null restores the keyring.
void SetSecretStore(std::shared_ptr<SecretStore> store);
