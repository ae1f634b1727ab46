// The talk daemon's announcements and rings: an ANNOUNCE is screened and
// answered, its caller's host name looked up, and the user rung with a
// sound and a pop-up until an answer or the ring's time-out finishes it.
#include "talk_daemon.h"

#include "config/local_user_list.h"
#include "config/settings.h"
#include "platform/host_lookup.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/sound_files.h"
#include "platform/timers.h"
#include "platform/window_messages.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"
#include "protocol/wire_format.h"

#include <algorithm>
#include <utility>

namespace zk {
namespace {

// A QString as a log argument: UTF-8 bytes (the log escapes control characters).
QByteArray log_text(const QString& text) { return text.toUtf8(); }

// What each way a ring ends leaves on its entry and writes in the log.
struct OutcomeRule {
    RingOutcome outcome;
    bool marks;       // whether it sets the entry's mark
    Tabent::Mark mark;
    const char* text; // the log word; nullptr writes no line
};
constexpr OutcomeRule outcome_rules[] = {
    {RingOutcome::Refused, true, Tabent::Mark::Refused, "refused."},
    {RingOutcome::Accepted, false, Tabent::Mark::None, "accepted."},
    {RingOutcome::Ignored, true, Tabent::Mark::Ignored, "ignored."},
    {RingOutcome::Withdrawn, false, Tabent::Mark::None, nullptr},
    {RingOutcome::NotHere, true, Tabent::Mark::NotHere, "refused w/'not here'."},
};

const OutcomeRule& rule_of(RingOutcome outcome) {
    for (const OutcomeRule& rule : outcome_rules)
        if (rule.outcome == outcome)
            return rule;
    return outcome_rules[3]; // no such outcome: as if withdrawn, nothing more
}

// The outcome a modal pop-up's result code stands for (0 to 2).
RingOutcome outcome_of_modal_code(int code) {
    // announce filters out code 3 (Withdrawn) before it asks here, so the default stands for code
    // 2.
    switch (code) {
    case 0:
        return RingOutcome::Refused;
    case 1:
        return RingOutcome::Accepted;
    default:
        return RingOutcome::Ignored;
    }
}

// The ctl_addr address of an announcement where it is not the address the
// announcement came from, else 0.
std::uint32_t via_of(const Tabent& entry) {
    const std::uint32_t named = entry.request.ctl_addr.sin_addr.s_addr;
    return named == entry.source ? 0 : named;
}

// The outcome a ring time-out applies.
RingOutcome outcome_of_timeout_action(int action) {
    // Any setting other than TIMEOUT_REFUSED, an unknown value included, ends the ring as NotHere.
    return action == TIMEOUT_REFUSED ? RingOutcome::Refused : RingOutcome::NotHere;
}

} // namespace

// Decides whether the callee may be rung at all. The disabled mode is tested first and so
// overrides AF_ANYONE; the user list is consulted only when neither settles the matter.
std::uint8_t TalkDaemon::check_local_user(const std::string& callee) {
    if (host_.answer_mode() == ANSWER_MODE_DISABLED) {
        if (settings.disabled_response == 1) {
            log_message(LOG_EVENTS, "Disabled - not here.");
            return NOT_HERE;
        }
        log_message(LOG_EVENTS, "Disabled - refusing.");
        return PERMISSION_DENIED;
    }
    if ((settings.answer_flags & AF_ANYONE) != 0)
        return SUCCESS;
    if (is_local_user(QString::fromUtf8(callee.data(), static_cast<qsizetype>(callee.size()))))
        return SUCCESS;
    return NOT_HERE;
}

HostRequest* TalkDaemon::find_pending(const CtlRequest& request, std::uint32_t source) {
    const std::time_t now = calendar_time();
    for (std::size_t i = 0; i < host_req_.size();) {
        HostRequest* record = host_req_.at(i);
        if (InvitationTable::expired(*record->entry, now)) {
            host_req_.take(i); // destroyed with its entry, response and look-up
            continue;
        }
        if (InvitationTable::is_repeat(*record->entry, request, source)) {
            record->entry->time = now;
            return record;
        }
        ++i;
    }
    return nullptr;
}

int TalkDaemon::handle_announce(const CtlRequest& request, std::unique_ptr<CtlResponse>& response,
                                std::uint32_t arrived_at, std::uint32_t source) {
    const std::uint8_t screened = check_local_user(request.r_name);
    if (screened != SUCCESS) {
        response->answer() = screened;
        return ANSWER_NOW;
    }
    const std::uint32_t ctl_address = request.ctl_addr.sin_addr.s_addr;
    if (log_wanted(LOG_SOCKETS))
        log_message(LOG_SOCKETS, "Got announce, from %s", dotted(ctl_address).c_str());
    Tabent* entry = table_.find_repeat(request, source);
    response->answer() = SUCCESS;
    if (!entry)
        return announce_new(request, response, arrived_at, source, ctl_address);
    if (request.id_num <= entry->request.id_num)
        return announce_duplicate(*entry, *response);
    return reannounce(entry, *response, ctl_address);
}

int TalkDaemon::announce_new(const CtlRequest& request, std::unique_ptr<CtlResponse>& response,
                             std::uint32_t arrived_at, std::uint32_t source,
                             std::uint32_t ctl_address) {
    log_message(LOG_DETAILS, "Ptr not in table...");
    if (HostRequest* pending = find_pending(request, source)) {
        // Announced again while its host name is still being looked up.
        std::uint32_t& pending_id = pending->entry->request.id_num;
        const std::uint32_t request_id = request.id_num;
        if (pending_id < request_id) {
            pending_id = next_invite_id();
            write_be32(response->id_num(), request_id);
        }
        pending->response = std::move(response); // the earlier one goes unsent
        pending->reply_from = arrived_at;
        log_message(LOG_DETAILS, "...Found it in host_req, returning FALSE");
        return ANSWER_LATER;
    }
    if (ctl_address == source &&
        host_.take_crossing_call({.variant = request.variant,
                                  .remote_user = QString::fromUtf8(request.l_name.c_str()),
                                  .local_user = QString::fromUtf8(request.r_name.c_str()),
                                  .host = QString(),
                                  .tty = QString(),
                                  .remote_address = ctl_address,
                                  .initiator = false},
                                 request.addr)) {
        // Both parties called each other: our window connects to the
        // caller's invitation, so nothing is filed or rung.
        log_message(LOG_WARNINGS, "Crossing call from %s@%s: the window calling them connects",
                    request.l_name.c_str(), dotted(ctl_address).c_str());
        write_be32(response->id_num(), next_invite_id());
        return ANSWER_NOW;
    }
    log_message(LOG_DETAILS, "...not in host_req either, resolving.");
    if (!room_for_entry(source) || !room_for_ring(source)) {
        response->answer() = FAILED;
        return ANSWER_NOW;
    }
    // The caller is the host the datagram came from, whatever its ctl_addr says.
    auto record = std::make_unique<HostRequest>(source, table_.make_entry(request, source),
                                                std::move(response), arrived_at);
    record->handle = async_get_host_by_addr(host_.event_target(), WM_ANNOUNCE_RESOLVED, source,
                                            &record->host_entry);
    if (record->handle == 0) {
        const int error = last_socket_error();
        response = std::move(record->response);
        response->answer() = FAILED;
        record.reset(); // with its entry
        set_last_socket_error(error);
        report_socket_error(QStringLiteral("Starting async GetHostByAddr"), false);
        return ANSWER_NOW;
    }
    write_be32(record->response->id_num(), record->entry->request.id_num);
    host_req_.append(std::move(record));
    return ANSWER_LATER;
}

// A resend gets the id already on file and nothing else happens: no fresh id, no sound, no look at
// the entry's mark.
int TalkDaemon::announce_duplicate(const Tabent& entry, CtlResponse& response) {
    log_message(LOG_WARNINGS, "Got a duplicate request!");
    write_be32(response.id_num(), entry.request.id_num);
    response.answer() = SUCCESS;
    return ANSWER_NOW;
}

int TalkDaemon::reannounce(Tabent* entry, CtlResponse& response, std::uint32_t ctl_address) {
    log_message(LOG_WARNINGS, "Got a reannounce from %s!", dotted(ctl_address).c_str());
    const std::uint32_t fresh = next_invite_id();
    entry->request.id_num = fresh;
    write_be32(response.id_num(), fresh);
    switch (entry->mark) {
    case Tabent::Mark::Refused:
        log_message(LOG_DETAILS, "Refusing announce (tabent marked).");
        response.answer() = PERMISSION_DENIED;
        break;
    case Tabent::Mark::Ignored:
        log_message(LOG_DETAILS, "Ignoring announce... (tabent marked)");
        break;
    case Tabent::Mark::NotHere:
        log_message(LOG_DETAILS, "Indicating not here... (tabent marked)");
        response.answer() = NOT_HERE;
        break;
    case Tabent::Mark::None:
        log_message(LOG_DETAILS, "Calling announce from reannounce...");
        announce(entry, QString()); // may run a pop-up's loop: nothing of this call after it
        break;
    }
    return ANSWER_NOW;
}

// Takes the result of a finished look-up and turns the waiting record into a ringing call. A
// result can come for a record that has already left the list; it is logged and dropped.
void TalkDaemon::lookup_done(TaskHandle handle, LPARAM status) {
    const std::size_t index = host_req_.find_handle(handle);
    if (handle == 0 || index == TimedList::npos) {
        log_message(LOG_ALWAYS, "Got host message with unknown task handle (doesn't match any "
                                "of my entries)!");
        return;
    }
    // Off the list first: the countdown can no longer time this record out while it is being
    // handled.
    std::unique_ptr<HostRequest> record = host_req_.take(index);
    // The look-up is over, so the record must not carry a handle that looks like one still
    // running.
    record->handle = 0;
    const int error = select_error(status);
    QString host_name;
    // A failed or empty look-up does not reject the call; the dotted address serves as its host
    // name.
    if (error != 0 || record->host_entry.name.empty()) {
        log_message(LOG_WARNINGS, "DNS error (%d), trying IP addr method.", error);
        host_name = QString::fromStdString(dotted(record->caller));
    } else {
        host_name = QString::fromStdString(record->host_entry.name);
    }
    log_message(LOG_WARNINGS, "(Announce) DNS returns '%s' [%s]", log_text(host_name).constData(),
                dotted(record->caller).c_str());
    if (host_name.isEmpty()) {
        send_held_answer(*record, MACHINE_UNKNOWN);
        return; // the record goes with its unfiled entry
    }
    start_ringing(std::move(record), host_name);
}

// tick_host_requests has already taken the record off its list. The look-up may still be running,
// and start_ringing ends it by destroying the record.
void TalkDaemon::lookup_timed_out(std::unique_ptr<HostRequest> record) {
    log_message(LOG_WARNINGS, "TalkIcon DNS Timeout");
    const QString host_name = QString::fromStdString(dotted(record->caller));
    start_ringing(std::move(record), host_name);
}

void TalkDaemon::start_ringing(std::unique_ptr<HostRequest> record, const QString& host_name) {
    Tabent* entry = record->entry.get();
    log_message(LOG_TABLE, "Adding entry at %p to table", static_cast<void*>(entry));
    table_.add(std::move(record->entry));
    send_held_answer(*record, SUCCESS);
    log_message(LOG_EVENTS, "Got talk request from %s@%s", entry->request.l_name.c_str(),
                log_text(host_name + via_text(via_of(*entry))).constData());
    // The record goes before the ring: its end cancels a look-up still running,
    // whose late answer would otherwise find no record.
    record.reset();
    announce(entry, host_name);
}

void TalkDaemon::play_ring_sound() {
    Sound& player = sound();
    if (player.has_audio_output() &&
        settings.ring_sound.compare(QLatin1String("<system beep>"), Qt::CaseInsensitive) != 0) {
        const QString path = find_sound_file(settings.ring_sound);
        if (!path.isEmpty() && player.play_wave_async(path))
            return;
    }
    // No output, the beep chosen, or a file that cannot be played: the
    // user still has to hear the call.
    player.beep();
}

void TalkDaemon::announce(Tabent* entry, const QString& host_name) {
    if ((settings.answer_flags & AF_SOUND) != 0)
        play_ring_sound();
    if (entry->ring) {
        // Still ringing: the new announcement brings its pop-up forward
        // (the keys stay with the conversation the user is typing in).
        if (entry->ring->dialog && presenter_)
            presenter_->raise_popup(*entry->ring);
        return;
    }
    auto made = std::make_unique<Ring>();
    Ring* ring = made.get();
    ring->caller = entry->source;
    ring->via = via_of(*entry);
    ring->host = host_name;
    ring->countdown = std::max(0, settings.ring_timeout);
    ring->entry = entry;
    entry->ring = ring;
    host_.enable_answer_command(true);
    rings_.push_back(std::move(made));
    if (rings_.size() == 1)
        host_.start_timer(RING_TIMER, RING_TIMER_MS);

    if ((settings.answer_flags & AF_DIALOG) != 0 && presenter_ &&
        popups_open() >= MAX_RING_POPUPS) {
        log_message(LOG_DETAILS, "%d pop-ups open, ringing in the answer list only.",
                    static_cast<int>(MAX_RING_POPUPS));
        if (presenter_->answer_list_open())
            presenter_->answer_list_add(*ring);
        else
            presenter_->show_answer_list(); // with every ringing call, this one too
        return;
    }
    if ((settings.answer_flags & AF_DIALOG) != 0 && presenter_) {
        presenter_->bring_to_front();
        if (settings.sysmodal_rings) {
            const LifeWatch life = watch_life();
            ++modal_depth_;
            const int code = presenter_->run_modal_popup(*ring);
            if (life.expired())
                return;
            --modal_depth_;
            // Code 3: the ring went away during the run and must not be touched.
            if (code != static_cast<int>(RingOutcome::Withdrawn) && is_ringing(ring)) {
                ring->dialog = nullptr;
                finish_ring(ring, outcome_of_modal_code(code));
            }
            return;
        }
        presenter_->show_popup(*ring);
    }
    if (presenter_ && presenter_->answer_list_open())
        presenter_->answer_list_add(*ring);
}

// Limits the calls one source can have at the user. Look-ups in progress count too, as each may
// soon ring: two ringing and one waiting make three.
bool TalkDaemon::room_for_ring(std::uint32_t source) {
    std::size_t calls = 0;
    for (const std::unique_ptr<Ring>& ring : rings_)
        if (ring->entry && ring->entry->source == source)
            ++calls;
    for (std::size_t i = 0; i < host_req_.size(); ++i)
        if (host_req_.at(i)->entry->source == source)
            ++calls;
    if (calls < MAX_RINGS_PER_SOURCE) {
        ring_log_.let_in(source);
        return true;
    }
    // ring_log_ decides only whether this refusal is logged; the call is refused either way.
    if (ring_log_.refused(source, calendar_time()))
        log_message(LOG_WARNINGS, "%s has %d calls ringing, refusing its new calls",
                    dotted(source).c_str(), static_cast<int>(calls));
    return false;
}

// Rings shown only in the answer list have no dialog and do not use up a pop-up place.
std::size_t TalkDaemon::popups_open() const {
    return static_cast<std::size_t>(std::count_if(
        rings_.begin(), rings_.end(), [](const std::unique_ptr<Ring>& r) { return r->dialog; }));
}

// Compares addresses without following the pointer, so it can be asked about a ring that may be
// gone.
bool TalkDaemon::is_ringing(const Ring* ring) const {
    return std::any_of(rings_.begin(), rings_.end(),
                       [ring](const std::unique_ptr<Ring>& r) { return r.get() == ring; });
}

void TalkDaemon::finish_ring(Ring* ring, RingOutcome outcome) {
    const bool timed_out = std::exchange(ring_timed_out_, false);
    std::unique_ptr<Ring> finished = take_ring(ring);
    if (!finished)
        return; // finished already: an outcome is applied once
    const OutcomeRule& rule = rule_of(outcome);
    const FinishedCall call = settle_entry(*finished, rule.marks, rule.mark);
    take_down(*finished);
    // Unanswered: it timed out, or the caller gave up (not the program's own end).
    const bool missed =
        call.filed && !destroying_table_ && (timed_out || outcome == RingOutcome::Withdrawn);
    // Only copies from here on: opening a window may run other handlers.
    if (outcome == RingOutcome::Accepted && call.filed)
        open_answering_window(*finished, call);
    if (rule.text)
        log_message(LOG_EVENTS, "Talk from %s@%s %s", call.caller_name.c_str(),
                    log_text(finished->host + via_text(finished->via)).constData(), rule.text);
    if (missed)
        record_missed(*finished, call);
}

std::unique_ptr<Ring> TalkDaemon::take_ring(Ring* ring) {
    const auto slot =
        std::find_if(rings_.begin(), rings_.end(),
                     [ring](const std::unique_ptr<Ring>& r) { return r.get() == ring; });
    if (slot == rings_.end())
        return nullptr;
    std::unique_ptr<Ring> taken = std::move(*slot);
    rings_.erase(slot);
    return taken;
}

TalkDaemon::FinishedCall TalkDaemon::settle_entry(Ring& ring, bool marks, Tabent::Mark mark) {
    FinishedCall call;
    Tabent* entry = ring.entry;
    if (!entry)
        return call;
    entry->ring = nullptr;
    if (marks)
        entry->mark = mark;
    call.filed = true;
    call.variant = entry->request.variant;
    call.caller_name = entry->request.l_name;
    call.callee_name = entry->request.r_name;
    return call;
}

void TalkDaemon::take_down(Ring& ring) {
    // The pop-up and the list line go first, so nothing shows a finished call.
    if (presenter_) {
        if (ring.dialog)
            presenter_->close_popup(ring);
        ring.dialog = nullptr;
        if (presenter_->answer_list_open())
            presenter_->answer_list_remove(ring);
    }
    if (rings_.empty()) {
        host_.enable_answer_command(false);
        host_.stop_timer(RING_TIMER);
    }
}

void TalkDaemon::open_answering_window(const Ring& ring, const FinishedCall& call) {
    host_.open_talk_window({.variant = call.variant,
                            .remote_user = QString::fromUtf8(call.caller_name.c_str()),
                            .local_user = QString::fromUtf8(call.callee_name.c_str()),
                            .host = ring.host,
                            .tty = QString(),
                            .remote_address = ring.caller,
                            .initiator = false});
}

void TalkDaemon::record_missed(const Ring& ring, const FinishedCall& call) {
    // Without a name for the host its address still lets the user call back.
    const QString host =
        ring.host.isEmpty() ? QString::fromStdString(dotted(ring.caller)) : ring.host;
    host_.record_missed_call(QString::fromUtf8(call.caller_name.c_str()), host,
                             QString::fromUtf8(call.callee_name.c_str()));
}

// A snapshot of plain pointers for display. Each is good until its ring finishes, so the answer
// list must drop its line then.
std::vector<Ring*> TalkDaemon::ringing() const {
    std::vector<Ring*> list;
    list.reserve(rings_.size());
    for (const auto& ring : rings_)
        list.push_back(ring.get());
    return list;
}

void TalkDaemon::show_answer_list() {
    // With no calls left the command is switched off instead of opening an empty list.
    if (rings_.empty()) {
        host_.enable_answer_command(false);
        return;
    }
    if (presenter_)
        presenter_->show_answer_list();
}
// One tick for the waiting look-ups. The size is read again on each round, because a ring started
// from here can run handlers that change the list.
void TalkDaemon::tick_host_requests() {
    const LifeWatch life = watch_life();
    for (std::size_t i = 0; i < host_req_.size();) {
        HostRequest* record = host_req_.at(i);
        // A countdown of 3 drops to 2, then 1, and the look-up is given up on the third tick.
        if (--record->countdown > 0) {
            ++i;
            continue;
        }
        // The walk goes on with the record that moves into this slot.
        lookup_timed_out(host_req_.take(i));
        if (life.expired())
            return;
    }
    // take has already stopped the timer if it emptied the list; this also covers a tick that
    // finds nothing waiting.
    if (host_req_.empty())
        host_.stop_timer(LOOKUP_TIMER);
}

void TalkDaemon::tick_rings() {
    const LifeWatch life = watch_life();
    // Last to first: finishing a ring removes it during the walk.
    for (std::size_t i = rings_.size(); i-- > 0;) {
        // Finishing a ring can run handlers that end others: if five rings become two at i = 4,
        // then 3 and 2 are skipped and the walk resumes at 1.
        if (i >= rings_.size())
            continue; // the list shrank meanwhile
        Ring* ring = rings_[i].get();
        if (ring->countdown == 0)
            continue; // never times out
        if (--ring->countdown == 0) {
            log_message(LOG_DETAILS, "...Finishing ring #%d with action %d", static_cast<int>(i),
                        settings.timeout_action);
            // Set right before the call that consumes it. The outcome alone cannot show that
            // nobody answered, and finish_ring needs to know that to record a missed call.
            ring_timed_out_ = true;
            finish_ring(ring, outcome_of_timeout_action(settings.timeout_action));
            if (life.expired())
                return;
        }
    }
}
void TalkDaemon::destroy_answer_list() {
    if (presenter_)
        presenter_->destroy_answer_list();
}

// Clears all rings without giving them an outcome: no mark, no log line, no missed call and no
// talk window, unlike finish_ring.
void TalkDaemon::destroy_rings() {
    if (rings_.empty())
        return;
    while (!rings_.empty()) {
        // Taken off the list before its pop-up closes, so a handler running then no longer finds
        // this ring.
        std::unique_ptr<Ring> ring = std::move(rings_.back());
        rings_.pop_back();
        if (ring->entry)
            ring->entry->ring = nullptr;
        if (presenter_ && ring->dialog)
            presenter_->close_popup(*ring);
    }
    host_.enable_answer_command(false);
    host_.stop_timer(RING_TIMER);
}
} // namespace zk
