// The help backend of the program: one window that shows the pages of the
// help file, reused for every request and raised each time.
#pragma once

#include "platform/help.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace zk {

class HelpWindow : public QWidget, public Help {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page of a context number; tells the user when the help
    // file cannot be found.
    void show_help(unsigned context) override;
    // The same, and the window stays open past the program's end.
    void show_closing_help(unsigned context) override;

    // For the program's very end: when help was offered by a box that
    // closes the program (the start-up error boxes), keeps the window open,
    // running events, until the user closes it; any other help window
    // closes now, so it cannot keep the ended program alive.
    void keep_open_until_closed();

    // The page now shown (a "qrc:" address), for tests.
    QUrl current_page() const;
    QTextBrowser* browser() const { return browser_; }
    // The modal dialog the window now stays above, or nullptr.
    QWidget* dialog_above() const { return over_.data(); }

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens a page of the help file in the window.
    void open_page(const QUrl& page);
    // Puts the shown page's title into the window caption.
    void update_title();
    // Help asked for from a modal dialog: the window goes above that dialog
    // and takes input while it runs (a modal dialog blocks every window but
    // its own), and is a window of its own again once the dialog closes.
    void follow_modal_dialog();
    void leave_modal_dialog();

    QTextBrowser* browser_;
    QPushButton* back_;
    QPushButton* contents_;
    bool placed_ = false;
    bool kept_past_end_ = false; // help offered by a closing box
    QPointer<QWidget> over_;     // the modal dialog it belongs to meanwhile
};

} // namespace zk
