// Helpers for the daemon's tests: a host window that records what the
// daemon asks of it, a caller's UDP socket on loopback, request images of
// both variants, and the log lines written since the last look.
#pragma once

#include "config/settings.h"
#include "daemon/daemon_host.h"
#include "daemon/talk_daemon.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "protocol/ntalk_ctl_msg.h"
#include "protocol/ntalk_ctl_response.h"
#include "protocol/otalk_ctl_msg.h"
#include "protocol/talk_codes.h"
#include "protocol/wire_format.h"
#include "support/test_support.h"
#include "testing/virtual_clock.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zk::test {

// A sound service that plays nothing and remembers what it was asked.
class RecordingSound : public Sound {
public:
    RecordingSound() : previous_(install_sound(this)) {}
    ~RecordingSound() override { install_sound(previous_); }
    RecordingSound(const RecordingSound&) = delete;
    RecordingSound& operator=(const RecordingSound&) = delete;

    bool has_audio_output() override { return output; }
    bool play_wave_async(const QString& path) override {
        played.push_back(path);
        return plays;
    }
    void beep() override { ++beeps; }

    bool output = false; // is there an audio output
    bool plays = true;   // does a wave file start
    std::vector<QString> played;
    int beeps = 0;

private:
    Sound* previous_;
};

// The host window: hands messages and timers to the daemon and records
// what the daemon asks for.
class FakeHost : public DaemonHost, public MessageTarget {
public:
    TalkDaemon* daemon = nullptr;
    unsigned mode = ANSWER_MODE_ENABLED;
    bool answer_enabled = false;
    std::vector<bool> answer_changes;
    std::vector<TalkCall> talk_windows;
    int close_requests = 0;

    MessageTarget* event_target() override { return this; }
    unsigned answer_mode() const override { return mode; }
    void start_timer(unsigned timer_id, unsigned interval_ms) override {
        set_timer(this, timer_id, interval_ms);
    }
    void stop_timer(unsigned timer_id) override { kill_timer(this, timer_id); }
    void enable_answer_command(bool enabled) override {
        answer_enabled = enabled;
        answer_changes.push_back(enabled);
    }
    void open_talk_window(const TalkCall& call) override { talk_windows.push_back(call); }
    void post_close() override { ++close_requests; }

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override {
        if (daemon)
            daemon->handle_message(message, wparam, lparam);
        return 0;
    }
    void handle_timer(unsigned timer_id) override {
        if (daemon)
            daemon->handle_timer(timer_id);
    }
    bool timer_running(unsigned timer_id) const {
        return timer_service().timer_running(this, timer_id);
    }
};

inline const std::uint32_t loopback = inet_addr("127.0.0.1");

// The port a socket is bound to, host order.
inline std::uint16_t port_of(SOCKET s) {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.sin_port);
}

// What a request image holds, in plain values.
struct RequestFields {
    int variant = VARIANT_NTALK;
    std::uint8_t type = LOOK_UP;
    std::string l_name = "alice";
    std::string r_name = "kim";
    std::string r_tty;
    std::uint32_t id_num = 0;
    std::uint32_t pid = 4242;
    // ctl_addr: where the answer goes (family, address, port as the wire has them).
    std::uint16_t ctl_family = AF_INET;
    std::uint32_t ctl_address = loopback;
    std::uint16_t ctl_port = 0; // host order
    std::uint16_t addr_family = AF_INET;
    std::uint32_t addr_address = loopback;
    std::uint16_t addr_port = 7777;
    std::optional<std::uint8_t> version; // new talk only; 1 unless set
};

// A request image made of fields.
inline QByteArray request_image(const RequestFields& fields) {
    std::unique_ptr<CtlMsg> msg;
    if (fields.variant == VARIANT_NTALK) {
        auto n = std::make_unique<NtalkCtlMsg>();
        if (fields.version)
            n->vers() = *fields.version;
        msg = std::move(n);
    } else {
        msg = std::make_unique<OtalkCtlMsg>();
    }
    msg->type() = fields.type;
    write_be32(msg->id_num(), fields.id_num);
    write_be32(msg->pid(), fields.pid);
    sockaddr_to_wire(make_address(fields.addr_address, htons(fields.addr_port)), msg->addr());
    write_family(msg->addr(), fields.addr_family);
    sockaddr_to_wire(make_address(fields.ctl_address, htons(fields.ctl_port)), msg->ctl_addr());
    write_family(msg->ctl_addr(), fields.ctl_family);
    msg->l_name = fields.l_name;
    msg->r_name = fields.r_name;
    msg->r_tty = fields.r_tty;
    msg->pack_names();
    return QByteArray(reinterpret_cast<const char*>(msg->raw()), msg->size());
}

// A response as it came off the wire.
struct Answer {
    QByteArray image;
    sockaddr_in from{};
    int variant = VARIANT_NTALK;
    std::uint8_t type() const {
        return static_cast<std::uint8_t>(image[variant == VARIANT_NTALK ? 1 : 0]);
    }
    std::uint8_t answer() const {
        return static_cast<std::uint8_t>(image[variant == VARIANT_NTALK ? 2 : 1]);
    }
    std::uint32_t id_num() const {
        return read_be32(ConstBytes4(reinterpret_cast<const std::uint8_t*>(image.constData()) + 4, 4));
    }
    ConstBytes16 addr() const {
        return ConstBytes16(reinterpret_cast<const std::uint8_t*>(image.constData()) + 8, 16);
    }
};

// A caller's control socket on loopback, outside the socket layer under test.
class Caller {
public:
    explicit Caller(std::uint32_t bind_address = loopback) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in self = make_address(bind_address, 0);
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&self), sizeof self);
        port_ = port_of(fd_);
    }
    ~Caller() { ::close(fd_); }
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

    std::uint16_t port() const { return port_; }
    // A fields whose ctl_addr is this socket.
    RequestFields request_fields(int variant, std::uint8_t type) const {
        RequestFields s;
        s.variant = variant;
        s.type = type;
        s.ctl_port = port_;
        return s;
    }

    void send(const QByteArray& datagram, std::uint16_t port,
              std::uint32_t to = loopback) const {
        const sockaddr_in address = make_address(to, htons(port));
        ::sendto(fd_, datagram.constData(), static_cast<size_t>(datagram.size()), 0,
                 reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }

    // The next datagram, waiting while the event loop runs (bounded).
    std::optional<Answer> receive(int variant, int max_rounds = 300) {
        Answer got;
        got.variant = variant;
        const bool arrived = pump_until(
            [&] {
                char buffer[256];
                socklen_t length = sizeof got.from;
                const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0,
                                             reinterpret_cast<sockaddr*>(&got.from), &length);
                if (n < 0)
                    return false;
                got.image = QByteArray(buffer, static_cast<qsizetype>(n));
                return true;
            },
            max_rounds);
        if (!arrived)
            return std::nullopt;
        return got;
    }

    // Connects the socket, as real talk clients do: only answers from
    // exactly that address and port get through then.
    bool connect_to(std::uint32_t address, std::uint16_t port) const {
        const sockaddr_in peer = make_address(address, htons(port));
        return ::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
    }

    // True when nothing is waiting on the socket right now.
    bool nothing_waiting() const {
        char buffer[256];
        return ::recv(fd_, buffer, sizeof buffer, MSG_PEEK | MSG_DONTWAIT) < 0;
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// The text of the log lines written since the last call, without stamps.
class LogReader {
public:
    explicit LogReader(QString path) : path_(std::move(path)) {}
    QStringList fresh() {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = file.readAll();
        const QByteArray part = all.mid(read_);
        read_ = all.size();
        QStringList lines;
        for (const QByteArray& line : part.split('\n')) {
            if (line.isEmpty())
                continue;
            const qsizetype cut = line.indexOf(": ");
            lines << QString::fromUtf8(cut < 0 ? line : line.mid(cut + 2));
        }
        return lines;
    }

private:
    QString path_;
    qsizetype read_ = 0;
};

} // namespace zk::test
