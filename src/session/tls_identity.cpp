// The certificate names no one ("zandrik") and never expires: the peer
// trusts the key inside by its pin, not by the certificate's fields.
#include "tls_identity.h"

#include <QCryptographicHash>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

namespace zk {
namespace {

// Takes the oldest queued error, usually the cause, and clears the rest so that they are not
// mistaken for a later call's error.
QString openssl_reason() {
    const unsigned long error = ERR_get_error();
    ERR_clear_error();
    const char* reason = error ? ERR_reason_error_string(error) : nullptr;
    return reason ? QString::fromLatin1(reason) : QStringLiteral("unknown error");
}

// A self-signed certificate for key.
X509* make_certificate(EVP_PKEY* key) {
    X509* cert = X509_new();
    if (!cert)
        return nullptr;
    unsigned char serial[16];
    bool ok = RAND_bytes(serial, sizeof serial) == 1;
    serial[0] &= 0x7f; // a positive number
    BIGNUM* number = ok ? BN_bin2bn(serial, sizeof serial, nullptr) : nullptr;
    X509_NAME* name = X509_NAME_new();
    // The signature comes last because it covers all the fields set before it. Subject and issuer
    // are the same name, as a self-signed certificate needs. The start lies a day back, so a peer
    // whose clock is somewhat behind does not find it in the future.
    ok = ok && number && name && X509_set_version(cert, X509_VERSION_3) == 1 &&
         BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) &&
         X509_gmtime_adj(X509_getm_notBefore(cert), -24 * 60 * 60) &&
         ASN1_TIME_set_string_X509(X509_getm_notAfter(cert), "99991231235959Z") == 1 &&
         X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                    reinterpret_cast<const unsigned char*>("zandrik"), -1, -1,
                                    0) == 1 &&
         X509_set_subject_name(cert, name) == 1 && X509_set_issuer_name(cert, name) == 1 &&
         X509_set_pubkey(cert, key) == 1 &&
         // Ed25519 signs without a separate digest; other types with SHA-256.
         X509_sign(cert, key, EVP_PKEY_get_id(key) == EVP_PKEY_ED25519 ? nullptr : EVP_sha256()) > 0;
    // The certificate holds its own copies of the number and the name, so both are freed on
    // success and failure alike; null is accepted.
    BN_free(number);
    X509_NAME_free(name);
    if (!ok) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

} // namespace

TlsIdentity::~TlsIdentity() {
    // The certificate holds its own reference to the key, so each is released once.
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

std::unique_ptr<TlsIdentity> TlsIdentity::from_seed(const IdentitySeed& seed, QString* why) {
    EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.bytes().data(),
                                                 seed.bytes().size());
    if (!key) {
        if (why)
            *why = openssl_reason();
        return nullptr;
    }
    return adopt(key, why);
}

std::unique_ptr<TlsIdentity> TlsIdentity::adopt(EVP_PKEY* key, QString* why) {
    std::unique_ptr<TlsIdentity> identity(new TlsIdentity);
    // Stored before anything can fail, so the destructor frees the key on the error path as well.
    // The caller gives the key up even when null comes back, and must not free it.
    identity->key_ = key;
    identity->certificate_ = make_certificate(key);
    identity->public_key_ = public_key_of(key);
    if (!identity->certificate_ || identity->public_key_.isEmpty()) {
        if (why)
            *why = openssl_reason();
        return nullptr;
    }
    identity->fingerprint_ = fingerprint_of(identity->public_key_);
    return identity;
}

// Gives the form that pins compare, so it has to stay the same for a given key. An empty result
// means the key could not be read.
QByteArray TlsIdentity::public_key_of(EVP_PKEY* key) {
    if (!key)
        return {};
    if (EVP_PKEY_get_id(key) == EVP_PKEY_ED25519) {
        QByteArray raw(32, '\0');
        size_t size = static_cast<size_t>(raw.size());
        if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &size) != 1 ||
            size != 32)
            return {};
        return raw;
    }
    // The first call, without a buffer, just measures the DER.
    const int size = i2d_PUBKEY(key, nullptr);
    if (size <= 0)
        return {};
    QByteArray der(size, '\0');
    // i2d_PUBKEY moves this pointer past what it wrote, so it gets a separate one and der keeps
    // its start.
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    return i2d_PUBKEY(key, &out) == size ? der : QByteArray();
}

// Gives 32 bytes for any input, even an empty one, so callers check for an empty key first.
QByteArray TlsIdentity::fingerprint_of(const QByteArray& public_key) {
    return QCryptographicHash::hash(public_key, QCryptographicHash::Sha256);
}

} // namespace zk
