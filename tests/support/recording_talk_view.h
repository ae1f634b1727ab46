// RecordingTalkView: a TalkView for tests that records what the session
// shows and asks of its window.
#pragma once

#include "config/pinned_party.h"
#include "session/pin_decision.h"
#include "session/talk_view.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace zk::test {

// Stands in for a window by turning the calls a session makes into public fields that a test reads
// afterwards. Plain values such as status and title keep only the latest call, while the lists and
// counters keep the history. Nothing clears them, so counts run from construction on. Two fields
// hold positions in another stream, which lets a test check order as well as content. The test can
// set takes beforehand to choose what takes_text answers.
class RecordingTalkView : public TalkView {
public:
    void show_status(const QString& text) override {
        status = text;
        statuses << text;
    }
    void set_title(const QString& text) override { title = text; }
    void set_wrap_pane(const QString& text) override { wrap_pane = text; }
    void set_remote_wrap_col(int columns) override { remote_wrap_col = columns; }
    void set_connected(bool on) override {
        connected = on;
        ++connected_changes;
    }
    void set_peer_address(const QString& address) override { peer_address = address; }
    void set_peer_edit_chars(std::uint8_t e, std::uint8_t k, std::uint8_t w) override {
        erase = e;
        kill = k;
        word_erase = w;
    }
    bool takes_text() const override { return takes; }
    // Appends by length, so zero bytes inside data are kept; length must not be negative, as the
    // cast would make it huge.
    void show_received(const char* data, int length) override {
        received.append(data, static_cast<std::size_t>(length));
        ++received_calls;
    }
    void commands_changed() override { ++command_changes; }
    void add_to_hotlist() override { ++hotlist_adds; }
    void post_close() override { ++close_requests; }
    QObject* box_owner() override { return nullptr; }
    // After two statuses this stores 2, so statuses[2] is the first one shown after the call.
    void set_up_waits() override { set_up_waits_after.push_back(statuses.size()); }
    // Decisions pile up, but the code and the position in received are those of the latest call.
    void show_privacy(const PinDecision& decision, const QString& the_code, bool) override {
        privacy.push_back(decision);
        code = the_code;
        // Where in the stream of text it came.
        privacy_at_received = received.size();
    }
    void ask_key_change(const PinnedParty& old_pin, const QByteArray& fingerprint) override {
        key_change_old = old_pin.fingerprint;
        key_change_new = fingerprint;
        ++key_change_asks;
    }

    QString status;
    QStringList statuses;
    QString title;
    QString wrap_pane;
    int remote_wrap_col = 75;
    bool connected = false;
    QString peer_address;
    int connected_changes = 0;
    // A std::uint8_t can't be -1, so -1 means set_peer_edit_chars has not been called.
    int erase = -1, kill = -1, word_erase = -1;
    std::string received;
    bool takes = true; // takes_text
    int received_calls = 0;
    int command_changes = 0;
    int hotlist_adds = 0;
    int close_requests = 0;
    // How many statuses had been shown at each set_up_waits.
    std::vector<qsizetype> set_up_waits_after;
    std::vector<PinDecision> privacy;
    QString code;
    std::size_t privacy_at_received = 0;
    QByteArray key_change_old;
    QByteArray key_change_new;
    int key_change_asks = 0;
};

} // namespace zk::test
