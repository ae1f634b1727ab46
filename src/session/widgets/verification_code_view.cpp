/*
 * Shows one code in a row with its caption and either a button or a note. set_code fills the label
 * that code() reads back, so the label holds the only copy. A press on the button runs
 * on_mark_verified and changes nothing on screen itself; the swap to the note waits until the
 * owner calls set_verified(true).
 */
#include "verification_code_view.h"

#include "privacy_status.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zk {

VerificationCodeView::VerificationCodeView(QWidget* parent)
    : QWidget(parent), caption_(new QLabel(this)), code_(new QLabel(this)),
      verified_note_(new QLabel(this)), mark_(new QPushButton(tr("Mark as &verified"), this)) {
    for (QLabel* label : {caption_, code_, verified_note_})
        label->setTextFormat(Qt::PlainText);
    caption_->setText(tr("Code to compare:"));
    caption_->setBuddy(code_);
    code_->setObjectName(QStringLiteral("code"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(fixed.pointSizeF() * 1.2);
    code_->setFont(fixed);
    code_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    code_->setFocusPolicy(Qt::StrongFocus);
    verified_note_->setObjectName(QStringLiteral("verified_note"));
    verified_note_->setText(tr("Verified"));
    verified_note_->hide();
    mark_->setObjectName(QStringLiteral("mark_verified"));
    // Inside a dialog a push button is auto-default unless told otherwise, so Enter could mark the
    // code by accident.
    mark_->setAutoDefault(false);
    mark_->setAccessibleDescription(
        tr("Press once you and the other person read each other the same code"));
    setAccessibleName(tr("Verification code"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption_);
    row->addWidget(code_);
    row->addWidget(verified_note_);
    row->addWidget(mark_);
    row->addStretch(1);
    // The callback may be unset, and calling an empty std::function throws.
    connect(mark_, &QPushButton::clicked, this, [this] {
        if (on_mark_verified)
            on_mark_verified();
    });
}

void VerificationCodeView::set_code(const QString& code) {
    code_->setText(code);
    code_->setAccessibleName(tr("Code to compare: %1").arg(spoken_code(code)));
}

QString VerificationCodeView::code() const { return code_->text(); }

void VerificationCodeView::set_verified(bool verified) {
    verified_ = verified;
    // One flag drives both, so the button and the note take turns in the row.
    mark_->setVisible(!verified);
    verified_note_->setVisible(verified);
}

} // namespace zk
