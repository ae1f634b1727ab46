// The account's long-term identity: one Ed25519 key pair, used for every
// local user name, kept in a file of its own beside the settings (never in
// them). It is made when there is no file; a file that is there but cannot
// be used is reported and left exactly as it is, since replacing it would
// make every party that pinned the old key see a changed key.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace zk {

enum class IdentityStatus {
    Loaded,       // the file held a key
    Created,      // there was no file: a new key was made and stored
    Unreadable,   // the file could not be read
    Corrupt,      // the file holds no key in the expected form
    NotRegular,   // a directory, device, pipe or socket
    Link,         // a symbolic link
    NotOwned,     // belongs to another user
    OpenToOthers, // others may read or change it
    TooLarge,     // far larger than any key file
    CannotCreate, // there was no file and none could be made
};

// The private key's 32-byte seed; the public key follows from it. The bytes
// are wiped when the value goes; no text form of them is ever made but the
// file's own.
class IdentitySeed {
public:
    static constexpr std::size_t SIZE = 32;
    IdentitySeed() = default;
    IdentitySeed(const IdentitySeed&) = default;
    IdentitySeed& operator=(const IdentitySeed&) = default;
    ~IdentitySeed();
    const std::array<std::uint8_t, SIZE>& bytes() const { return bytes_; }
    std::array<std::uint8_t, SIZE>& bytes() { return bytes_; }

private:
    std::array<std::uint8_t, SIZE> bytes_{};
};

struct IdentityKey {
    IdentityStatus status = IdentityStatus::Unreadable;
    IdentitySeed seed;  // valid when usable()
    QString problem;    // plain words for the user when not usable()
    bool usable() const {
        return status == IdentityStatus::Loaded || status == IdentityStatus::Created;
    }
};

class IdentityKeyFile {
public:
    explicit IdentityKeyFile(QString path = default_path());
    // "identity_key" in the settings file's folder.
    static QString default_path();
    const QString& path() const { return path_; }

    // The stored key; a new one, stored first, when there is no file.
    IdentityKey load_or_create() const;

    // The file's text: the seed as a PKCS #8 private key in PEM (what
    // "openssl pkey" reads), and back; false for anything else.
    static QByteArray encode(const IdentitySeed& seed);
    static bool decode(const QByteArray& text, IdentitySeed& seed);

private:
    IdentityKey load(bool create) const;
    QString path_;
};

} // namespace zk
