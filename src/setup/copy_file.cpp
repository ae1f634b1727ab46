// Copying one file in chunks through the installer's file services.
#include "setup/copy_file.h"

#include "setup/setup_files.h"

#include <memory>
#include <new>

namespace zk {
namespace {

// Closes a descriptor when the copy leaves, on every path.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0)
            close_file(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }
    // Closes now; false when the close reports an error.
    bool close_now() {
        const int fd = fd_;
        fd_ = -1;
        return close_file(fd);
    }

private:
    int fd_;
};

// The copy buffer: the chunk and a little room, zero-filled.
constexpr qint64 BUFFER_SIZE = COPY_CHUNK + 10;

} // namespace

CopyResult copy_file(const QString& source, const QString& destination, bool keep) {
    OpenFile from(open_shared_for_reading(source));
    if (from.fd() < 0)
        return COPY_SOURCE_UNREADABLE;
    OpenFile to(create_exclusive(destination));
    if (to.fd() < 0)
        return COPY_TARGET_NOT_CREATED;

    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[BUFFER_SIZE]());
    if (!buffer)
        return COPY_NO_BUFFER;

    // To the end of the source; a write that falls short is a failure, not
    // a shorter copy.
    for (;;) {
        const qint64 count = read_chunk(from.fd(), buffer.get(), COPY_CHUNK);
        if (count < 0)
            return COPY_READ_FAILED;
        if (count == 0)
            break;
        if (write_chunk(to.fd(), buffer.get(), count) != count)
            return COPY_WRITE_FAILED;
    }

    if (keep) {
        timespec time{};
        if (!get_file_time(from.fd(), &time))
            return COPY_TIME_UNREADABLE;
        if (!set_file_time(to.fd(), time))
            return COPY_TIME_NOT_SET;
    }
    from.close_now();
    if (!to.close_now())
        return COPY_WRITE_FAILED;

    if (keep) {
        mode_t attributes = 0;
        if (!get_attributes(source, &attributes))
            return COPY_ATTRIBUTES_UNREADABLE;
        if (!set_attributes(destination, attributes))
            return COPY_ATTRIBUTES_NOT_SET;
    }
    return COPY_DONE;
}

} // namespace zk
