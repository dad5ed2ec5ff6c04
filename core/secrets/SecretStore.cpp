/*
 * Holds the process's store in a function-local static, made as a keyring store on first use;
 * SetSecretStore swaps it.
 */
#include "core/secrets/SecretStore.h"

#include "core/secrets/KeychainSecretStore.h"

namespace {

std::shared_ptr<SecretStore>& CurrentStore()
{
    static std::shared_ptr<SecretStore> store = std::make_shared<KeychainSecretStore>();
    return store;
}

} // namespace

SecretStore& GetSecretStore()
{
    return *CurrentStore();
}

void SetSecretStore(std::shared_ptr<SecretStore> store)
{
    // Null installs a fresh keyring store rather than leaving the static empty.
    CurrentStore() = store ? std::move(store) : std::make_shared<KeychainSecretStore>();
}
