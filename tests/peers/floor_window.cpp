// The benchmark's floor: about the least a Qt window can do to show a talk
// conversation it receives. Each ADDR:PORT is a window of its own that
// connects there (plain TCP), sends the three edit characters, skips the
// peer's three, and keeps the received lines in a bounded scroll-back
// (KEEP bytes, oldest lines dropped: the text is ASCII). Only the lines that fit are
// decoded, laid out and painted, and at most once a frame (16 ms).
//
//   floor_window [--font FAMILY/POINTS] [--keep CHARS] ADDR:PORT=TITLE...
//
// Ends when every connection has closed. Connects only where it is told.
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Shortest time schedule leaves between the start of one paint and the next update it asks for.
constexpr auto frame = std::chrono::milliseconds(16);

// Returns a non-blocking socket whose connection may still be under way, or -1. A refusal that
// comes later shows up as a failed write or read in the window, which then calls finish. The
// address must be a numeric IPv4 one, since inet_pton looks up no names.
int open_connection(const QString& address, int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, address.toLatin1().constData(), &to.sin_addr) != 1)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class FloorWindow : public QWidget {
public:
    // Takes over the descriptor: finish or the destructor closes it. The notifiers fire only from
    // the event loop, so the rest of the constructor runs before any data arrives.
    FloorWindow(int fd, qsizetype keep, const QFont& font) : fd_(fd), keep_(keep) {
        setFont(font);
        setAutoFillBackground(false);
        // paintEvent fills the whole rectangle itself, so Qt need not erase it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        frame_timer_.setSingleShot(true);
        frame_timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&frame_timer_, &QTimer::timeout, this, [this] { update(); });
        writable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
        QObject::connect(writable_.get(), &QSocketNotifier::activated, this, [this] {
            // The socket becomes writable once the connection is settled, and then stays so. Left
            // enabled, the notifier would fire without pause.
            writable_->setEnabled(false);
            static const char edit[] = {'\x7f', '\x15', '\x17'};
            if (::write(fd_, edit, sizeof edit) != sizeof edit)
                finish();
        });
        readable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(readable_.get(), &QSocketNotifier::activated, this, [this] { receive(); });
        // There is at least one line from here on, as take appends to the last one and its
        // trimming stops at one.
        lines_.emplace_back();
    }

    ~FloorWindow() override {
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool open() const { return fd_ >= 0; }

protected:
    void paintEvent(QPaintEvent*) override {
        // Taken at the start, so the time spent painting counts towards the frame.
        last_paint_ = Clock::now();
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        painter.setPen(palette().text().color());
        const QFontMetrics metrics(font());
        const int step = metrics.lineSpacing();
        const int fit = std::max(1, height() / step);
        const std::size_t shown =
            std::min<std::size_t>(static_cast<std::size_t>(fit), lines_.size());
        int y = height() - static_cast<int>(shown) * step + metrics.ascent();
        for (std::size_t i = lines_.size() - shown; i < lines_.size(); ++i, y += step)
            painter.drawText(2, y, QString::fromUtf8(lines_[i]));
    }

private:
    void receive() {
        char buffer[65536];
        // A bounded share per wake-up, so ten windows take turns.
        for (int round = 0; round < 16; ++round) {
            // Sixteen reads of 64 KiB make at most 1 MiB per wake-up. The notifier fires again
            // while data is left, so stopping early loses nothing.
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                finish();
                return;
            }
            // Only EAGAIN and EINTR get here: nothing more for now, but the connection lives on.
            if (got < 0)
                break;
            take(buffer, static_cast<std::size_t>(got));
        }
        schedule();
    }

    void take(const char* bytes, std::size_t size) {
        std::size_t i = 0;
        // The count is a member because the three bytes may be spread over several reads.
        while (skip_ > 0 && i < size) {
            --skip_;
            ++i;
        }
        for (; i < size; ++i) {
            const char c = bytes[i];
            if (c == '\n') {
                lines_.emplace_back();
                // A newline counts as one byte though it is not stored, which matches the + 1
                // taken off when its line is dropped.
                ++kept_;
            } else if (c != '\r') {
                lines_.back().append(c);
                ++kept_;
            }
        }
        // With keep_ at 10, "hello", "world" and an unfinished "ab" count 14; dropping "hello"
        // takes off 6 and leaves 8. The last line is kept even if it alone is over the limit.
        while (kept_ > keep_ && lines_.size() > 1) {
            kept_ -= lines_.front().size() + 1;
            lines_.pop_front();
        }
    }

    // One paint per frame at most: at once after a quiet frame, else at
    // the next frame's start.
    void schedule() {
        // The update already pending will show the new text too.
        if (frame_timer_.isActive())
            return;
        const auto since = Clock::now() - last_paint_;
        // If 5 ms have passed since the last paint, the wait is 11 ms; part milliseconds are cut
        // off.
        const auto wait =
            since >= frame ? std::chrono::milliseconds(0)
                           : std::chrono::duration_cast<std::chrono::milliseconds>(frame - since);
        frame_timer_.start(wait);
    }

    void finish() {
        // Both notifiers stop before the close, so neither watches a descriptor number the system
        // may hand out again.
        readable_->setEnabled(false);
        writable_->setEnabled(false);
        ::close(fd_);
        // Marks the window closed for open() and keeps the destructor from closing the number
        // twice. The window itself stays up with its last lines.
        fd_ = -1;
        update();
        bool any = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* floor = dynamic_cast<FloorWindow*>(w); floor && floor->open())
                any = true;
        if (!any)
            QApplication::quit();
    }

    int fd_;
    qsizetype keep_;
    // Bytes held in lines_, with one added for each line ended.
    qsizetype kept_ = 0;
    int skip_ = 3;
    std::deque<QByteArray> lines_;
    QTimer frame_timer_;
    Clock::time_point last_paint_{};
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans Mono"), 9);
    qsizetype keep = 1 << 20;
    std::vector<std::unique_ptr<FloorWindow>> windows;
    const QStringList args = QApplication::arguments();
    // Options apply only to the windows named after them, since each window takes the font and
    // limit current at that point.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // An option given last, without its value, falls through to the address test below, fails
        // it for want of a colon and prints the usage.
        if (arg == QLatin1String("--font") && i + 1 < args.size()) {
            const QStringList parts = args[++i].split(QLatin1Char('/'));
            font = QFont(parts.value(0), parts.value(1, QStringLiteral("9")).toInt());
            continue;
        }
        if (arg == QLatin1String("--keep") && i + 1 < args.size()) {
            keep = args[++i].toLongLong();
            continue;
        }
        const qsizetype colon = arg.indexOf(QLatin1Char(':'));
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        // A missing '=' gives -1, which is below any colon, so one test covers both. In
        // "H:4000=kim" the colon is at 1 and the equals at 6, so the port is the 4 characters from
        // 2.
        if (colon < 0 || equals < colon) {
            std::fprintf(stderr,
                         "usage: floor_window [--font F/P] [--keep N] ADDR:PORT=TITLE...\n");
            return 2;
        }
        const int fd =
            open_connection(arg.left(colon), arg.mid(colon + 1, equals - colon - 1).toInt());
        if (fd < 0) {
            std::fprintf(stderr, "floor_window: cannot connect to %s\n",
                         qPrintable(arg.left(equals)));
            return 1;
        }
        auto window = std::make_unique<FloorWindow>(fd, keep, font);
        window->setWindowTitle(arg.mid(equals + 1));
        window->resize(640, 400);
        window->show();
        windows.push_back(std::move(window));
    }
    // With no window there is no connection whose end would quit the event loop.
    if (windows.empty())
        return 2;
    return QApplication::exec();
}
