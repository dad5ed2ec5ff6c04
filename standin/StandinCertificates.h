#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string>

// A certificate authority made at start-up and a server certificate it signs.
class StandinCertificates {
public:
    StandinCertificates() = default;
    ~StandinCertificates();
    StandinCertificates(const StandinCertificates&) = delete;
    StandinCertificates& operator=(const StandinCertificates&) = delete;

    // Makes the authority and a certificate for hostName (also valid for 127.0.0.1 when hostName
    // is "localhost"), and writes the authority's certificate as PEM to caPath.
    bool Make(const std::string& hostName, const std::string& caPath, std::string* error);

    X509* ServerCertificate() const { return m_serverCert; }
    EVP_PKEY* ServerKey() const { return m_serverKey; }

private:
    EVP_PKEY* m_caKey = nullptr;
    X509* m_caCert = nullptr;
    EVP_PKEY* m_serverKey = nullptr;
    X509* m_serverCert = nullptr;
};
