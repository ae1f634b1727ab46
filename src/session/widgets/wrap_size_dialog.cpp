// The auto-wrap column dialog.
#include "session/widgets/wrap_size_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

namespace zk {

WrapSizeDialog::WrapSizeDialog(int columns, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Set Wrap Size"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Enter # of columns to wrap at:"), this);
    label->setTextFormat(Qt::PlainText);
    field_ = new QLineEdit(QString::number(columns), this);
    field_->setObjectName(QString::number(columns_id));
    // The field accepts no more characters than parse_columns reads, so nothing typed is silently
    // cut off.
    field_->setMaxLength(read_limit);
    label->setBuddy(field_);
    row->addWidget(label);
    row->addWidget(field_);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QString::number(ok_id));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QString::number(cancel_id));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // With the old number selected, typing replaces it.
    field_->selectAll();
}

int WrapSizeDialog::columns() const { return parse_columns(field_->text()); }

int WrapSizeDialog::parse_columns(const QString& text) {
    // The cut comes before the trim, so leading spaces use up part of the limit.
    const QString head = text.left(read_limit).trimmed();
    long long value = 0;
    for (QChar c : head) {
        // Only ASCII digits count; QChar::isDigit would also accept those of other scripts. "80x"
        // gives 80, while "-5" stops at once and gives 0.
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so value is at most the int maximum before the next
        // multiplication, which then fits a long long. "3000000000" gives 2147483647.
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

} // namespace zk
