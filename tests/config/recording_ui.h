// A user interface for the configuration tests: records every box and
// question in order and answers questions from a script.
#pragma once

#include "platform/user_interface.h"

#include <QStringList>
#include <deque>
#include <optional>

namespace zk::test {

class RecordingUi : public UserInterface {
public:
    RecordingUi() { previous_ = install_user_interface(this); }
    ~RecordingUi() override { install_user_interface(previous_); }
    RecordingUi(const RecordingUi&) = delete;
    RecordingUi& operator=(const RecordingUi&) = delete;

    // "box|caption|text|style" and "ask|caption|label|initial", in order.
    QStringList events;
    // Answers for ask_text; an exhausted script cancels.
    std::deque<std::optional<QString>> answers;

    int message_box(const QString& text, const QString& caption, unsigned style,
                    QObject*) override {
        events << QStringLiteral("box|%1|%2|%3").arg(caption, text).arg(style);
        return IDOK;
    }
    std::optional<QString> ask_text(const QString& caption, const QString& label,
                                    const QString& initial) override {
        events << QStringLiteral("ask|%1|%2|%3").arg(caption, label, initial);
        if (answers.empty())
            return std::nullopt;
        const bool answered = answers.front().has_value();
        const QString text = answered ? *answers.front() : QString();
        answers.pop_front();
        return answered ? std::optional<QString>(text) : std::nullopt;
    }

private:
    UserInterface* previous_ = nullptr;
};

} // namespace zk::test
