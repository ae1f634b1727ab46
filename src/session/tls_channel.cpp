// OpenSSL through two memory BIOs. TLS 1.3 only, no session tickets (a
// resumed session would skip the certificates, and so the key check).
#include "tls_channel.h"

#include "session/tls_identity.h"

#include <QCoreApplication>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace zk {
namespace {

// A certificate message far larger than our one-certificate chains is none of ours.
constexpr long MAX_CERTIFICATE_LIST = 8192;
// The most plain text one TLS record may hold, so a single read can take a full record.
constexpr int READ_PIECE = 16384;

// The alerts a peer sends, in OpenSSL's reason codes, are this offset plus
// the alert's number.
constexpr int ALERT_REASON_FIRST = SSL_AD_REASON_OFFSET;
// An alert's number is one byte, hence 255. Alert 40, a handshake failure, arrives as reason 1000
// + 40 = 1040.
constexpr int ALERT_REASON_LAST = SSL_AD_REASON_OFFSET + 255;

// OpenSSL has no text for some codes and returns null; the bare reason number then stands in.
QString library_reason(unsigned long error) {
    const char* text = ERR_reason_error_string(error);
    return text ? QString::fromLatin1(text) : QStringLiteral("error %1").arg(ERR_GET_REASON(error));
}

} // namespace

// On failure the channel is left Failed instead of throwing. The other methods check the state
// before they use ssl_, which may then be null.
TlsChannel::TlsChannel(TlsRole role, const TlsIdentity& identity) : role_(role) {
    ERR_clear_error();
    context_ = SSL_CTX_new(TLS_method());
    bool ok = context_ != nullptr;
    // The chain stops at the first step that fails, so the error read below belongs to that step.
    // Minimum and maximum are the same version, which leaves nothing older to negotiate.
    ok = ok && SSL_CTX_set_min_proto_version(context_, TLS1_3_VERSION) == 1 &&
         SSL_CTX_set_max_proto_version(context_, TLS1_3_VERSION) == 1 &&
         SSL_CTX_use_certificate(context_, identity.certificate()) == 1 &&
         SSL_CTX_use_PrivateKey(context_, identity.key()) == 1 &&
         SSL_CTX_check_private_key(context_) == 1 && SSL_CTX_set_num_tickets(context_, 0) == 1;
    if (ok) {
        SSL_CTX_set_options(context_, SSL_OP_NO_TICKET);
        SSL_CTX_clear_options(context_, SSL_OP_ENABLE_MIDDLEBOX_COMPAT);
        SSL_CTX_set_session_cache_mode(context_, SSL_SESS_CACHE_OFF);
        SSL_CTX_set_max_cert_list(context_, MAX_CERTIFICATE_LIST);
        // Both sides ask for the other's certificate; ours judges it.
        SSL_CTX_set_verify(context_, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        // This callback takes the place of OpenSSL's own chain check. The context keeps the
        // pointer to this object, so the channel must stay at one address; its copy operations are
        // deleted.
        SSL_CTX_set_cert_verify_callback(context_, &TlsChannel::check_certificate, this);
        ssl_ = SSL_new(context_);
        from_peer_ = BIO_new(BIO_s_mem());
        to_peer_ = BIO_new(BIO_s_mem());
        ok = ssl_ && from_peer_ && to_peer_;
    }
    if (!ok) {
        // Until SSL_set_bio the two BIOs belong to this function, so they are freed here. The null
        // pointers make drain() do nothing; ssl_ and context_ are left to the destructor.
        BIO_free(from_peer_);
        BIO_free(to_peer_);
        from_peer_ = to_peer_ = nullptr;
        const unsigned long error = ERR_get_error();
        fail(QStringLiteral("The secure connection could not be prepared (%1)")
                 .arg(library_reason(error)));
        return;
    }
    // A read of an empty memory BIO asks for more, never ends the stream.
    BIO_set_mem_eof_return(from_peer_, -1);
    BIO_set_mem_eof_return(to_peer_, -1);
    // Ownership of both BIOs passes to ssl_ here. The members stay usable as plain pointers for as
    // long as ssl_ lives.
    SSL_set_bio(ssl_, from_peer_, to_peer_);
    if (role_ == TlsRole::Client)
        SSL_set_connect_state(ssl_);
    else
        SSL_set_accept_state(ssl_);
}

TlsChannel::~TlsChannel() {
    // Frees the two BIOs as well, so they must not be freed again here. Both calls accept null, as
    // after a failed constructor.
    SSL_free(ssl_);
    SSL_CTX_free(context_);
}

// Runs inside SSL_do_handshake; 1 accepts the certificate and 0 ends the handshake. A refusal
// leaves its reason in certificate_problem_, which fail_from_library prefers to the library's
// general error.
int TlsChannel::check_certificate(X509_STORE_CTX* store, void* channel) {
    auto* self = static_cast<TlsChannel*>(channel);
    X509* cert = X509_STORE_CTX_get0_cert(store);
    EVP_PKEY* key = cert ? X509_get0_pubkey(cert) : nullptr;
    if (!key) {
        self->certificate_problem_ = QStringLiteral(QT_TRANSLATE_NOOP("SecureConnection", "The other side sent no usable certificate"));
    } else if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        self->certificate_problem_ =
            QStringLiteral(QT_TRANSLATE_NOOP("SecureConnection", "The other side's certificate holds a key of another type than Ed25519"));
    } else if (X509_verify(cert, key) != 1) {
        self->certificate_problem_ =
            QStringLiteral(QT_TRANSLATE_NOOP("SecureConnection", "The other side's certificate is not signed by its own key"));
    } else {
        // The self-signature shows that the certificate belongs to this key, not that the peer
        // holds the key. The peer's handshake signature shows that later, so peer_public_key()
        // keeps the key back until the handshake is done.
        self->peer_key_ = TlsIdentity::public_key_of(key);
        if (!self->peer_key_.isEmpty())
            return 1;
        self->certificate_problem_ = QStringLiteral(QT_TRANSLATE_NOOP("SecureConnection", "The other side's key could not be read"));
    }
    // OpenSSL picks the alert it sends to the peer from this error.
    X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_REJECTED);
    return 0;
}

void TlsChannel::fail(const QString& why) {
    // The first reason is kept: later failures are mostly consequences of it.
    if (state_ == TlsState::Failed)
        return;
    state_ = TlsState::Failed;
    failure_ = why;
}

void TlsChannel::fail_from_library(int result) {
    // SSL_get_error looks at the thread's error queue, so it has to run before the queue is
    // cleared.
    const int kind = SSL_get_error(ssl_, result);
    const unsigned long error = ERR_peek_last_error();
    ERR_clear_error();
    if (!certificate_problem_.isEmpty()) {
        fail(certificate_problem_);
        return;
    }
    const int reason = ERR_GET_REASON(error);
    if (error != 0 && reason >= ALERT_REASON_FIRST && reason <= ALERT_REASON_LAST) {
        fail(QStringLiteral("The other side broke off the secure connection (%1)")
                 .arg(library_reason(error)));
    } else if (error != 0 && (reason == SSL_R_PACKET_LENGTH_TOO_LONG ||
                              reason == SSL_R_ENCRYPTED_LENGTH_TOO_LONG ||
                              reason == SSL_R_DATA_LENGTH_TOO_LONG)) {
        fail(QStringLiteral(QT_TRANSLATE_NOOP("SecureConnection", "The other side sent a record larger than TLS allows")));
    } else if (error != 0) {
        fail(QStringLiteral("The secure connection failed (%1)").arg(library_reason(error)));
    } else if (kind == SSL_ERROR_ZERO_RETURN) {
        fail(QStringLiteral(QT_TRANSLATE_NOOP("SecureConnection", "The other side closed the secure connection during the handshake")));
    } else {
        fail(QStringLiteral(QT_TRANSLATE_NOOP("SecureConnection", "The secure connection failed")));
    }
}

// Moves what OpenSSL has written for the peer into outgoing_, where it waits for take_outgoing().
void TlsChannel::drain() {
    if (!to_peer_)
        return;
    char* data = nullptr;
    const long size = BIO_get_mem_data(to_peer_, &data);
    if (size > 0) {
        // data points into the BIO's own memory, so the bytes are copied before the reset discards
        // them.
        outgoing_.append(data, static_cast<qsizetype>(size));
        (void)BIO_reset(to_peer_);
    }
}

// Takes the handshake, then the reading, as far as the bytes in from_peer_ allow. Wanting more
// input is no failure: the next receive() carries on from there.
void TlsChannel::drive() {
    if (state_ == TlsState::Handshaking) {
        ERR_clear_error();
        const int result = SSL_do_handshake(ssl_);
        if (result == 1) {
            if (peer_key_.isEmpty())
                fail(QStringLiteral(QT_TRANSLATE_NOOP("SecureConnection", "The other side proved no key")));
            else
                state_ = TlsState::Open;
        } else if (SSL_get_error(ssl_, result) != SSL_ERROR_WANT_READ) {
            fail_from_library(result);
        }
    }
    // Entered in the same call that finishes the handshake, since text may have arrived together
    // with the peer's last handshake bytes. One receive() can also bring several records, so it
    // reads until OpenSSL asks for more.
    while (state_ == TlsState::Open) {
        ERR_clear_error();
        const qsizetype had = received_.size();
        // Grows the buffer by a full piece, reads into the new part and cuts off what was not
        // filled. With 100 bytes held and 20 read, the size goes 100, 16484, 120; a failed read
        // returns it to 100.
        received_.resize(had + READ_PIECE);
        size_t got = 0;
        const int result = SSL_read_ex(ssl_, received_.data() + had, READ_PIECE, &got);
        received_.resize(had + static_cast<qsizetype>(result == 1 ? got : 0));
        if (result == 1)
            continue;
        const int kind = SSL_get_error(ssl_, result);
        if (kind == SSL_ERROR_WANT_READ)
            break;
        if (kind == SSL_ERROR_ZERO_RETURN) {
            // The peer's closing message. Text read before it stays in received_ for the caller.
            state_ = TlsState::Closed;
            break;
        }
        fail_from_library(result);
        break;
    }
    // Runs after failures too, so that an alert OpenSSL wrote still reaches the caller.
    drain();
}

void TlsChannel::start() {
    if (state_ != TlsState::Handshaking || started_)
        return;
    // A second start() does nothing. The server side has nothing to send until the client's first
    // bytes come through receive().
    started_ = true;
    if (role_ == TlsRole::Client)
        drive();
}

TlsState TlsChannel::receive(QByteArrayView bytes) {
    if (state_ != TlsState::Handshaking && state_ != TlsState::Open)
        return state_;
    started_ = true;
    // The scanner sees the bytes before OpenSSL does, so a peer that does not speak TLS gets a
    // plain message instead of a library error. With no record counted yet the whole peer is taken
    // as not speaking TLS; later on, just these bytes are blamed.
    switch (scanner_.feed(bytes)) {
    case TlsRecordScanner::Verdict::Fine:
        break;
    case TlsRecordScanner::Verdict::NotTls:
        fail(scanner_.records() == 0 && state_ == TlsState::Handshaking
                 ? QStringLiteral(QT_TRANSLATE_NOOP("SecureConnection", "The other side does not speak TLS"))
                 : QStringLiteral(QT_TRANSLATE_NOOP("SecureConnection", "The other side sent bytes that are not TLS")));
        return state_;
    case TlsRecordScanner::Verdict::TooLarge:
        fail(QStringLiteral(QT_TRANSLATE_NOOP("SecureConnection", "The other side sent a record larger than TLS allows")));
        return state_;
    }
    if (!bytes.isEmpty() &&
        BIO_write(from_peer_, bytes.data(), static_cast<int>(bytes.size())) != bytes.size()) {
        fail(QStringLiteral("The secure connection ran out of memory"));
        return state_;
    }
    drive();
    return state_;
}

// Failed and Closed are left as they are, so an earlier failure keeps its reason.
void TlsChannel::end_of_stream() {
    if (state_ == TlsState::Handshaking)
        fail(QStringLiteral("The connection ended before the secure handshake was done"));
    else if (state_ == TlsState::Open)
        state_ = TlsState::Closed;
}

// Encrypts the text into outgoing_; the caller still has to send that. An empty text succeeds and
// produces nothing.
bool TlsChannel::send(QByteArrayView plain) {
    if (state_ != TlsState::Open)
        return false;
    qsizetype done = 0;
    while (done < plain.size()) {
        ERR_clear_error();
        size_t written = 0;
        const int result = SSL_write_ex(ssl_, plain.data() + done,
                                        static_cast<size_t>(plain.size() - done), &written);
        if (result != 1) {
            fail_from_library(result);
            // Hands out whatever was written before the failure, an alert included.
            drain();
            return false;
        }
        done += static_cast<qsizetype>(written);
    }
    drain();
    return true;
}

void TlsChannel::close() {
    // Closed is let through so that the peer's closing message can be answered. After a failure
    // OpenSSL forbids SSL_shutdown, so Failed is turned away.
    if (state_ != TlsState::Open && state_ != TlsState::Closed)
        return;
    ERR_clear_error();
    // One call writes our closing message and does not wait for the peer's, so its result is not
    // needed. The state stays as it was, and the caller must still send what take_outgoing()
    // gives.
    SSL_shutdown(ssl_);
    ERR_clear_error();
    drain();
}

QByteArray TlsChannel::take_outgoing() { return std::exchange(outgoing_, QByteArray()); }

QByteArray TlsChannel::take_received() { return std::exchange(received_, QByteArray()); }

QByteArray TlsChannel::peer_public_key() const {
    // peer_key_ is filled in the middle of the handshake, before the peer has proved that it holds
    // the key, so the state decides whether it is shown.
    return state_ == TlsState::Open || state_ == TlsState::Closed ? peer_key_ : QByteArray();
}

QByteArray TlsChannel::peer_fingerprint() const {
    const QByteArray key = peer_public_key();
    // An empty key has a SHA-256 too, which would look like a real fingerprint; it stays empty
    // instead.
    return key.isEmpty() ? QByteArray() : TlsIdentity::fingerprint_of(key);
}

} // namespace zk
