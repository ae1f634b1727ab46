// The plain installer dialogs.
#include "setup/widgets/notice_dialog.h"

#include "setup/widgets/dialog_units.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zk {

// Builds a caption, an empty column for texts and a centred button row beneath it. The add methods
// append labels to that column, so texts appear in call order above the buttons and are normally
// added before the dialog is run. OK ends it as accepted, Cancel as rejected.
NoticeDialog::NoticeDialog(const QString& caption, int width_units, bool with_cancel,
                           QWidget* parent)
    : QDialog(parent), text_layout_(new QVBoxLayout), width_units_(width_units) {
    setWindowTitle(caption);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    // Even without this button, Esc or closing the window still rejects the dialog.
    if (with_cancel)
        buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    ok->setFocus();
    buttons->setCenterButtons(true);

    auto* layout = new QVBoxLayout(this);
    // text_layout_ was created without a parent; adding it here hands it to the dialog's layout.
    layout->addLayout(text_layout_);
    layout->addSpacing(dialog_units(*this, 0, 4).height());
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// For a dialog 187 units wide the label gets 173 units, which is 346 pixels at a base letter width
// of 8.
void NoticeDialog::add_text(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The text spans the dialog less its margins, as the templates have it.
    label->setFixedWidth(dialog_units(*this, width_units_ - 14, 0).width());
    text_layout_->addWidget(label);
}

void NoticeDialog::add_centred(const QString& text, const QString& object_name) {
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setObjectName(object_name);
    // Matches the paragraphs' width, so the line is centred over the same span as they fill.
    label->setFixedWidth(dialog_units(*this, width_units_ - 14, 0).width());
    text_layout_->addWidget(label);
}

} // namespace zk
