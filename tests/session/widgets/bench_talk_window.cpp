// Benchmark of a talk window's conversation on loopback, on the offscreen
// platform: the whole window with its real session, a fake daemon handing
// out the caller's invitation, and a plain TCP peer.
//
//   bench_talk_window burst   a peer sends 1 MiB of text in one burst: the
//                             time until all of it is in hisedit (and
//                             painted), and the peak RSS
//   bench_talk_window keys    a key press in myedit to the byte arriving at
//                             the peer: median, 99th percentile and worst
//   bench_talk_window long    10 MiB received over a long conversation: the
//                             RSS after every MiB (the trim limit bounds it)
//   bench_talk_window pane    the remote pane alone, no sockets: 1 MiB in
//                             reads of 1536 bytes (STEP=n another size,
//                             LOOP=1 events between reads, ONE_LINE=1 all
//                             of it on one line)
//   bench_talk_window panes   ten remote panes, each in a window of its own,
//                             receiving 1 MiB at once, one read of 1536
//                             bytes each at a time; then one pane holding
//                             1 MiB receiving 10 MiB: the CPU of each
//   bench_talk_window demo [side]  a short conversation left on screen for
//                             20 s, to look at (on the display when one is set)
//
// One mode per run, so each peak RSS is the process's own. Prints plain
// lines "name: value". Never sends beyond loopback.
#include "config/settings.h"
#include "platform/timer_service.h"
#include "session/session_test_support.h"
#include "session/widgets/received_pane.h"
#include "session/widgets/talk_edit.h"
#include "session/widgets/talk_window.h"
#include "support/inviting_caller.h"
#include "support/stream_peer.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <cstdio>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zk;
using namespace zk::test;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Peak resident set of the process so far, in MB.
double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Resident set now, in MB.
double rss_mb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Text as a person types it: words and lines of about 70 columns.
std::string conversation_text(std::size_t bytes) {
    static const char* words[] = {"talk", "to", "me", "about", "the", "weather", "and", "your",
                                  "day", "at", "work", "please", "when", "you", "can"};
    std::string out;
    std::size_t column = 0, w = 0;
    while (out.size() < bytes) {
        const std::string word = words[w++ % (sizeof words / sizeof *words)];
        if (column + word.size() + 1 > 70) {
            out += '\n';
            column = 0;
        } else if (column) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
    out.resize(bytes);
    return out;
}

// Sends all of bytes from another thread, waiting for room on the non-blocking socket.
std::thread send_in_background(int fd, std::string bytes) {
    return std::thread([fd, data = std::move(bytes)] {
        std::size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return;
        }
    });
}

// An answering window connected to a peer on 127.0.0.2.
struct Setup {
    SessionLab lab;
    std::optional<InvitingCaller> caller;
    TalkWindow* window = nullptr;

    bool start() {
        if (!lab.ok())
            return false;
        caller.emplace(*lab.ntalk.remote, remote_host_ip);
        if (!caller->ok)
            return false;
        StreamPeer& peer = caller->peer;
        window = new TalkWindow(InvitingCaller::answered_call(remote_host_ip));
        window->myedit()->setFocus();
        const bool connected = peer.accept_one() && peer.read(3).size() == 3 &&
                               peer.write("\x7f\x15\x17") &&
                               lab.settle_until([&] { return window->connected_indicator(); });
        // The conversation is set up; from here the panes' frames run on real time.
        install_timer_service(nullptr);
        return connected;
    }
};

// Runs the loop until hisedit holds at least chars characters; false after 60 s.
bool wait_for_text(ReceivedPane* pane, qsizetype chars) {
    const auto t0 = Clock::now();
    while (pane->text_length() < chars) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (ms_since(t0) > 60000)
            return false;
    }
    return true;
}

int run_burst(Setup& s) {
    const std::string text = conversation_text(1 << 20);
    const double before = peak_rss_mb();
    const auto t0 = Clock::now();
    std::thread sender = send_in_background(s.caller->peer.fd(), text);
    const bool all = wait_for_text(s.window->hisedit(), static_cast<qsizetype>(text.size()));
    s.window->hisedit()->viewport()->repaint();
    const double elapsed = ms_since(t0);
    sender.join();
    if (!all || s.window->hisedit()->toPlainText().toStdString() != text) {
        std::puts("burst: FAILED (text not shown whole)");
        return 1;
    }
    std::printf("burst_1MiB_ms: %.1f\n", elapsed);
    std::printf("peak_rss_before_MB: %.1f\n", before);
    std::printf("peak_rss_MB: %.1f\n", peak_rss_mb());
    return 0;
}

int run_keys(Setup& s) {
    constexpr int presses = 5000;
    std::vector<double> us;
    us.reserve(presses);
    TalkEdit* my = s.window->myedit();
    const std::string text = conversation_text(presses);
    char byte = 0;
    for (int i = 0; i < presses; ++i) {
        const char c = text[static_cast<std::size_t>(i)];
        const auto t0 = Clock::now();
        if (c == '\n')
            QTest::keyClick(my, Qt::Key_Return);
        else
            QTest::keyClick(my, c);
        pollfd p{s.caller->peer.fd(), POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0 || ::recv(s.caller->peer.fd(), &byte, 1, 0) != 1) {
            std::printf("keys: FAILED at key %d\n", i);
            return 1;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (i % 64 == 0)
            QCoreApplication::processEvents(); // let painting happen as it would
    }
    std::sort(us.begin(), us.end());
    std::printf("key_to_socket_median_ms: %.3f\n", us[us.size() / 2] / 1000.0);
    std::printf("key_to_socket_p99_ms: %.3f\n", us[us.size() * 99 / 100] / 1000.0);
    std::printf("key_to_socket_max_ms: %.3f\n", us.back() / 1000.0);
    return 0;
}

int run_long(Setup& s) {
    constexpr int mib = 10;
    const std::string text = conversation_text(1 << 20);
    ReceivedPane* his = s.window->hisedit();
    for (int i = 1; i <= mib; ++i) {
        // A MiB arrives in pieces of a few KiB, as a long talk would bring it.
        for (std::size_t at = 0; at < text.size(); at += 4096) {
            const std::string piece = text.substr(at, 4096);
            std::thread sender = send_in_background(s.caller->peer.fd(), piece);
            sender.join();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        for (int round = 0; round < 200; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        his->viewport()->repaint();
        std::printf("after_%dMiB: pane %lld chars, rss %.1f MB, pane's store %.2f bytes a char\n", i,
                    static_cast<long long>(his->text_length()), rss_mb(),
                    static_cast<double>(his->lines().memory_bytes()) /
                        static_cast<double>(std::max<qsizetype>(1, his->text_length())));
    }
    std::printf("trim_limit_chars: %lld\n", static_cast<long long>(ReceivedPane::TRIM_LIMIT));
    std::printf("peak_rss_MB: %.1f\n", peak_rss_mb());
    return 0;
}

} // namespace

// The pane alone: 1 MiB applied in reads of 1536 bytes, no sockets.
int run_pane() {
    std::string text = conversation_text(1 << 20);
    if (qEnvironmentVariableIsSet("ONE_LINE"))
        std::replace(text.begin(), text.end(), '\n', ' ');
    ReceivedPane pane;
    pane.resize(800, 300);
    pane.show();
    const auto t0 = Clock::now();
    const std::size_t step = qEnvironmentVariableIntValue("STEP") ? static_cast<std::size_t>(qEnvironmentVariableIntValue("STEP")) : 1536;
    for (std::size_t at = 0; at < text.size(); at += step) {
        const std::string piece = text.substr(at, step);
        pane.show_received(piece.data(), static_cast<int>(piece.size()));
        if (qEnvironmentVariableIsSet("LOOP"))
            QCoreApplication::processEvents();
    }
    pane.flush_received();
    pane.viewport()->repaint();
    std::printf("pane_1MiB_ms: %.1f\n", ms_since(t0));
    return 0;
}

// CPU time of the process so far, in ms.
double cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Feeds each pane its text in reads of 1536 bytes, one read per pane each
// time round the event loop (as readable sockets are), until all of it is
// applied and painted; the CPU time that took, in ms, or -1 when some pane
// did not show the end of its text within a minute.
double feed_panes(const std::vector<ReceivedPane*>& panes, std::string text) {
    static int round = 0;
    const QString last = QStringLiteral("the end of round %1").arg(++round);
    text += "\n" + last.toStdString();
    const double start = cpu_ms();
    std::size_t at = 0;
    QTimer reads;
    QObject::connect(&reads, &QTimer::timeout, [&] {
        if (at >= text.size()) {
            reads.stop();
            return;
        }
        const std::string piece = text.substr(at, 1536);
        for (ReceivedPane* pane : panes)
            pane->show_received(piece.data(), static_cast<int>(piece.size()));
        at += piece.size();
    });
    reads.start(0);
    const auto waiting = [&] {
        return std::any_of(panes.begin(), panes.end(), [&](ReceivedPane* pane) {
            return pane->last_line() != last;
        });
    };
    const auto t0 = Clock::now();
    while (at < text.size() || waiting()) {
        if (ms_since(t0) > 60'000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    reads.stop();
    for (ReceivedPane* pane : panes)
        pane->viewport()->repaint();
    return cpu_ms() - start;
}

// Ten remote panes, each in a window of its own, receiving 1 MiB at once;
// then one pane that already holds 1 MiB receiving 10 MiB.
int run_panes() {
    std::vector<std::unique_ptr<ReceivedPane>> ten;
    std::vector<ReceivedPane*> panes;
    for (int i = 0; i < 10; ++i) {
        ten.push_back(std::make_unique<ReceivedPane>());
        ten.back()->resize(600, 300);
        ten.back()->show();
        panes.push_back(ten.back().get());
    }
    ReceivedPane one;
    one.resize(600, 300);
    one.show();
    QCoreApplication::processEvents();
    const std::string mib = conversation_text(1 << 20);
    const double ten_ms = feed_panes(panes, mib);
    const double fill_ms = feed_panes({&one}, mib);
    std::string ten_mib;
    for (int i = 0; i < 10; ++i)
        ten_mib += mib;
    const double one_ms = feed_panes({&one}, ten_mib);
    if (ten_ms < 0 || fill_ms < 0 || one_ms < 0) {
        std::puts("bench_talk_window: a pane did not show all of its text within a minute");
        return 1;
    }
    std::printf("ten_1MiB_cpu_ms: %.1f\none_10MiB_cpu_ms: %.1f\nratio: %.2f\n", ten_ms, one_ms,
                ten_ms / one_ms);
    return 0;
}

// A few lines each way, then the window stays up for a while.
int run_demo(Setup& s) {
    TalkEdit* my = s.window->myedit();
    QTest::keyClicks(my, QStringLiteral("Hi Bob, are you there?"));
    QTest::keyClick(my, Qt::Key_Return);
    QTest::keyClicks(my, QStringLiteral("The build is green again. Lunch at noon?"));
    s.caller->peer.write("hi alice!\nyes, here. it is raining in Z\xc3\xbcrich...\nnoon is fine, see yoo\x7fu there");
    QTimer::singleShot(20000, qApp, &QCoreApplication::quit);
    return QCoreApplication::exec();
}

int main(int argc, char** argv) {
    const bool demo = argc > 1 && std::string(argv[1]) == "demo";
    if (!demo)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("burst");
    settings.auto_hotlist = false;
    settings.auto_wrap_col = 0;
    settings.talk_window_rect = {40, 40, 680, 520};
    settings.side_by_side = argc > 2 && std::string(argv[2]) == "side";
    if (mode == QStringLiteral("pane"))
        return run_pane();
    if (mode == QStringLiteral("panes"))
        return run_panes();
    Setup s;
    if (!s.start()) {
        std::puts("bench_talk_window: could not set up the conversation on loopback");
        return 1;
    }
    int code = 2;
    if (mode == QStringLiteral("burst"))
        code = run_burst(s);
    else if (mode == QStringLiteral("keys"))
        code = run_keys(s);
    else if (mode == QStringLiteral("long"))
        code = run_long(s);
    else if (mode == QStringLiteral("demo"))
        code = run_demo(s);
    else
        std::puts("usage: bench_talk_window burst|keys|long");
    s.window->close_window();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
