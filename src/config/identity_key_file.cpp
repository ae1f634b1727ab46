// The identity key file: PEM around the fixed DER of an Ed25519 PKCS #8
// key (a 16-byte head, then the seed), so the file needs no crypto library
// to read or write and stays a standard key file.
#include "identity_key_file.h"

#include "config/private_file.h"
#include "platform/log.h"
#include "platform/profile_file.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <string.h>
#include <sys/random.h>

namespace zk {
namespace {

// The DER head of an Ed25519 private key (RFC 8410): a sequence of the
// version 0, the algorithm 1.3.101.112 and an octet string holding the
// octet string of the 32-byte seed.
constexpr std::uint8_t DER_HEAD[] = {0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06,
                                     0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};
constexpr qsizetype DER_SIZE = sizeof(DER_HEAD) + IdentitySeed::SIZE;
constexpr const char* PEM_BEGIN = "-----BEGIN PRIVATE KEY-----";
constexpr const char* PEM_END = "-----END PRIVATE KEY-----";
// A key file is about 120 bytes; anything much larger is not one.
constexpr qint64 KEY_FILE_LIMIT = 4096;

void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

bool random_seed(IdentitySeed& seed) {
    std::size_t filled = 0;
    auto& bytes = seed.bytes();
    while (filled < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        filled += static_cast<std::size_t>(n);
    }
    return true;
}

QString problem_text(IdentityStatus status, const QString& path, const QString& why) {
    QString what;
    switch (status) {
    case IdentityStatus::Loaded:
    case IdentityStatus::Created:
        return QString();
    case IdentityStatus::Unreadable:
        what = QStringLiteral("The key file %1 cannot be read (%2).").arg(path, why);
        break;
    case IdentityStatus::Corrupt:
        what = QStringLiteral("The key file %1 does not hold a key Zandrik can use.").arg(path);
        break;
    case IdentityStatus::NotRegular:
        what = QStringLiteral("The key file %1 is not an ordinary file.").arg(path);
        break;
    case IdentityStatus::Link:
        what = QStringLiteral("The key file %1 is a link to another place.").arg(path);
        break;
    case IdentityStatus::NotOwned:
        what = QStringLiteral("The key file %1 belongs to another user.").arg(path);
        break;
    case IdentityStatus::OpenToOthers:
        what = QStringLiteral("The key file %1 can be read or changed by other users (only you "
                              "may: chmod 600).")
                   .arg(path);
        break;
    case IdentityStatus::TooLarge:
        what = QStringLiteral("The key file %1 is far too large to be a key.").arg(path);
        break;
    case IdentityStatus::CannotCreate:
        return QStringLiteral("No key file could be made at %1 (%2). Conversations are not "
                              "encrypted until there is one.")
            .arg(path, why);
    }
    return what + QStringLiteral(" Zandrik leaves it as it is; conversations are not encrypted "
                                 "until it is put right.");
}

IdentityKey failed(IdentityStatus status, const QString& path, const QString& why = QString()) {
    IdentityKey key;
    key.status = status;
    key.problem = problem_text(status, path, why);
    log_message(LOG_ALWAYS, "%s", key.problem.toUtf8().constData());
    return key;
}

} // namespace

IdentitySeed::~IdentitySeed() { explicit_bzero(bytes_.data(), bytes_.size()); }

IdentityKeyFile::IdentityKeyFile(QString path) : path_(std::move(path)) {}

QString IdentityKeyFile::default_path() {
    return profile_directory() + QStringLiteral("/identity_key");
}

QByteArray IdentityKeyFile::encode(const IdentitySeed& seed) {
    QByteArray der(reinterpret_cast<const char*>(DER_HEAD), sizeof(DER_HEAD));
    der.append(reinterpret_cast<const char*>(seed.bytes().data()),
               static_cast<qsizetype>(seed.bytes().size()));
    QByteArray base64 = der.toBase64();
    QByteArray text;
    text.reserve(64 + base64.size());
    text.append(PEM_BEGIN).append('\n').append(base64).append('\n').append(PEM_END).append('\n');
    wipe(base64);
    wipe(der);
    return text;
}

bool IdentityKeyFile::decode(const QByteArray& text, IdentitySeed& seed) {
    QList<QByteArray> lines = text.split('\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    bool ok = lines.size() >= 3 && lines.first().trimmed() == PEM_BEGIN &&
              lines.last().trimmed() == PEM_END;
    QByteArray base64;
    base64.reserve(text.size());
    for (qsizetype i = 1; ok && i + 1 < lines.size(); ++i)
        base64 += lines[i].trimmed();
    // The lines held the key too.
    for (QByteArray& line : lines)
        wipe(line);
    if (!ok)
        return false;
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    wipe(base64);
    ok = decoded && decoded.decoded.size() == DER_SIZE &&
         std::memcmp(decoded.decoded.constData(), DER_HEAD, sizeof(DER_HEAD)) == 0;
    if (ok)
        std::memcpy(seed.bytes().data(), decoded.decoded.constData() + sizeof(DER_HEAD),
                    seed.bytes().size());
    wipe(decoded.decoded);
    return ok;
}

IdentityKey IdentityKeyFile::load_or_create() const { return load(true); }

IdentityKey IdentityKeyFile::load(bool create) const {
    QByteArray text;
    QString why;
    // Others may neither read nor change it.
    const PrivateRead read = read_private_file(path_, KEY_FILE_LIMIT, 077, text, &why);
    switch (read) {
    case PrivateRead::Done: {
        IdentityKey key;
        const bool decoded = decode(text, key.seed);
        wipe(text);
        if (!decoded)
            return failed(IdentityStatus::Corrupt, path_);
        key.status = IdentityStatus::Loaded;
        return key;
    }
    case PrivateRead::Missing:
        if (create)
            break;
        return failed(IdentityStatus::Unreadable, path_, QStringLiteral("it went away"));
    case PrivateRead::Link:
        return failed(IdentityStatus::Link, path_);
    case PrivateRead::NotRegular:
        return failed(IdentityStatus::NotRegular, path_);
    case PrivateRead::NotOwned:
        return failed(IdentityStatus::NotOwned, path_);
    case PrivateRead::OpenToOthers:
        return failed(IdentityStatus::OpenToOthers, path_);
    case PrivateRead::TooLarge:
        return failed(IdentityStatus::TooLarge, path_);
    case PrivateRead::Failed:
        return failed(IdentityStatus::Unreadable, path_, why);
    }

    IdentityKey key;
    if (!random_seed(key.seed))
        return failed(IdentityStatus::CannotCreate, path_,
                      QStringLiteral("no random numbers from the system"));
    QByteArray encoded = encode(key.seed);
    const PrivateWrite written = write_private_file(path_, encoded, false, &why);
    wipe(encoded);
    if (written == PrivateWrite::Exists) {
        // Another instance made one meanwhile: that one is the key.
        return load(false);
    }
    if (written != PrivateWrite::Done)
        return failed(IdentityStatus::CannotCreate, path_, why);
    key.status = IdentityStatus::Created;
    log_message(LOG_EVENTS, "Made a new identity key in %s", path_.toUtf8().constData());
    return key;
}

} // namespace zk
