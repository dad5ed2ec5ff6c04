#pragma once

#include "core/secrets/SecretStore.h"

#include <QMap>

// An in-memory secret store for tests; `available` false makes it refuse like a missing keyring.
class FakeSecretStore : public SecretStore {
public:
    std::optional<QString> Read(const QString& key) override;
    bool Write(const QString& key, const QString& secret) override;
    bool Remove(const QString& key) override;

    bool available = true;
    QMap<QString, QString> secrets;
};
