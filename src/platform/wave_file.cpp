// The RIFF/WAVE header check: the format chunk must describe 8- or 16-bit
// PCM and a data chunk with samples must follow.
#include "wave_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdint>

namespace zk {
namespace {

constexpr std::uint16_t PCM_FORMAT = 1;
constexpr int MAX_CHANNELS = 16;
// Chunks before the samples (lists, notes) are skipped; a header that goes
// on longer than this is not one the library reads either.
constexpr qint64 HEADER_LIMIT = 1 << 20;

// Each byte goes through uint8_t first, because a signed char of 0x80 or more would spread its
// sign over the higher bits. The bytes 44 AC 00 00 give 44100. The caller makes sure that four
// bytes are there from at.
std::uint32_t little32(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes.at(at))) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes.at(at + 1))) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes.at(at + 2))) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes.at(at + 3))) << 24;
}

std::uint16_t little16(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes.at(at)) |
                                      static_cast<std::uint8_t>(bytes.at(at + 1)) << 8);
}

} // namespace

// Walks the chunks in file order and returns at the first problem met. Only headers and the format
// fields are read, not the samples.
QString wave_file_problem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QCoreApplication::translate("WaveFile", "the file does not exist");
    if (!info.isFile())
        return QCoreApplication::translate("WaveFile", "it is not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("WaveFile", "the file cannot be read (%1)")
            .arg(file.errorString());
    const QByteArray riff = file.read(12);
    // Bytes 4 to 7, the overall size, are not looked at.
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return QCoreApplication::translate("WaveFile", "it is not a wave file");
    bool format_seen = false;
    // Each pass reads a chunk header of 8 bytes, so the position moves on even over empty chunks
    // and the loop ends at the limit or at the end of the file.
    while (file.pos() < HEADER_LIMIT) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            break;
        // The size counts the content alone, without this header or the pad byte that follows an
        // odd length.
        const std::uint32_t size = little32(chunk, 4);
        const QByteArray id = chunk.left(4);
        if (id == "fmt ") {
            // Sixteen bytes hold all the fields read below; the test also keeps size - 16 from
            // wrapping around further down.
            if (size < 16)
                return QCoreApplication::translate("WaveFile", "its format header is damaged");
            const QByteArray format = file.read(16);
            if (format.size() < 16)
                return QCoreApplication::translate("WaveFile", "its format header is damaged");
            const std::uint16_t tag = little16(format, 0);
            const std::uint16_t channels = little16(format, 2);
            const std::uint32_t rate = little32(format, 4);
            const std::uint16_t bits = little16(format, 14);
            if (tag != PCM_FORMAT)
                return QCoreApplication::translate(
                    "WaveFile", "its sound is compressed (only plain PCM wave files play)");
            if (bits != 8 && bits != 16)
                return QCoreApplication::translate("WaveFile",
                                                   "it has %1 bits per sample (only 8 and 16 play)")
                    .arg(bits);
            if (channels == 0 || channels > MAX_CHANNELS || rate == 0)
                return QCoreApplication::translate("WaveFile", "its format header is damaged");
            format_seen = true;
            // The rest of the chunk (and its pad byte) is skipped.
            if (!file.seek(file.pos() + (size - 16) + (size & 1)))
                break;
            continue;
        }
        if (id == "data") {
            // The format has to come before the samples; one placed after them is not searched
            // for.
            if (!format_seen)
                return QCoreApplication::translate("WaveFile", "its format header is missing");
            // The second test catches a file cut off right after this header, whatever size it
            // announces.
            if (size == 0 || file.atEnd())
                return QCoreApplication::translate("WaveFile", "it holds no sound");
            return QString();
        }
        // Other chunks are stepped over unread: one of 27 bytes moves the position by 28, to the
        // next even boundary.
        if (!file.seek(file.pos() + size + (size & 1)))
            break;
    }
    // Reached when the file or the header limit ends the walk before a data chunk turns up; the
    // message depends on whether a valid format was met on the way.
    return format_seen ? QCoreApplication::translate("WaveFile", "it holds no sound")
                       : QCoreApplication::translate("WaveFile", "its format header is missing");
}

} // namespace zk
