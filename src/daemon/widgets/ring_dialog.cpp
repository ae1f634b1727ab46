// The ring pop-up, placed control by control from its template.
#include "ring_dialog.h"

#include "daemon/ring_presenter.h"
#include "platform/printable_text.h"
#include "platform/widgets/bring_forward.h"
#include "platform/widgets/dialog_units.h"
#include "platform/widgets/right_to_left.h"
#include "platform/widgets/screen_placement.h"
#include "platform/window_messages.h"

#include <QEventLoop>
#include <QFontMetricsF>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtMath>
#include <algorithm>
#include <vector>

namespace zk {

namespace {

// The template, in dialog units.
constexpr int template_width = 142;
constexpr int template_height = 80;
constexpr int side_margin = 6; // left and right of the texts and the buttons
constexpr int bottom_margin = 6;

struct TextRow {
    const char* text;
    int y, height;
};
// The two prompts start at the left margin, the bell and the caller are centred.
constexpr TextRow text_rows[] = {
    {QT_TRANSLATE_NOOP("zk::RingDialog", "You have a talk request from:"), 20, 9},
    {QT_TRANSLATE_NOOP("zk::RingDialog", "Would you like to:"), 49, 8},
};

struct ButtonRow {
    int id;
    const char* text;
    int x;
    RingOutcome outcome;
};
constexpr ButtonRow button_rows[] = {
    {RingDialog::talk_id, QT_TRANSLATE_NOOP("zk::RingDialog", "&Talk"), 3, RingOutcome::Accepted},
    {RingDialog::refuse_id, QT_TRANSLATE_NOOP("zk::RingDialog", "&Refuse"), 52,
     RingOutcome::Refused},
    {RingDialog::ignore_id, QT_TRANSLATE_NOOP("zk::RingDialog", "&Ignore"), 101,
     RingOutcome::Ignored},
};
constexpr int button_y = 62;
constexpr int button_width = 39;
constexpr int button_height = 14;

// How soon after the pop-up shows an activation is the window system's own.
constexpr int unasked_activation_ms = 1000;

// How much of the screen's width a long caller text may take.
constexpr int widest_share_percent = 75;

} // namespace

RingDialog::RingDialog(Ring* ring, const QString& caller_text, RingAnswerer& answerer)
    : QDialog(nullptr), caller_text_(caller_text), ring_(ring), answerer_(answerer) {
    setWindowTitle(tr("Zandrik"));
    // A caption but no window menu or close button; above every other window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    // Shown without the keyboard: the window the user types in keeps it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    lay_out();
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    centre_on_screen(*this);
}

RingDialog::~RingDialog() = default;

void RingDialog::lay_out() {
    const DialogUnits units(font());
    QSize button_size;
    const std::vector<QPushButton*> buttons = make_buttons(units, button_size);
    const int button_gap = units.width(button_rows[1].x - button_rows[0].x - button_width);
    const int buttons_width = 3 * button_size.width() + 2 * button_gap;
    const int dialog_width = add_caller(units, buttons_width);
    add_texts(units, dialog_width);

    int left = (dialog_width - buttons_width) / 2;
    const int top = units.height(button_y);
    for (QPushButton* button : buttons) {
        button->setGeometry(QRect(QPoint(left, top), button_size));
        left += button_size.width() + button_gap;
    }
    // Talk, the first control, has the focus once the user comes to the
    // pop-up, and stays the default button (Return) there.
    buttons.front()->setDefault(true);
    buttons.front()->setFocus();

    const int height = std::max(units.height(template_height),
                                top + button_size.height() + units.height(bottom_margin));
    setFixedSize(dialog_width, height);
    mirror_placed_children(*this);
}

std::vector<QPushButton*> RingDialog::make_buttons(const DialogUnits& units, QSize& size) {
    // The three buttons are one size, the template's or what their texts need.
    std::vector<QPushButton*> buttons;
    size = units.to_pixels(0, 0, button_width, button_height).size();
    for (const ButtonRow& row : button_rows) {
        auto* button = new QPushButton(tr(row.text), this);
        button->setObjectName(QString::number(row.id));
        size = size.expandedTo(button->sizeHint());
        const RingOutcome outcome = row.outcome;
        connect(button, &QPushButton::clicked, this, [this, outcome] { answer(outcome); });
        buttons.push_back(button);
    }
    return buttons;
}

int RingDialog::add_caller(const DialogUnits& units, int buttons_width) {
    // The width: the template's, or more for wide buttons or a long caller
    // text, up to a share of the screen; a caller text longer still is
    // shortened in the middle.
    auto* caller = new QLabel(this);
    caller->setObjectName(QString::number(caller_id));
    caller->setTextFormat(Qt::PlainText);
    caller->setTextInteractionFlags(Qt::NoTextInteraction);
    caller->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Who calls is what the pop-up is for: the caller stands out.
    QFont caller_font = caller->font();
    caller_font.setBold(true);
    caller->setFont(caller_font);
    const QString shown = printable_text(caller_text_);
    const int side = units.width(side_margin);
    // Rounded up, with a pixel to spare: eliding measures in fractions.
    const int text_needed = qCeil(QFontMetricsF(caller->font()).horizontalAdvance(shown)) + 1;
    const int least = std::max(units.width(template_width), buttons_width + 2 * side);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int widest = std::max(
        least, screen ? screen->availableGeometry().width() * widest_share_percent / 100 : 0);
    const int dialog_width = std::clamp(text_needed + 2 * side, least, widest);
    const int text_width = dialog_width - 2 * side;
    caller->setText(caller->fontMetrics().elidedText(shown, Qt::ElideMiddle, text_width));
    caller->setGeometry(side, units.height(33), text_width,
                        std::max(units.height(11), caller->sizeHint().height()));
    return dialog_width;
}

void RingDialog::add_texts(const DialogUnits& units, int dialog_width) {
    auto* bell = new QLabel(this);
    bell->setTextFormat(Qt::PlainText);
    bell->setText(tr("Brrrrinng!!!"));
    bell->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    bell->setGeometry(0, units.height(7), dialog_width,
                      std::max(units.height(8), bell->sizeHint().height()));
    const int side = units.width(side_margin);
    for (const TextRow& row : text_rows) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(tr(row.text));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(side, units.height(row.y), dialog_width - 2 * side,
                           std::max(units.height(row.height), label->sizeHint().height()));
    }
}

// The run is a loop of its own, not an application-modal one: the pop-up
// stays on top while the other windows keep their keys (a conversation
// goes on while the call rings).
int RingDialog::run_modal() {
    modal_ = true;
    // The run may end without a button (the window hidden from outside):
    // that leaves the call unanswered, as Escape does.
    code_ = static_cast<int>(RingOutcome::Ignored);
    QEventLoop loop;
    run_loop_ = &loop;
    show_on_top();
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    run_loop_ = nullptr;
    return code_;
}

void RingDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Minimised (the window manager's button) the pop-up is still shown as
    // far as the call goes: it keeps ringing, as the modeless one does.
    if (run_loop_ && !isVisible())
        run_loop_->quit();
}

void RingDialog::bring_forward() {
    engaged_ = true;
    zk::bring_forward(*this);
}

void RingDialog::show_on_top() {
    if (!isVisible()) {
        engaged_ = false;
        QWidget* active = QApplication::activeWindow();
        typing_in_ = active != this ? active : nullptr;
        unasked_window_.setRemainingTime(unasked_activation_ms);
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
}

bool RingDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !engaged_) {
        if (!unasked_window_.hasExpired()) {
            // Activated by the window system as it showed: hand the
            // keyboard back where the platform lets a program do that
            // (elsewhere the keys are passed on below, and asking would
            // only flag the conversation as wanting attention).
            if (typing_in_ && can_move_focus_unasked())
                typing_in_->activateWindow();
        } else {
            engaged_ = true; // the user switched to the pop-up
        }
    }
    return QDialog::event(event);
}

bool RingDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        engaged_ = true; // a click on the pop-up is the user's move
        break;
    case QEvent::ShortcutOverride:
        if (!engaged_) {
            // No mnemonic of the pop-up fires on keys meant for a conversation.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (!engaged_) {
            if (typing_in_) {
                auto* key = static_cast<QKeyEvent*>(event);
                QWidget* target = typing_in_->focusWidget() ? typing_in_->focusWidget()
                                                            : typing_in_.data();
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(),
                               key->isAutoRepeat(), static_cast<quint16>(key->count()));
                QCoreApplication::sendEvent(target, &copy);
            }
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void RingDialog::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    hide();
    if (answering_ > 0)
        deleteLater(); // a button of this pop-up is still on the stack
    else
        delete this;
}

LRESULT RingDialog::handle_message(unsigned message, WPARAM /*wparam*/, LPARAM /*lparam*/) {
    if (message == WM_RING_CLOSE) {
        ring_ = nullptr;
        if (modal_ && isVisible())
            done(static_cast<int>(RingOutcome::Withdrawn));
    }
    return 0;
}

// The default OK: Talk when modal; modeless, the pop-up only hides.
void RingDialog::accept() {
    if (modal_)
        done(static_cast<int>(RingOutcome::Accepted));
    else
        hide();
}

// Escape: Ignore when modal; modeless, the pop-up only hides.
void RingDialog::reject() {
    if (modal_)
        done(static_cast<int>(RingOutcome::Ignored));
    else
        hide();
}

// Keeps the code of the modal run (exec's own result starts at 0, Refused).
void RingDialog::done(int code) {
    code_ = code;
    QDialog::done(code);
}

void RingDialog::answer(RingOutcome outcome) {
    if (modal_) {
        done(static_cast<int>(outcome));
        return;
    }
    if (!ring_)
        return; // the call has gone; the pop-up is on its way out
    const QPointer<RingDialog> alive(this);
    ++answering_;
    answerer_.finish_ring(ring_, outcome);
    if (alive)
        --answering_;
}

} // namespace zk
