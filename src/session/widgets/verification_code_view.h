// VerificationCodeView: the code two people compare by phone, in six
// groups of five digits, with "Mark as verified" for when they match.
// Once marked (or when the party was verified before) it says so instead
// of offering the button.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace zk {

class VerificationCodeView : public QWidget {
    Q_OBJECT
public:
    explicit VerificationCodeView(QWidget* parent = nullptr);

    // The code as verification_code gives it ("12345 67890 ...").
    void set_code(const QString& code);
    QString code() const;
    void set_verified(bool verified);
    bool verified() const { return verified_; }

    // Called when the user presses "Mark as verified"; the caller stores
    // it and then calls set_verified(true) when that worked.
    std::function<void()> on_mark_verified;

    QLabel* code_label() const { return code_; }
    QPushButton* mark_button() const { return mark_; }

private:
    QLabel* caption_;
    QLabel* code_;
    QLabel* verified_note_;
    QPushButton* mark_;
    bool verified_ = false;
};

} // namespace zk
