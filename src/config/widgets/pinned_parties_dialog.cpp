/*
 * Shows a process-wide list of pinned keys as table rows and lets the user forget a pin or flip
 * its verified mark. Each row stores its pin's position in the list, which current_index turns
 * back into an index for the two commands. Both commands change the shared PinnedParties object
 * through a reference, report an error if that fails, and then rebuild the rows with fill, so
 * stored positions match the list again. Selecting a row goes through update_buttons, which sets
 * the buttons and the fingerprint shown below.
 */
#include "pinned_parties_dialog.h"

#include "config/fingerprint_text.h"
#include "config/process_pins.h"
#include "platform/printable_text.h"
#include "platform/user_interface.h"
#include "platform/widgets/screen_placement.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zk {

namespace {

// Item data under this role, in PartyColumn, holds the pin's position in pins_.list(). It holds
// good only until the list changes, so each change must be followed by fill.
constexpr int index_role = Qt::UserRole;

} // namespace

// The dialog keeps a reference to pins, which must outlive it. The widgets exist before the body
// runs, because fill and update_buttons use all of them.
PinnedPartiesDialog::PinnedPartiesDialog(PinnedParties& pins, QWidget* parent)
    : QDialog(parent), pins_(pins), list_(new QTreeWidget(this)),
      key_detail_(new QLabel(this)), empty_note_(new QLabel(this)), forget_(new QPushButton(tr("&Forget..."), this)),
      verify_(new QPushButton(tr("Mark as &verified"), this)) {
    setWindowTitle(tr("Pinned parties"));
    // The count and the order of the labels must follow the Column enum, since fill writes cells
    // by those values.
    list_->setColumnCount(5);
    list_->setHeaderLabels({tr("Party"), tr("Other names and addresses"), tr("First seen"),
                            tr("Verified"), tr("Key fingerprint")});
    list_->setRootIsDecorated(false);
    list_->setAccessibleName(tr("Pinned parties"));
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setStretchLastSection(true);
    // These four columns fit their contents, and the fingerprint column, being the last, stretches
    // over the width left.
    for (int column : {PartyColumn, OtherNamesColumn, FirstSeenColumn, VerifiedColumn})
        list_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    key_detail_->setObjectName(QStringLiteral("key_detail"));
    // A QLabel guesses the format by default, so a party's name with tags in it would be drawn as
    // markup.
    key_detail_->setTextFormat(Qt::PlainText);
    key_detail_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    key_detail_->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                         Qt::TextSelectableByKeyboard);
    empty_note_->setTextFormat(Qt::PlainText);
    empty_note_->setWordWrap(true);
    empty_note_->setText(tr("No parties yet. The first key another Zandrik desktop uses in an "
                            "encrypted conversation is pinned here."));
    forget_->setObjectName(QStringLiteral("forget"));
    verify_->setObjectName(QStringLiteral("verify"));
    // Buttons in a QDialog are auto-default, so without these two calls Enter could press Forget
    // or change the verified mark.
    forget_->setAutoDefault(false);
    verify_->setAutoDefault(false);

    auto* buttons = new QDialogButtonBox(this);
    // Buttons with ActionRole emit neither accepted nor rejected, so the dialog stays open after
    // them. Close has the reject role and ends it.
    buttons->addButton(verify_, QDialogButtonBox::ActionRole);
    buttons->addButton(forget_, QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(forget_, &QPushButton::clicked, this, &PinnedPartiesDialog::forget);
    connect(verify_, &QPushButton::clicked, this, &PinnedPartiesDialog::toggle_verified);
    connect(list_, &QTreeWidget::currentItemChanged, this, &PinnedPartiesDialog::update_buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(key_detail_);
    layout->addWidget(empty_note_);
    layout->addWidget(buttons);
    resize(760, 320);
    // The rows are filled after the signals are connected, and centring comes last because it
    // needs the final size.
    fill(0);
    centre_on_screen(*this);
}

// Rebuilds every row from pins_ and then selects row current, or the last row when current lies
// past the end. With no rows the note replaces the list and the key detail.
void PinnedPartiesDialog::fill(qsizetype current) {
    list_->clear();
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QList<PinnedParty>& pins = pins_.list();
    for (qsizetype i = 0; i < pins.size(); ++i) {
        const PinnedParty& pin = pins[i];
        QStringList others = pin.names.mid(1) + pin.addresses;
        if (pin.names.isEmpty())
            others = pin.addresses.mid(1);
        auto* row = new QTreeWidgetItem(list_);
        row->setText(PartyColumn, printable_text(pin.label()));
        row->setText(OtherNamesColumn, printable_text(others.join(QStringLiteral(", "))));
        row->setText(FirstSeenColumn,
                     QLocale().toString(pin.first_seen.toLocalTime(), QLocale::ShortFormat));
        row->setText(VerifiedColumn, pin.verified ? tr("Yes") : tr("No"));
        row->setText(FingerprintColumn, fingerprint_text(pin.fingerprint));
        row->setFont(FingerprintColumn, fixed);
        row->setData(PartyColumn, index_role, static_cast<qlonglong>(i));
    }
    const int rows = list_->topLevelItemCount();
    list_->setVisible(rows > 0);
    key_detail_->setVisible(rows > 0);
    empty_note_->setVisible(rows == 0);
    // After the last of three pins is forgotten, current is 2 and rows is 2, so min(2, 1) selects
    // row 1.
    if (rows > 0)
        list_->setCurrentItem(list_->topLevelItem(int(std::min<qsizetype>(current, rows - 1))));
    // Selecting a row may already have called this through the signal, but an empty list selects
    // nothing and still needs its buttons disabled.
    update_buttons();
}

// Returns the selected pin's position in pins_.list(), or -1 when no row is selected or the stored
// position is past the list's end. Callers test for -1 before they index the list.
qsizetype PinnedPartiesDialog::current_index() const {
    const QTreeWidgetItem* current = list_->currentItem();
    if (!current)
        return -1;
    const qsizetype index = current->data(PartyColumn, index_role).toLongLong();
    return index < pins_.list().size() ? index : -1;
}

void PinnedPartiesDialog::update_buttons() {
    const qsizetype index = current_index();
    forget_->setEnabled(index >= 0);
    verify_->setEnabled(index >= 0);
    // The index test comes first, so the list is never read at -1.
    const bool verified = index >= 0 && pins_.list()[index].verified;
    verify_->setText(verified ? tr("&Unmark as verified") : tr("Mark as &verified"));
    // The two-argument arg fills both places in one pass, so a "%2" inside a party's label stays
    // as it is.
    key_detail_->setText(index < 0 ? QString()
                                   : tr("Key of %1:\n%2")
                                         .arg(printable_text(pins_.list()[index].label()),
                                              fingerprint_text(pins_.list()[index].fingerprint,
                                                               8)));
}

// Asks first, and any answer but Yes leaves the pin alone. Afterwards the same index selects the
// pin that moved up into the gap.
void PinnedPartiesDialog::forget() {
    const qsizetype index = current_index();
    if (index < 0)
        return;
    const QString party = printable_text(pins_.list()[index].label());
    if (message_box(tr("Forget the key of %1? The next encrypted conversation with %1 pins "
                       "whatever key it brings, without a warning.")
                        .arg(party),
                    app_title, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return;
    if (!pins_.forget(index))
        report_error(pins_.error());
    // The rows are rebuilt after a failure too, so they show what pins_ holds now.
    fill(index);
}

// Writes the opposite of the present mark without asking, then rebuilds the rows with the same one
// selected.
void PinnedPartiesDialog::toggle_verified() {
    const qsizetype index = current_index();
    if (index < 0)
        return;
    if (!pins_.set_verified(index, !pins_.list()[index].verified))
        report_error(pins_.error());
    fill(index);
}

void PinnedPartiesDialog::show_pins(QWidget* parent) {
    // The process's own list, read afresh: what the windows change later
    // builds on what is changed here.
    const QString path = PinnedParties::default_path();
    const PinsLoad load = process_pins.reload(path);
    PinnedParties& pins = process_pins.pins(path);
    // With a refused file the dialog is not opened, so nothing can be changed through it.
    if (load.status == PinsLoad::Refused) {
        message_box(tr("Zandrik can't use the pinned parties file %1: %2. It is left as it is.")
                        .arg(pins.path(), load.problem),
                    app_title, MB_OK | MB_ICONWARNING, parent);
        return;
    }
    PinnedPartiesDialog dialog(pins, parent);
    dialog.exec();
}

void PinnedPartiesDialog::report_error(const QString& what) {
    message_box(tr("Zandrik couldn't change the pinned parties: %1.").arg(what), app_title,
                MB_OK | MB_ICONWARNING, this);
}

} // namespace zk
