// The test user interface: records and answers from its scripts.
#include "message_box_recorder.h"

#include <utility>

namespace zk {

// Takes over as the process's user interface, notes each request and answers it from the front of
// the matching script. Boxes, text questions and save questions have separate records and scripts,
// so their answers don't mix. Since the destructor reinstalls the earlier interface, nested
// recorders must end in reverse order of creation.
MessageBoxRecorder::MessageBoxRecorder() : previous_(install_user_interface(this)) {}

MessageBoxRecorder::~MessageBoxRecorder() { install_user_interface(previous_); }

int MessageBoxRecorder::message_box(const QString& text, const QString& caption,
                                    unsigned style, QObject* owner) {
    boxes.push_back(RecordedBox{text, caption, style, owner});
    if (while_open) {
        // Copy: the handler may open further boxes and grow the vector.
        const RecordedBox shown = boxes.back();
        // The script is read only after this hook, so the hook can still queue the answer for this
        // box. A box opened inside it takes its answer first.
        while_open(shown);
    }
    if (answers.empty())
        return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> MessageBoxRecorder::ask_text(const QString& caption, const QString& label,
                                                    const QString& initial) {
    asks.push_back(RecordedAsk{caption, label, initial});
    if (text_answers.empty())
        return std::nullopt;
    // Copied out before pop_front destroys the element. A scripted nullopt uses up one entry, so
    // it can cancel one question and let the next be answered.
    const bool answered = text_answers.front().has_value();
    const QString text = answered ? *text_answers.front() : QString();
    text_answers.pop_front();
    return answered ? std::optional<QString>(text) : std::nullopt;
}

std::optional<QString> MessageBoxRecorder::ask_save_path(const QString& caption,
                                                         const QString& suggested, QObject*) {
    save_asks.push_back(RecordedAsk{caption, QString(), suggested});
    if (save_answers.empty())
        return std::nullopt;
    const bool answered = save_answers.front().has_value();
    const QString path = answered ? *save_answers.front() : QString();
    save_answers.pop_front();
    return answered ? std::optional<QString>(path) : std::nullopt;
}

// The while_open hook is kept.
void MessageBoxRecorder::clear() {
    boxes.clear();
    asks.clear();
    save_asks.clear();
    answers.clear();
    text_answers.clear();
    save_answers.clear();
}

} // namespace zk
