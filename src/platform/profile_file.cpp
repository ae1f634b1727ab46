// Private profile files: a small INI reader and an in-place line editor.
//
// The file is read whole on every call (settings files are small and the
// program reads them once at start-up). A write edits the one line it
// concerns and copies every other line's bytes unchanged, endings included.
#include "profile_file.h"

#include "xdg_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <climits>
#include <vector>

namespace zk {
namespace {

// One line of the file, as raw bytes and its ending ("\r\n", "\n" or none).
struct RawLine {
    QByteArray text;
    QByteArray ending;
};

enum class LineKind { Other, Section, Key };

// What a line means to the reader.
struct LineInfo {
    LineKind kind = LineKind::Other;
    QString name;     // the section or key name, trimmed
    QString value;    // a key's value, trimmed
    qsizetype value_start = 0; // where a key's value starts in the decoded line
};

std::vector<RawLine> split_lines(const QByteArray& data) {
    std::vector<RawLine> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype newline = data.indexOf('\n', start);
        if (newline < 0) {
            lines.push_back({data.mid(start), QByteArray()});
            break;
        }
        qsizetype end = newline;
        if (end > start && data.at(end - 1) == '\r')
            --end;
        lines.push_back({data.mid(start, end - start), data.mid(end, newline + 1 - end)});
        start = newline + 1;
    }
    return lines;
}

// Decodes a line; the first line loses a byte-order mark.
QString decode_line(const RawLine& line, bool first) {
    QString text = QString::fromUtf8(line.text);
    if (first && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool is_blank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

LineInfo classify(const QString& text) {
    LineInfo info;
    qsizetype pos = 0;
    while (pos < text.size() && is_blank(text.at(pos)))
        ++pos;
    if (pos >= text.size())
        return info;
    const QChar first = text.at(pos);
    if (first == QLatin1Char(';') || first == QLatin1Char('#'))
        return info;
    if (first == QLatin1Char('[')) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), pos + 1);
        const qsizetype end = close < 0 ? text.size() : close;
        info.kind = LineKind::Section;
        info.name = text.mid(pos + 1, end - pos - 1).trimmed();
        return info;
    }
    const qsizetype equals = text.indexOf(QLatin1Char('='), pos);
    if (equals < 0)
        return info;
    info.kind = LineKind::Key;
    info.name = text.mid(pos, equals - pos).trimmed();
    qsizetype value_start = equals + 1;
    while (value_start < text.size() && is_blank(text.at(value_start)))
        ++value_start;
    info.value_start = value_start;
    info.value = text.mid(value_start).trimmed();
    return info;
}

bool same_name(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key lies in the file: the line of its first matching section
// header and the line of the key itself (-1 when absent).
struct KeyPlace {
    qsizetype section_line = -1;
    qsizetype section_last_content = -1; // its last key line, or the header
    qsizetype key_line = -1;
    LineInfo key;
};

// Looks the key up through every section of that name in order; the first
// hit wins, and a missing key is later appended to the first such section.
KeyPlace find_key(const std::vector<RawLine>& lines, const QString& section, const QString& key) {
    KeyPlace place;
    bool in_section = false;
    bool in_first_section = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto index = static_cast<qsizetype>(i);
        const LineInfo info = classify(decode_line(lines[i], i == 0));
        if (info.kind == LineKind::Section) {
            in_section = same_name(info.name, section);
            in_first_section = in_section && place.section_line < 0;
            if (in_first_section) {
                place.section_line = index;
                place.section_last_content = index;
            }
            continue;
        }
        if (!in_section)
            continue;
        if (info.kind == LineKind::Key && same_name(info.name, key)) {
            place.key_line = index;
            place.key = info;
            return place;
        }
        if (in_first_section && info.kind == LineKind::Key)
            place.section_last_content = index;
    }
    return place;
}

// Reads the whole file; false when it exists but cannot or must not be read.
bool read_file(const QString& path, QByteArray& data) {
    const FileRead result = read_own_file(path, PROFILE_FILE_ROOM, data);
    return result == FileRead::Done || result == FileRead::Missing;
}

// Cuts a value to the reader's buffer without splitting a surrogate pair.
QString cut_to_buffer(const QString& text, int buffer_size) {
    if (buffer_size <= 0)
        return QString();
    qsizetype length = buffer_size - 1;
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

bool has_line_break(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The file's own line ending, so added lines match the old ones.
QByteArray file_line_ending(const std::vector<RawLine>& lines) {
    for (const RawLine& line : lines)
        if (!line.ending.isEmpty())
            return line.ending;
    return QByteArrayLiteral("\n");
}

// Writes the whole file anew beside the one at the end of the user's links
// (a settings file linked from the user's dotfiles stays a link), keeping
// its permissions.
bool save_file(const QString& path, const QByteArray& data) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return write_whole_file(path, data);
}

} // namespace

FileRead check_profile_file(const QString& path) {
    QByteArray data;
    return read_own_file(path, PROFILE_FILE_ROOM, data);
}

QString profile_directory() {
    return config_home() + QStringLiteral("/zandrik");
}

QString complete_profile_path(const QString& file) {
    if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')))
        return file;
    return profile_directory() + QLatin1Char('/') + file;
}

int leading_integer(const QString& text) {
    qsizetype pos = 0;
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text.at(pos) == QLatin1Char('-') || text.at(pos) == QLatin1Char('+'))) {
        negative = text.at(pos) == QLatin1Char('-');
        ++pos;
    }
    long long value = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text.at(pos).unicode();
        if (c < u'0' || c > u'9')
            break;
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (c - u'0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

QString get_profile_string(const QString& section, const QString& key, const QString& fallback,
                           int buffer_size, const QString& file) {
    QByteArray data;
    if (!read_file(complete_profile_path(file), data))
        return cut_to_buffer(fallback, buffer_size);
    const KeyPlace place = find_key(split_lines(data), section, key);
    if (place.key_line < 0)
        return cut_to_buffer(fallback, buffer_size);
    return cut_to_buffer(place.key.value, buffer_size);
}

int get_profile_int(const QString& section, const QString& key, int fallback,
                    const QString& file) {
    QByteArray data;
    if (!read_file(complete_profile_path(file), data))
        return fallback;
    const KeyPlace place = find_key(split_lines(data), section, key);
    if (place.key_line < 0)
        return fallback;
    return leading_integer(place.key.value);
}

bool write_profile_string(const QString& section, const QString& key, const QString& value,
                          const QString& file) {
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty() || has_line_break(section) ||
        has_line_break(key) || has_line_break(value) || section.contains(QLatin1Char(']')) ||
        key.contains(QLatin1Char('=')) || key.trimmed().startsWith(QLatin1Char('[')) ||
        key.trimmed().startsWith(QLatin1Char(';')) || key.trimmed().startsWith(QLatin1Char('#')))
        return false;

    const QString path = complete_profile_path(file);
    QByteArray data;
    if (!read_file(path, data))
        return false; // never replace a file we could not read
    std::vector<RawLine> lines = split_lines(data);
    const QByteArray ending = file_line_ending(lines);
    const KeyPlace place = find_key(lines, section, key);
    const QByteArray key_line = key.toUtf8() + '=' + value.toUtf8();

    if (place.key_line >= 0) {
        // Keep the line's own key spelling and spacing; only the value changes.
        RawLine& line = lines[static_cast<std::size_t>(place.key_line)];
        const QString text = decode_line(line, place.key_line == 0);
        line.text = text.left(place.key.value_start).toUtf8() + value.toUtf8();
    } else if (place.section_line >= 0) {
        const auto after = static_cast<std::size_t>(place.section_last_content);
        if (lines[after].ending.isEmpty())
            lines[after].ending = ending;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, RawLine{key_line, ending});
    } else {
        if (!lines.empty()) {
            if (lines.back().ending.isEmpty())
                lines.back().ending = ending;
            if (!lines.back().text.trimmed().isEmpty())
                lines.push_back({QByteArray(), ending});
        }
        lines.push_back({'[' + section.toUtf8() + ']', ending});
        lines.push_back({key_line, ending});
    }

    QByteArray out;
    out.reserve(data.size() + key_line.size() + section.size() + 8);
    for (const RawLine& line : lines)
        out += line.text + line.ending;
    // The file holds this already: no write (each one is synced to disk).
    if (out == data)
        return true;
    return save_file(path, out);
}

} // namespace zk
