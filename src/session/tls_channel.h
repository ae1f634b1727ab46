// A TLS 1.3 conversation channel without a socket of its own: the caller
// hands in the bytes it read and sends the bytes the channel gives out.
// Both sides prove their key with a certificate; any self-signed one is
// taken, and the key in it is handed to the caller, whose pin decision
// judges it. A deadline for the handshake is the caller's.
//
// The connecting side is the client, the accepting side the server.
#pragma once

#include "session/tls_record_scanner.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <openssl/types.h>

namespace zk {

class TlsIdentity;

enum class TlsRole { Client, Server };

enum class TlsState {
    Handshaking,
    Open,   // the handshake is done: plain bytes flow both ways
    Closed, // the peer closed the channel after it was open
    Failed, // failure() says why, in plain words
};

class TlsChannel {
public:
    // The identity must outlive the channel.
    TlsChannel(TlsRole role, const TlsIdentity& identity);
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // Starts the handshake: the client's first flight is then outgoing.
    void start();
    // Bytes read from the peer; the state after them.
    TlsState receive(QByteArrayView bytes);
    // The peer's stream ended (the connection closed).
    void end_of_stream();
    // Plain bytes to the peer; false unless Open.
    bool send(QByteArrayView plain);
    // Tells the peer that this side closes.
    void close();

    // Bytes to write to the peer, and the plain bytes received, each taken once.
    QByteArray take_outgoing();
    QByteArray take_received();
    bool has_outgoing() const { return !outgoing_.isEmpty(); }

    TlsState state() const { return state_; }
    TlsRole role() const { return role_; }
    QString failure() const { return failure_; }
    // The key the peer proved, as TlsIdentity::public_key_of gives it, and
    // its fingerprint; empty until Open.
    QByteArray peer_public_key() const;
    QByteArray peer_fingerprint() const;

private:
    static int check_certificate(X509_STORE_CTX* store, void* channel);
    void fail(const QString& why);
    void fail_from_library(int result);
    void drive();
    void drain();

    TlsRole role_;
    TlsState state_ = TlsState::Handshaking;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
    BIO* from_peer_ = nullptr; // owned by ssl_
    BIO* to_peer_ = nullptr;   // owned by ssl_
    TlsRecordScanner scanner_;
    QByteArray outgoing_;
    QByteArray received_;
    QByteArray peer_key_;
    QString certificate_problem_;
    QString failure_;
    bool started_ = false;
};

} // namespace zk
