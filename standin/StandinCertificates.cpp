/*
 * Makes a certificate chain with OpenSSL: a self-signed authority, plus a server certificate it
 * signs, each with a fresh P-256 key. Only the authority's certificate is written out, as PEM. The
 * object owns all four OpenSSL objects and frees them in its destructor, also after a failed Make.
 */
#include "standin/StandinCertificates.h"

#include <cstdio>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace {

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The issuer is passed so that extensions referring to the signing certificate can be built.
    // With no config database, only literal values are accepted.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

X509* NewCertificate(EVP_PKEY* key, const std::string& commonName)
{
    X509* cert = X509_new();
    if (!cert)
        return nullptr;
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial a positive ASN.1 integer.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    // Version value 2 means an X.509 v3 certificate, which extensions need.
    X509_set_version(cert, 2);
    // Valid from an hour back, so a clock slightly behind still accepts it, and for a year after
    // that.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

} // namespace

StandinCertificates::~StandinCertificates()
{
    X509_free(m_serverCert);
    EVP_PKEY_free(m_serverKey);
    X509_free(m_caCert);
    EVP_PKEY_free(m_caKey);
}

bool StandinCertificates::Make(const std::string& hostName, const std::string& caPath, std::string* error)
{
    const auto fail = [error](const char* what) {
        if (error)
            *error = what;
        return false;
    };
    m_caKey = EVP_EC_gen("P-256");
    m_serverKey = EVP_EC_gen("P-256");
    if (!m_caKey || !m_serverKey)
        return fail("cannot make keys");

    m_caCert = NewCertificate(m_caKey, "Quorvane stand-in authority");
    if (!m_caCert)
        return fail("cannot make the authority");
    // Issuer equals subject, so the authority signs itself. Signing comes after the extensions are
    // added, since the signature covers them.
    X509_set_issuer_name(m_caCert, X509_get_subject_name(m_caCert));
    if (!AddExtension(m_caCert, m_caCert, NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(m_caCert, m_caCert, NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(m_caCert, m_caCert, NID_subject_key_identifier, "hash") ||
        X509_sign(m_caCert, m_caKey, EVP_sha256()) == 0)
        return fail("cannot sign the authority");

    m_serverCert = NewCertificate(m_serverKey, hostName);
    if (!m_serverCert)
        return fail("cannot make the server certificate");
    X509_set_issuer_name(m_serverCert, X509_get_subject_name(m_caCert));
    std::string altNames = "DNS:" + hostName;
    // For "localhost", the names also cover the IPv4 and IPv6 loopback addresses, so a client
    // connecting by address matches too.
    if (hostName == "localhost")
        altNames += ",IP:127.0.0.1,IP:::1";
    if (!AddExtension(m_serverCert, m_caCert, NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(m_serverCert, m_caCert, NID_key_usage, "critical,digitalSignature,keyAgreement") ||
        !AddExtension(m_serverCert, m_caCert, NID_ext_key_usage, "serverAuth") ||
        !AddExtension(m_serverCert, m_caCert, NID_subject_alt_name, altNames) ||
        X509_sign(m_serverCert, m_caKey, EVP_sha256()) == 0)
        return fail("cannot sign the server certificate");

    FILE* out = std::fopen(caPath.c_str(), "wb");
    if (!out)
        return fail("cannot write the authority's certificate");
    const bool written = PEM_write_X509(out, m_caCert) == 1;
    // Fails when either the write or the close failed; the file is closed either way.
    return std::fclose(out) == 0 && written ? true : fail("cannot write the authority's certificate");
}
