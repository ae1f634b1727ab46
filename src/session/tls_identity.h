// Our side of an encrypted conversation: the account's key as OpenSSL holds
// it, and a self-signed certificate for it made at run time (TLS carries a
// key in a certificate; nobody but the peer's pin ever judges it).
#pragma once

#include "config/identity_key_file.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <openssl/types.h>

namespace zk {

class TlsIdentity {
public:
    ~TlsIdentity();
    TlsIdentity(const TlsIdentity&) = delete;
    TlsIdentity& operator=(const TlsIdentity&) = delete;

    // The Ed25519 key of the seed; null (and why) when it cannot be made.
    static std::unique_ptr<TlsIdentity> from_seed(const IdentitySeed& seed, QString* why = nullptr);
    // Takes over a private key of any type OpenSSL signs with (a test's peer
    // of another key type); null when no certificate can be made for it.
    static std::unique_ptr<TlsIdentity> adopt(EVP_PKEY* key, QString* why = nullptr);

    // The public key as the pins know it: the 32 raw bytes of an Ed25519
    // key (the DER of the public key for another type).
    const QByteArray& public_key() const { return public_key_; }
    // SHA-256 of public_key().
    const QByteArray& fingerprint() const { return fingerprint_; }

    EVP_PKEY* key() const { return key_; }
    X509* certificate() const { return certificate_; }

    // The public key of a peer's key, and its fingerprint, as above.
    static QByteArray public_key_of(EVP_PKEY* key);
    static QByteArray fingerprint_of(const QByteArray& public_key);

private:
    TlsIdentity() = default;
    EVP_PKEY* key_ = nullptr;
    X509* certificate_ = nullptr;
    QByteArray public_key_;
    QByteArray fingerprint_;
};

} // namespace zk
