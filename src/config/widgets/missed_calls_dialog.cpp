// The missed-call list. Names and hosts came from the network: they are
// shown as plain text with their control and format characters replaced.
#include "missed_calls_dialog.h"

#include "platform/printable_text.h"
#include "platform/user_interface.h"
#include "platform/widgets/screen_placement.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zk {

namespace {
// Where a row keeps the index of its call in the list.
constexpr int index_role = Qt::UserRole;
} // namespace

MissedCallsDialog::MissedCallsDialog(MissedCalls& calls, QWidget* parent)
    : QDialog(parent), calls_(calls), list_(new QTreeWidget(this)),
      call_back_(new QPushButton(tr("Call &back"), this)),
      clear_(new QPushButton(tr("C&lear"), this)) {
    setWindowTitle(tr("Missed calls"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({tr("Time"), tr("Caller")});
    list_->setRootIsDecorated(false);
    list_->setAccessibleName(tr("Missed calls"));
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setStretchLastSection(true);
    // The time is never cut: its column follows its widest text.
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    call_back_->setObjectName(QStringLiteral("call_back"));
    clear_->setObjectName(QStringLiteral("clear"));
    call_back_->setDefault(true);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(call_back_, QDialogButtonBox::AcceptRole);
    buttons->addButton(clear_, QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    resize(440, 320);

    // The buttons' own roles would close the dialog; each does its job instead.
    disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
    connect(call_back_, &QPushButton::clicked, this, &MissedCallsDialog::call_back);
    connect(clear_, &QPushButton::clicked, this, &MissedCallsDialog::clear_calls);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTreeWidget::currentItemChanged, this, &MissedCallsDialog::update_buttons);
    connect(list_, &QTreeWidget::itemActivated, this, [this] { call_back(); });
    fill();
    centre_on_screen(*this);
}

void MissedCallsDialog::fill() {
    list_->clear();
    const std::vector<MissedCall>& calls = calls_.calls();
    for (std::size_t i = calls.size(); i-- > 0;) {
        const MissedCall& call = calls[i];
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, QLocale().toString(call.time.toLocalTime(), QLocale::ShortFormat));
        row->setText(1, printable_text(call.caller + QLatin1Char('@') + call.host));
        row->setData(0, index_role, static_cast<qulonglong>(i));
    }
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    update_buttons();
}

void MissedCallsDialog::update_buttons() {
    // The current row is the one Call back takes, selected or not.
    call_back_->setEnabled(list_->currentItem() != nullptr);
    clear_->setEnabled(calls_.count() > 0);
}

void MissedCallsDialog::call_back() {
    const QTreeWidgetItem* current = list_->currentItem();
    if (!current)
        return;
    const auto index = static_cast<std::size_t>(current->data(0, index_role).toULongLong());
    if (index >= calls_.count())
        return;
    chosen_ = calls_.calls()[index];
    accept();
}

void MissedCallsDialog::clear_calls() {
    if (!calls_.clear())
        message_box(tr("Zandrik couldn't write the missed calls to %1.").arg(calls_.path()),
                    app_title, MB_OK | MB_ICONWARNING);
    fill();
}

} // namespace zk
