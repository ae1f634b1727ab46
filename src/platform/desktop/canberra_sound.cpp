// libcanberra backend of the sound service and the audio-output rule.
#include "canberra_sound.h"

#include <QFile>
#include <QFileInfo>

#include <canberra.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zk {

namespace {

// True when a unix stream socket at path takes a connection (or would, once
// the server gets to it); a socket file left by a dead server refuses.
bool unix_socket_accepts(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    if (native.isEmpty() || static_cast<size_t>(native.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int result =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    const bool accepted = result == 0 || errno == EINPROGRESS || errno == EAGAIN;
    ::close(fd);
    return accepted;
}

// One entry of $PULSE_SERVER: "unix:/path", "/path", "tcp:host:port",
// "host", each optionally preceded by "{machine-id}".
bool pulse_server_entry_reachable(QString entry) {
    if (entry.startsWith(QLatin1Char('{'))) {
        const qsizetype end = entry.indexOf(QLatin1Char('}'));
        if (end < 0)
            return false;
        entry = entry.mid(end + 1);
    }
    if (entry.startsWith(QLatin1String("unix:")))
        return unix_socket_accepts(entry.mid(5));
    if (entry.startsWith(QLatin1Char('/')))
        return unix_socket_accepts(entry);
    // A network server cannot be tested without talking to it; naming one
    // is taken as the user's word that it is there.
    return !entry.isEmpty();
}

bool pulse_reachable(const AudioEnvironment& environment) {
    const QString servers = environment.pulse_server.trimmed();
    if (!servers.isEmpty()) {
        const QStringList entries = servers.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& entry : entries)
            if (pulse_server_entry_reachable(entry))
                return true;
        return false;
    }
    if (environment.runtime_dir.isEmpty())
        return false;
    return unix_socket_accepts(environment.runtime_dir + QStringLiteral("/pulse/native"));
}

QByteArray read_small_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

// /proc/asound/cards lists " 0 [PCH ]: ..." per card, or "--- no soundcards ---";
// /proc/asound/pcm has "00-00: name : name : playback 1 : capture 1" per device.
bool alsa_has_playback(const AudioEnvironment& environment) {
    const QByteArray cards = read_small_file(environment.asound_dir + QStringLiteral("/cards"));
    bool card_listed = false;
    for (const QByteArray& line : cards.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && trimmed.at(0) >= '0' && trimmed.at(0) <= '9' &&
            trimmed.contains('[')) {
            card_listed = true;
            break;
        }
    }
    if (!card_listed)
        return false;
    const QByteArray pcm = read_small_file(environment.asound_dir + QStringLiteral("/pcm"));
    for (const QByteArray& line : pcm.split('\n'))
        if (line.contains(": playback "))
            return true;
    return false;
}

} // namespace

AudioEnvironment AudioEnvironment::from_process() {
    AudioEnvironment environment;
    environment.pulse_server = qEnvironmentVariable("PULSE_SERVER");
    environment.runtime_dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return environment;
}

CanberraSound::~CanberraSound() {
    if (context_)
        ca_context_destroy(context_);
}

bool CanberraSound::audio_output_present(const AudioEnvironment& environment) {
    return pulse_reachable(environment) || alsa_has_playback(environment);
}

bool CanberraSound::has_audio_output() {
    return audio_output_present(AudioEnvironment::from_process());
}

ca_context* CanberraSound::context() {
    if (context_tried_)
        return context_;
    context_tried_ = true;
    ca_context* made = nullptr;
    if (ca_context_create(&made) != CA_SUCCESS)
        return nullptr;
    ca_context_change_props(made, CA_PROP_APPLICATION_NAME, "Zandrik", CA_PROP_APPLICATION_ID,
                            "zandrik", static_cast<const char*>(nullptr));
    if (ca_context_open(made) != CA_SUCCESS) {
        ca_context_destroy(made);
        return nullptr;
    }
    context_ = made;
    return context_;
}

bool CanberraSound::play_wave_async(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile() || !has_audio_output())
        return false;
    ca_context* sound_context = context();
    if (!sound_context)
        return false;
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    return ca_context_play(sound_context, 0, CA_PROP_MEDIA_FILENAME, file.constData(),
                           CA_PROP_EVENT_DESCRIPTION, "Talk request",
                           CA_PROP_CANBERRA_CACHE_CONTROL, "volatile",
                           static_cast<const char*>(nullptr)) == CA_SUCCESS;
}

void CanberraSound::beep() {
    if (has_audio_output()) {
        if (ca_context* sound_context = context()) {
            if (ca_context_play(sound_context, 0, CA_PROP_EVENT_ID, "bell",
                                CA_PROP_EVENT_DESCRIPTION, "Bell",
                                static_cast<const char*>(nullptr)) == CA_SUCCESS)
                return;
        }
    }
    // No sound system: a terminal, if there is one, still rings.
    ring_terminal_bell();
}

} // namespace zk
