// The installation directory dialog and its directory picker.
#include "setup/widgets/directory_dialog.h"

#include "setup/widgets/dialog_units.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace zk {
namespace {

} // namespace

// The platform's directory picker. Qt's own file dialog keeps its history
// in ~/.config/QtProject.conf when it closes; setup writes nothing but the
// installed files, so the dialog keeps it in a folder that goes with it.
QString DirectoryDialog::pick_with_file_dialog(QWidget* parent, const QString& start) {
    // The folder must outlive the dialog: it is removed when this local goes out of scope, which
    // is after the return expression below has finished.
    const QTemporaryDir scratch;
    // Without a usable folder the redirect is skipped and the picker still opens.
    // QSettings::setPath affects only settings objects created later, so it has to come before the
    // dialog.
    if (scratch.isValid())
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, scratch.path());
    return QFileDialog::getExistingDirectory(parent, tr("Open"), start,
                                             QFileDialog::ShowDirsOnly);
}

namespace {

// Where the picker opens: the field's directory, or its nearest existing
// parent, or the home directory.
QString find_start_directory(const QString& text) {
    QString path = text.trimmed();
    // Only the user's own home is expanded: with home /home/u, "~/zk" becomes "/home/u/zk", while
    // "~other" stays an ordinary relative name.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (path.isEmpty())
        return QDir::homePath();
    // A relative entry counts from the current directory.
    QFileInfo info(QDir::current(), path);
    // Climbs one level a turn until a directory turns up: for /opt/zk/app with only /opt there,
    // two turns end at /opt. An existing plain file is no directory either, so its folder is
    // taken. The cap bounds the climb at 64 levels.
    for (int level = 0; level < 64 && !info.isDir(); ++level) {
        const QString parent = info.absolutePath();
        // The root is its own parent, so climbing further would change nothing.
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    return info.isDir() ? info.absoluteFilePath() : QDir::homePath();
}

} // namespace

// The field starts with default_text, and result_text_ stays empty until OK. The real picker is
// installed here; set_picker has to be called before Browse is pressed to take its place.
DirectoryDialog::DirectoryDialog(const QString& default_text, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(default_text, this)),
      browse_(new QPushButton(tr("&Browse..."), this)), picker_(pick_with_file_dialog) {
    setWindowTitle(tr("Zandrik installation directory"));
    setObjectName(QStringLiteral("directory_dialog"));

    auto* intro =
        new QLabel(tr("Please choose a directory where the Zandrik files should be installed.  "
                      "If you pick a directory that does not exist, setup will create it for "
                      "you."),
                   this);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::PlainText);
    // A wrapped label needs a width to break its lines against. With a base letter width of 8
    // pixels, 210 units give 210 × 8 / 4 = 420 pixels.
    intro->setMinimumWidth(dialog_units(*this, 210, 0).width());

    auto* label = new QLabel(tr("Installation directory:"), this);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(edit_);
    edit_->setObjectName(QStringLiteral("directory_edit"));
    edit_->setMinimumWidth(dialog_units(*this, 157, 0).width());
    browse_->setObjectName(QStringLiteral("browse_button"));
    // Push buttons in a dialog are auto-default, so Browse would otherwise take over Enter from OK
    // while it has the focus.
    browse_->setAutoDefault(false);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);

    auto* field_row = new QHBoxLayout;
    field_row->addWidget(edit_, 1);
    field_row->addWidget(browse_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addSpacing(dialog_units(*this, 0, 4).height());
    layout->addWidget(label);
    layout->addLayout(field_row);
    layout->addSpacing(dialog_units(*this, 0, 4).height());
    layout->addWidget(buttons);
    // Ties the dialog to its layout's size hint: it grows with longer translations, and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(browse_, &QPushButton::clicked, this, &DirectoryDialog::choose_directory);
    // OK goes through take_text rather than straight to accept, so the text is stored first;
    // Cancel leaves result_text_ empty.
    connect(buttons, &QDialogButtonBox::accepted, this, &DirectoryDialog::take_text);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    edit_->setFocus();
    edit_->selectAll();
}

// Stores the text before accept() ends the modal loop, so result_text() is ready when exec()
// returns. The text is kept as typed, blanks and "~" included; find_start_directory alters only
// its own copy.
void DirectoryDialog::take_text() {
    result_text_ = edit_->text();
    accept();
}

void DirectoryDialog::choose_directory() {
    const QString picked = picker_(this, find_start_directory(edit_->text()));
    // A cancelled picker leaves the field as it was.
    if (picked.isEmpty())
        return;
    // Tidies the path as text, so "/opt//zk/../app/" becomes "/opt/app".
    const QString directory = QDir::cleanPath(picked);
    QMessageBox box(QMessageBox::NoIcon, tr("Zandrik Setup"),
                    tr("Selected directory is %1").arg(directory), QMessageBox::Ok, this);
    // Keeps a directory name that looks like markup from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // What the user picked is what gets installed into.
    edit_->setText(directory);
    edit_->setFocus();
}

} // namespace zk
