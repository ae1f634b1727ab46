// TlsEnd: a TLS end driven by a test over a plain loopback socket, for
// a peer that speaks encrypted talk (or a relay that ends TLS itself).
#pragma once

#include "session/tls_channel.h"
#include "support/stream_peer.h"

#include <QByteArray>
#include <string>

namespace zk::test {

struct TlsEnd {
    TlsEnd(StreamPeer& the_socket, TlsRole role, const TlsIdentity& identity)
        : socket(the_socket), channel(role, identity) {}
    // Takes what the socket holds and sends what the channel has to say.
    void pump() {
        const std::string in = socket.read_available();
        if (!in.empty())
            channel.receive(QByteArrayView(in.data(), static_cast<qsizetype>(in.size())));
        flush();
    }
    void flush() {
        const QByteArray out = channel.take_outgoing();
        if (!out.isEmpty())
            socket.write(out.toStdString());
    }
    void send(const std::string& text) {
        channel.send(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        flush();
    }
    // Moves what the channel decrypted into plain.
    void collect() { plain += channel.take_received().toStdString(); }

    StreamPeer& socket;
    TlsChannel channel;
    std::string plain;
};

} // namespace zk::test
