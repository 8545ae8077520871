// Certificates made at run time for the TLS variant of the fake service: a certificate authority
// and a server certificate it signed for 127.0.0.1 and localhost, valid from yesterday for a week.
#include "fake_service.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace korvel::test {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

Key NewKey()
{
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Check(extension != nullptr, "extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

Cert NewCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey,
                    const CertificateShape& shape = {})
{
    Cert cert(X509_new());
    Check(cert != nullptr, "certificate");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), issuer ? shape.validFromSeconds : -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), issuer ? shape.validToSeconds : 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert.get();
    if (!issuer) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), signer, NID_subject_alt_name, shape.altNames.constData());
        AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
    }
    Check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return cert;
}

void WritePem(const QString& path, X509* cert, EVP_PKEY* key)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    Check(file != nullptr, "file");
    const bool ok = cert ? PEM_write_X509(file, cert) == 1
                         : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(file);
    Check(ok, "PEM file");
}

} // namespace

TestCertificates MakeTestCertificates(const QString& folder, const QString& authorityName, const CertificateShape& shape)
{
    QDir().mkpath(folder);
    const Key caKey = NewKey();
    const QByteArray caName = authorityName.toUtf8();
    const Cert ca = NewCertificate(caKey.get(), caName.constData(), 1, nullptr, nullptr);
    const Key serverKey = NewKey();
    const Cert server = NewCertificate(serverKey.get(), "127.0.0.1", 2, ca.get(), caKey.get(), shape);

    TestCertificates files;
    files.caFile = QDir(folder).filePath(QStringLiteral("test-ca.pem"));
    files.certFile = QDir(folder).filePath(QStringLiteral("server-cert.pem"));
    files.keyFile = QDir(folder).filePath(QStringLiteral("server-key.pem"));
    WritePem(files.caFile, ca.get(), nullptr);
    WritePem(files.certFile, server.get(), nullptr);
    WritePem(files.keyFile, nullptr, serverKey.get());
    return files;
}

} // namespace korvel::test
