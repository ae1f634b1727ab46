// Wave files for tests: a RIFF/WAVE image with a chosen format header and
// a few samples, written to a file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <cstdint>

namespace zk::test {

// Builds small wave files out of a described shape: wave_image lays out the chunks, using little
// for the numbers, and write_file stores the bytes. The shape's header fields are copied as given,
// so unusual formats can be produced, and the samples are all zero bytes.
struct WaveShape {
    std::uint16_t format = 1; // PCM
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    int samples = 16;
    QByteArray before_format; // chunks placed before "fmt "
};

// Lowest byte first, whatever the host's own order: 8000 in two bytes becomes 0x40, 0x1F.
inline QByteArray little(std::uint32_t value, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

inline QByteArray wave_image(const WaveShape& shape) {
    const std::uint16_t block = static_cast<std::uint16_t>(shape.channels * shape.bits / 8);
    QByteArray fmt = "fmt " + little(16, 4) + little(shape.format, 2) + little(shape.channels, 2) +
                     little(shape.rate, 4) + little(shape.rate * block, 4) + little(block, 2) +
                     little(shape.bits, 2);
    const QByteArray samples(shape.samples * block, '\0');
    const QByteArray data = "data" + little(static_cast<std::uint32_t>(samples.size()), 4) + samples;
    const QByteArray body = "WAVE" + shape.before_format + fmt + data;
    // The RIFF size leaves out its own eight-byte header: the default shape gives 4 + 24 + 40 =
    // 68, in an image of 76 bytes.
    return "RIFF" + little(static_cast<std::uint32_t>(body.size()), 4) + body;
}

inline bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace zk::test
