// A user interface for tests: records every message box and every text
// question, and answers them from a script at once, without a window.
//
// It installs itself as the process's user interface for its lifetime and
// puts back whatever was installed before. Unscripted boxes answer IDOK,
// unscripted questions answer "cancelled" (nullopt).
#pragma once

#include "platform/user_interface.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace zk {

struct RecordedBox {
    QString text;
    QString caption;
    unsigned style = 0;
    // The window the box belongs to, or none (modal to the program).
    QObject* owner = nullptr;
};

struct RecordedAsk {
    QString caption;
    QString label;
    QString initial;
};

class MessageBoxRecorder : public UserInterface {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder() override;
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    int message_box(const QString& text, const QString& caption, unsigned style,
                    QObject* owner) override;
    std::optional<QString> ask_text(const QString& caption, const QString& label,
                                    const QString& initial) override;
    std::optional<QString> ask_save_path(const QString& caption, const QString& suggested,
                                         QObject* owner) override;

    // Every box and question so far, in order of appearance.
    std::vector<RecordedBox> boxes;
    std::vector<RecordedAsk> asks;
    // Save questions: the caption and the suggested path (as initial).
    std::vector<RecordedAsk> save_asks;
    // Scripted answers, taken from the front; empty means IDOK / nullopt.
    std::deque<int> answers;
    std::deque<std::optional<QString>> text_answers;
    // Scripted save paths; empty means cancelled.
    std::deque<std::optional<QString>> save_answers;
    // Called while a box is "open" (after it is recorded, before it is
    // answered), e.g. to let events arrive as they would in a nested loop.
    std::function<void(const RecordedBox&)> while_open;

    // Empties the records and the scripts.
    void clear();

private:
    UserInterface* previous_;
};

} // namespace zk
