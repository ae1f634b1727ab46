// QMessageBox and QInputDialog behind the program's box calls.
#include "widgets_user_interface.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace zk {

namespace {

constexpr unsigned button_mask = 0x0F;
constexpr unsigned icon_mask = 0xF0;

// The box icon for the icon bits of a style.
QMessageBox::Icon icon_for(unsigned style) {
    switch (style & icon_mask) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The window a box of owner's belongs to, or none.
QWidget* owner_window(QObject* owner) {
    if (!owner || !owner->isWidgetType())
        return nullptr;
    return static_cast<QWidget*>(owner)->window();
}

// Makes a dialog modal to its owner's window only, or to the program.
void set_modality(QWidget& dialog, const QWidget* parent) {
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
}

// The answer when the box went without a button being pressed.
int dismissed_answer(unsigned buttons) {
    switch (buttons) {
    case MB_OKCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_SAVEDISCARDCANCEL:
    case MB_SAVEALLCLOSECANCEL:
        return IDCANCEL; // closed without an answer: nothing is lost
    default:
        return IDOK;
    }
}

// The box's button as the program's answer.
int answer_for(QMessageBox::StandardButton button, unsigned buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
    case QMessageBox::Discard:
    case QMessageBox::Close:
        return IDNO;
    case QMessageBox::Save:
    case QMessageBox::SaveAll:
        return IDYES;
    default:
        return dismissed_answer(buttons);
    }
}

} // namespace

// Shows a QMessageBox and waits in a nested loop for its button.
namespace {

// A line indented by four blanks is a command to copy (a path in it, say):
// it is never broken, the box widens to the widest such line instead, as
// far as the screen allows.
void keep_commands_whole(QMessageBox& box, const QString& text) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("    ")))
            widest = std::max(widest, metrics.horizontalAdvance(line));
    // Qt wraps a box's text at half the screen, at most 500 pixels: only a
    // wider command needs the room (a narrower minimum would stop the wrap).
    const QScreen* screen = box.screen();
    const int screen_width = screen ? screen->availableGeometry().width() : 1024;
    if (widest + metrics.averageCharWidth() <= std::min(screen_width / 2, 500))
        return;
    label->setMinimumWidth(std::min(widest + metrics.averageCharWidth(), screen_width * 9 / 10));
}

} // namespace

int WidgetsUserInterface::message_box(const QString& text, const QString& caption,
                                      unsigned style, QObject* owner) {
    const unsigned buttons = style & button_mask;
    QWidget* parent = owner_window(owner);
    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    keep_commands_whole(box, text);
    box.setWindowTitle(caption);
    box.setIcon(icon_for(style));
    switch (buttons) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    // The three-way questions: each choice has its key (Return saves,
    // Escape cancels), so closing without saving needs no mouse either.
    case MB_SAVEDISCARDCANCEL:
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box.button(QMessageBox::Save)
            ->setText(QCoreApplication::translate("UserInterface", "&Save"));
        box.button(QMessageBox::Discard)
            ->setText(QCoreApplication::translate("UserInterface", "&Discard"));
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_SAVEALLCLOSECANCEL:
        box.setStandardButtons(QMessageBox::SaveAll | QMessageBox::Close | QMessageBox::Cancel);
        box.button(QMessageBox::SaveAll)
            ->setText(QCoreApplication::translate("UserInterface", "Save &All"));
        box.button(QMessageBox::Close)
            ->setText(QCoreApplication::translate("UserInterface", "C&lose"));
        box.setDefaultButton(QMessageBox::SaveAll);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    set_modality(box, parent);
    if (style & MB_SYSTEMMODAL)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    return answer_for(box.standardButton(box.clickedButton()), buttons);
}

// Asks for one line in a QInputDialog; nullopt when cancelled.
std::optional<QString> WidgetsUserInterface::ask_text(const QString& caption,
                                                      const QString& label,
                                                      const QString& initial) {
    QInputDialog dialog;
    dialog.setWindowTitle(caption);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(label);
    dialog.setTextValue(initial);
    // The label may repeat outside text: never read it as markup.
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    for (QLabel* text_label : labels)
        text_label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> WidgetsUserInterface::ask_save_path(const QString& caption,
                                                           const QString& suggested,
                                                           QObject* owner) {
    QWidget* parent = owner_window(owner);
    QFileDialog dialog(
        parent ? parent : QApplication::activeWindow(), caption, suggested,
        QCoreApplication::translate("UserInterface", "Text files (*.txt);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    set_modality(dialog, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace zk
