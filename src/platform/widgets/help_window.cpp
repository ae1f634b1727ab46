// The help window: a QTextBrowser over the pages of "zndrk32.hlp", with
// Back and Contents buttons.
#include "help_window.h"

#include "platform/user_interface.h"
#include "platform/widgets/bring_forward.h"
#include "platform/widgets/screen_placement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace zk {

namespace {

// A help page's resource path as an address the browser follows links from.
QUrl page_url(const QString& resource_path) {
    return QUrl(QStringLiteral("qrc") + resource_path);
}

// A plain top-level widget reads as an unnamed client area to assistive
// technology; the help is a window of its own.
QAccessibleInterface* help_window_accessible(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(HelpWindow::staticMetaObject.className()))
        return nullptr;
    auto* window = qobject_cast<HelpWindow*>(object);
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

} // namespace

// Builds the window hidden; the first help request shows it.
HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)),
      back_(new QPushButton(tr("&Back"), this)), contents_(new QPushButton(tr("&Contents"), this)) {
    setWindowTitle(tr("Zandrik Help"));
    static const bool accessible_installed = [] {
        QAccessible::installFactory(help_window_accessible);
        return true;
    }();
    (void)accessible_installed;
    browser_->setAccessibleName(tr("Help page"));
    // Pages only link to each other; nothing is fetched from elsewhere.
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);
    browser_->document()->setDocumentMargin(12);
    back_->setObjectName(QStringLiteral("back"));
    contents_->setObjectName(QStringLiteral("contents"));
    back_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents_);
    buttons->addWidget(back_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);
    resize(620, 520);

    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(contents_, &QPushButton::clicked, this,
            [this] { open_page(page_url(help_page_for_context(HELP_CONTENTS_CONTEXT))); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { update_title(); });
    // Escape closes it, as it does the program's dialogs.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void HelpWindow::show_help(unsigned context) {
    const QString page = help_page_for_context(context);
    if (!load_help_file() || !QFile::exists(page)) {
        message_box(tr("The help file zndrk32.hlp could not be found.  It belongs "
                       "beside the zndrk32 program or in share/zandrik of its "
                       "installation."),
                    app_title, MB_OK | MB_ICONWARNING);
        return;
    }
    open_page(page_url(page));
    follow_modal_dialog();
    // First shown in the middle of the screen; later where the user left
    // it, as long as that is still on the screen.
    if (!placed_) {
        centre_on_screen(*this);
        placed_ = true;
    } else if (!isMinimized()) {
        fit_on_screen(*this);
    }
    bring_forward(*this);
    // The frame is known once shown: pull a title bar that spills back in.
    fit_on_screen(*this);
}

void HelpWindow::show_closing_help(unsigned context) {
    kept_past_end_ = true;
    show_help(context);
}

void HelpWindow::keep_open_until_closed() {
    if (!isVisible())
        return;
    if (!kept_past_end_) {
        close();
        return;
    }
    QEventLoop loop;
    connect(this, &HelpWindow::closed, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tells keep_open_until_closed that the user is done.
void HelpWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

QUrl HelpWindow::current_page() const { return browser_->source(); }

void HelpWindow::follow_modal_dialog() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == this || modal == over_ || !modal->isVisible())
        return;
    leave_modal_dialog();
    const QRect place = geometry();
    const bool shown = isVisible();
    // A window of the dialog's: above it, and not blocked by it.
    setParent(modal, windowFlags());
    over_ = modal;
    modal->installEventFilter(this);
    if (placed_)
        setGeometry(place);
    if (shown)
        show();
}

void HelpWindow::leave_modal_dialog() {
    if (!over_)
        return;
    over_->removeEventFilter(this);
    over_ = nullptr;
    const QRect place = geometry();
    const bool shown = isVisible();
    setParent(nullptr, windowFlags());
    setGeometry(place);
    if (shown)
        show();
}

// The dialog closes (or goes): the window stays, on its own again; above
// the modal dialog under it, if one is still running.
bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == over_ && event->type() == QEvent::Hide && !event->spontaneous()) {
        leave_modal_dialog();
        follow_modal_dialog();
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::open_page(const QUrl& page) {
    if (browser_->source() == page)
        browser_->reload();
    else
        browser_->setSource(page);
}

void HelpWindow::update_title() {
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? tr("Zandrik Help") : tr("Zandrik Help - %1").arg(title));
}

} // namespace zk
