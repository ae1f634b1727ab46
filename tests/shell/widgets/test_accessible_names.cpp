// Every window the program shows, and every control in it the user can
// reach, has a name and a fitting role for assistive technology: each
// window is opened and every widget in it (its menu bar's items too) is
// asked through QAccessible, as a screen reader asks. The same windows,
// under a pseudo-translation, show no text that escaped translation and
// none cut; right to left, they mirror without overlaps.
#include "config/missed_calls.h"
#include "config/pinned_parties.h"
#include "config/settings.h"
#include "config/widgets/general_config_dialog.h"
#include "config/widgets/hotlist_editor.h"
#include "config/widgets/local_user_editor.h"
#include "config/widgets/missed_calls_dialog.h"
#include "config/widgets/pinned_parties_dialog.h"
#include "daemon/widgets/answer_dialog.h"
#include "daemon/widgets/ring_dialog.h"
#include "daemon/widgets/widgets_ring_presenter.h"
#include "platform/widgets/elided_label.h"
#include "platform/widgets/help_window.h"
#include "platform/window_messages.h"
#include "protocol/daemon_port.h"
#include "protocol/talk_codes.h"
#include "session/widgets/key_change_dialog.h"
#include "session/widgets/open_talk_dialog.h"
#include "session/widgets/received_pane.h"
#include "session/widgets/talk_window.h"
#include "session/widgets/verification_code_view.h"
#include "session/widgets/window_style_dialog.h"
#include "session/widgets/wrap_size_dialog.h"
#include "shell/address_probe.h"
#include "shell/widgets/about_dialog.h"
#include "shell/widgets/talk_icon.h"
#include "support/described_interfaces.h"
#include "support/talk_window_lab.h"
#include "support/window_texts.h"
#include "testing/fake_answerer.h"
#include "testing/virtual_clock.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <arpa/inet.h>
#include <functional>
#include <memory>
#include <set>
#include <vector>

using namespace zk;
using namespace zk::test;

namespace {

using Roles = std::set<QAccessible::Role>;

// The roles a control of its kind may have; empty for a widget that is
// not one the user works with (a label, a frame, a scroll bar).
Roles fitting_roles(const QWidget* widget) {
    // The first cast that succeeds decides, so derived classes come before their bases: a
    // QCheckBox is also a QAbstractButton and would pass as a plain Button if that test stood
    // first.
    if (qobject_cast<const QRadioButton*>(widget))
        return {QAccessible::RadioButton};
    if (qobject_cast<const QCheckBox*>(widget))
        return {QAccessible::CheckBox};
    // A push button that has a menu attached reports ButtonMenu in place of Button, so both roles
    // fit.
    if (qobject_cast<const QPushButton*>(widget))
        return {QAccessible::Button, QAccessible::ButtonMenu};
    if (qobject_cast<const QAbstractButton*>(widget))
        return {QAccessible::Button, QAccessible::ButtonMenu, QAccessible::ButtonDropDown};
    if (qobject_cast<const QComboBox*>(widget))
        return {QAccessible::ComboBox};
    if (qobject_cast<const QAbstractSpinBox*>(widget))
        return {QAccessible::SpinBox};
    if (qobject_cast<const QLineEdit*>(widget))
        return {QAccessible::EditableText};
    // QHeaderView derives from QAbstractItemView. Stopping here with an empty set keeps a list's
    // header from being held to the List or Table role below.
    if (qobject_cast<const QHeaderView*>(widget))
        return {};
    // Must stand before the general item view test, whose set lacks the Tree role.
    if (qobject_cast<const QTreeView*>(widget))
        return {QAccessible::Tree, QAccessible::Table, QAccessible::List};
    if (qobject_cast<const QAbstractItemView*>(widget))
        return {QAccessible::List, QAccessible::Table};
    // QScrollBar is a QAbstractSlider, so this is where scroll bars drop out.
    if (qobject_cast<const QAbstractSlider*>(widget))
        return {};
    // A label whose text can be selected from the keyboard (a key to copy).
    if (qobject_cast<const QLabel*>(widget))
        return widget->focusPolicy() != Qt::NoFocus ? Roles{QAccessible::StaticText} : Roles{};
    // Text views: the talk panes, the help page.
    if (qobject_cast<const QAbstractScrollArea*>(widget) && widget->focusPolicy() != Qt::NoFocus)
        return {QAccessible::EditableText, QAccessible::StaticText, QAccessible::Document};
    // The set is not empty, so faults_of examines the widget, and a role other than NoRole fails
    // to match. A focusable widget of a new kind is thus reported until it gets a branch of its
    // own above.
    if (widget->focusPolicy() != Qt::NoFocus && !qobject_cast<const QMenuBar*>(widget) &&
        !qobject_cast<const QMenu*>(widget))
        return {QAccessible::NoRole}; // takes the keyboard, yet of no kind known here
    // What is left takes no keyboard focus, or is a menu or a menu bar. The items of a menu bar
    // are checked by faults_of itself.
    return {};
}

// A null accessible is allowed and gives an empty name and role -1, which tells a widget without
// an interface from one with the wrong role.
QString describe(QWidget* widget, QAccessibleInterface* accessible) {
    return QStringLiteral("%1 %2 (name \"%3\", role %4)")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
             accessible ? accessible->text(QAccessible::Name) : QString())
        .arg(accessible ? static_cast<int>(accessible->role()) : -1);
}

// What of window lacks a name or a fitting role: the window itself, each
// control shown in it, and the items of its menu bar.
QStringList faults_of(QWidget* window) {
    // Faults are gathered instead of asserted one at a time, so one run lists everything that is
    // wrong with a window.
    QStringList faults;
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window);
    // A name made of spaces alone counts as missing, which is why it is trimmed first.
    if (!top || top->text(QAccessible::Name).trimmed().isEmpty() ||
        (top->role() != QAccessible::Window && top->role() != QAccessible::Dialog))
        faults << describe(window, top);
    // findChildren searches the whole tree below window, so controls nested in frames and group
    // boxes are reached too.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Asks whether the widget shows whenever window does. Controls the window keeps hidden are
        // left out, since the user can't reach them.
        if (!widget->isVisibleTo(window))
            continue;
        // An editable combo box's field: the box carries the name.
        if (qobject_cast<const QLineEdit*>(widget) &&
            qobject_cast<const QComboBox*>(widget->parentWidget()))
            continue;
        const Roles roles = fitting_roles(widget);
        if (roles.empty())
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty() ||
            !roles.count(accessible->role()))
            faults << describe(widget, accessible);
    }
    // The entries of a menu bar are actions, not widgets, so the loop above never meets them. They
    // are reached as the accessible children of the bar.
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        QAccessibleInterface* items = QAccessible::queryAccessibleInterface(bar);
        for (int i = 0; items && i < items->childCount(); ++i) {
            QAccessibleInterface* item = items->child(i);
            if (item->role() != QAccessible::MenuItem ||
                item->text(QAccessible::Name).trimmed().isEmpty())
                faults << QStringLiteral("menu bar item %1 (name \"%2\", role %3)")
                              .arg(i)
                              .arg(item->text(QAccessible::Name))
                              .arg(static_cast<int>(item->role()));
        }
    }
    return faults;
}

// The bench's data: its parties' names and hosts, the sockets text, the
// program's own name and the keys' hex groups, which no language changes.
WindowTextRules bench_rules() {
    WindowTextRules rules;
    // The last two entries come from keys made of one repeated byte: the pinned key of 0x3f bytes
    // shows as groups of 3F3F, the old fingerprint of 0xab bytes as ABAB. The new fingerprint, of
    // 0x12 bytes, has digits only and is not listed.
    rules.data = {QStringLiteral("alice"),    QStringLiteral("bob"),
                  QStringLiteral("kim"),      QStringLiteral("orbit"),
                  QStringLiteral("unixhost"), QStringLiteral("unix.example.org"),
                  QStringLiteral("sockets"),  QStringLiteral("Zandrik"),
                  QStringLiteral("ABAB"),     QStringLiteral("3F3F")};
    // An eliding label cuts by design and carries the whole text as a tip.
    rules.cuts_by_design = [](const QWidget* widget) {
        // dynamic_cast goes by the C++ type, so the match does not depend on Q_OBJECT in the
        // label's class.
        return dynamic_cast<const ElidedLabel*>(widget) != nullptr;
    };
    return rules;
}

// A talk window shows itself, with its panes laid out, when it reveals.
void show_as_the_program_does(QWidget* window) {
    // Other windows fail the cast and are just shown. For a talk window the show() that follows
    // changes nothing once it is visible.
    if (auto* talk = qobject_cast<TalkWindow*>(window))
        talk->reveal();
    window->show();
}

// A machine on 192.0.2.5, so the icon window finds its address at once.
struct DescribedMachine : AddressProbe {
    // Loopback and one interface with a carrier. Its address is the one route_source returns, so
    // both ways of asking for the machine's address agree.
    DescribedInterfaces interfaces{{QStringLiteral("lo 127.0.0.1/8 up,carrier,loopback"),
                                    QStringLiteral("eth0 192.0.2.5/24 up,carrier")}};
    // Members are initialised in the order they are declared, so interfaces is complete before
    // this object is installed as the probe. The probe it replaces is kept here and put back by
    // the destructor, so nested probes must end in reverse order.
    AddressProbe* previous = install_address_probe(this);
    DescribedMachine() = default;
    ~DescribedMachine() override { install_address_probe(previous); }
    // A copy's destructor would put the previous probe back while the first object is still in
    // use.
    DescribedMachine(const DescribedMachine&) = delete;
    DescribedMachine& operator=(const DescribedMachine&) = delete;
    // Answers without opening a socket: no error, and the address in network byte order, as
    // inet_addr gives it.
    std::uint32_t route_source(int& socket_error) override {
        socket_error = 0;
        return inet_addr("192.0.2.5");
    }
};

// The things a row's window needs, which live as long as the row.
// XDG_CONFIG_HOME pointed elsewhere while it lives.
class ConfigHome {
public:
    // Both members are read before the body overwrites the variable. had_ is needed because
    // qgetenv gives an empty array for a variable that is unset as well as for one that is set but
    // empty.
    explicit ConfigHome(const QString& path)
        : had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), before_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path));
    }
    // A variable that was not set is removed again, not left behind as an empty one.
    ~ConfigHome() {
        if (had_)
            qputenv("XDG_CONFIG_HOME", before_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

private:
    bool had_;
    QByteArray before_;
};

// Holds what a window refers to. Members are destroyed in reverse order of declaration, and the
// order here relies on it: the windows in owned go before the presenter, answerer, pins and calls
// they were given by reference, the presenter goes before its answerer, and the temporary folder
// goes last. Keep that order when adding a member.
struct Bench {
    QTemporaryDir state;
    std::unique_ptr<MissedCalls> calls;
    std::unique_ptr<ConfigHome> config_home;
    // Declared after config_home, so it is destroyed while XDG_CONFIG_HOME still names the bench's
    // folder.
    std::unique_ptr<PinnedParties> pins;
    std::unique_ptr<FakeAnswerer> answerer;
    std::unique_ptr<WidgetsRingPresenter> presenter;
    // Some of these dialogs have the talk window as parent. They are deleted with the bench,
    // before the lab closes that window, and a deleted child leaves its parent's list, so none is
    // deleted twice.
    std::vector<std::unique_ptr<QWidget>> owned;
    TalkWindow* talk_window = nullptr; // the lab closes it
    TalkCall call;
    // Not owned. The pointer turns null when the icon window is deleted after WM_CLOSE, and the
    // tests wait for that.
    QPointer<TalkIcon> icon;
    std::unique_ptr<VirtualClock> clock;
    std::unique_ptr<DescribedMachine> machine;

    // Takes ownership and returns the pointer with its own type, so an opener can go on setting up
    // the window.
    template <typename Window> Window* keep(Window* window) {
        owned.emplace_back(window);
        return window;
    }
    // Made at the first call and reused after that, so a dialog and its row share one talk window.
    // The tests fill in call before they run the opener, because the window is built from it.
    TalkWindow* conversation() {
        if (!talk_window)
            talk_window = new TalkWindow(call);
        return talk_window;
    }
};

using Opener = std::function<QWidget*(Bench&)>;

} // namespace

// QTest keeps the values of a column by metatype, so the function type has to be declared, and the
// macro must stand outside any namespace.
Q_DECLARE_METATYPE(Opener)

class TestAccessibleNames : public QObject, public TalkWindowLab {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs init and cleanup around each data row, so a row never sees the lab of the one
    // before. The fixed rectangle keeps the talk window's geometry the same from row to row.
    void init() {
        make_lab();
        settings.talk_window_rect = {100, 80, 740, 560};
    }
    // Runs after a failed row as well, so a talk window left open by an early return is still
    // closed.
    void cleanup() { end_lab(); }

    // The openers are only stored here. Each test runs one after putting its translator or layout
    // direction in place, so the window is built under it. Two other tests reuse this table, so a
    // row added here gets all three checks. An opener returns null when its preparations fail, and
    // that fails the row.
    void every_window_names_its_controls_data() {
        QTest::addColumn<Opener>("open");
        QTest::newRow("icon window") << Opener([](Bench& bench) -> QWidget* {
            // The clock and the machine have to be in place before TalkIcon is constructed, so
            // that it starts on virtual time and finds the described address.
            bench.clock = std::make_unique<VirtualClock>();
            bench.machine = std::make_unique<DescribedMachine>();
            // Its missed calls are the bench's own; one local user is set,
            // and its daemon takes any free ports.
            qputenv("XDG_STATE_HOME", bench.state.path().toLocal8Bit());
            QFile ini(ini_file);
            if (!ini.open(QIODevice::WriteOnly) || ini.write("[Zandrik]\nusernames=kim:\n") < 0)
                return nullptr;
            // Closing writes the buffered text out before the icon window is made.
            ini.close();
            // With port 0 the system picks a free port, so the test needs no privileges and
            // doesn't collide with a daemon already running.
            set_daemon_port(VARIANT_NTALK, 0);
            set_daemon_port(VARIANT_OTALK, 0);
            bench.icon = new TalkIcon;
            // Virtual time stands still until it is moved, so this step lets start-up work that
            // waits on the clock happen before ready() is asked.
            bench.clock->advance(10);
            // icon is tested for null as well, because the QPointer clears itself if the window is
            // deleted during start-up.
            if (!bench.icon || !bench.icon->ready())
                return nullptr;
            return bench.icon.data();
        });
        // Not passed to keep(): the lab closes this window, and a second owner would delete it
        // again.
        QTest::newRow("talk window")
            << Opener([](Bench& bench) -> QWidget* { return bench.conversation(); });
        QTest::newRow("open talk")
            << Opener([](Bench& bench) -> QWidget* { return bench.keep(new OpenTalkDialog); });
        // The check starts from the dialog, so the talk window that serves as its parent is not
        // examined in this row.
        QTest::newRow("Window Style") << Opener([](Bench& bench) -> QWidget* {
            return bench.keep(new WindowStyleDialog(0, 0xFFFFFF, 0, 0xFFFFFF, LogFont{}, false,
                                                    bench.conversation(), true));
        });
        QTest::newRow("AutoWrap") << Opener([](Bench& bench) -> QWidget* {
            return bench.keep(new WrapSizeDialog(75, bench.conversation()));
        });
        QTest::newRow("general configuration")
            << Opener([](Bench& bench) -> QWidget* { return bench.keep(new GeneralConfigDialog); });
        QTest::newRow("local user list")
            << Opener([](Bench& bench) -> QWidget* { return bench.keep(new LocalUserEditor); });
        QTest::newRow("hotlist") << Opener(
            [](Bench& bench) -> QWidget* { return bench.keep(new HotlistEditor); });
        QTest::newRow("missed calls") << Opener([](Bench& bench) -> QWidget* {
            bench.calls =
                std::make_unique<MissedCalls>(bench.state.filePath(QStringLiteral("missed_calls")));
            // One entry, so that the dialog is checked with a filled list.
            bench.calls->add({QDateTime::currentDateTimeUtc(), QStringLiteral("alice"),
                              QStringLiteral("orbit"), QStringLiteral("kim")});
            return bench.keep(new MissedCallsDialog(*bench.calls));
        });
        QTest::newRow("pinned parties") << Opener([](Bench& bench) -> QWidget* {
            // The pins file goes in the bench's folder, for this window only.
            bench.config_home = std::make_unique<ConfigHome>(bench.state.path());
            // Constructed only after ConfigHome has redirected the variable, so the user's own
            // pins are not touched.
            bench.pins = std::make_unique<PinnedParties>();
            // If the key can't be pinned the row fails here, instead of passing with an empty
            // list.
            if (!bench.pins->pin_first_key({QStringLiteral("alice"),
                                            {QStringLiteral("orbit.example")},
                                            {QStringLiteral("10.0.0.7")}},
                                           QByteArray(32, '\x3f'), QDateTime::currentDateTimeUtc()))
                return nullptr;
            return bench.keep(new PinnedPartiesDialog(*bench.pins));
        });
        QTest::newRow("key change") << Opener([](Bench& bench) -> QWidget* {
            KeyChange change;
            change.party = QStringLiteral("bob@unix.example.org");
            // Two different fingerprints of 32 bytes each, as long as the pinned key in the row
            // above.
            change.old_fingerprint = QByteArray(32, '\xab');
            change.new_fingerprint = QByteArray(32, '\x12');
            change.old_first_seen = QDateTime::currentDateTimeUtc();
            change.was_verified = true;
            return bench.keep(new KeyChangeDialog(change, bench.conversation()));
        });
        QTest::newRow("verification code") << Opener([](Bench& bench) -> QWidget* {
            // Shown inside another window: a dialog of its own name holds it here.
            auto* host = bench.keep(new QDialog);
            // The view is a child of host and is deleted with it, so only host goes to keep().
            auto* view = new VerificationCodeView(host);
            view->set_code(QStringLiteral("12345 67890 11111 22222 33333 04444"));
            (new QVBoxLayout(host))->addWidget(view);
            // The window needs a name too, so it borrows the view's. The view is still checked by
            // itself, as a child of host.
            host->setWindowTitle(view->accessibleName());
            return host;
        });
        QTest::newRow("ring pop-up") << Opener([](Bench& bench) -> QWidget* {
            // Answerer and presenter refer to each other: the presenter takes the answerer when it
            // is constructed, and the answerer gets its pointer back afterwards. Both must be
            // linked before the ring is shown.
            bench.answerer = std::make_unique<FakeAnswerer>();
            bench.presenter = std::make_unique<WidgetsRingPresenter>(*bench.answerer, nullptr);
            bench.answerer->presenter = bench.presenter.get();
            Ring& ring = bench.answerer->add_ring("alice", QStringLiteral("unix.example.org"));
            bench.presenter->show_popup(ring);
            // The pop-up is looked up through its ring and is not given to keep(), since the bench
            // did not create it.
            return WidgetsRingPresenter::popup_of(ring);
        });
        QTest::newRow("answer list") << Opener([](Bench& bench) -> QWidget* {
            bench.answerer = std::make_unique<FakeAnswerer>();
            // The ring is added before the dialog is constructed, so the dialog opens with a
            // caller to list.
            bench.answerer->add_ring("alice", QStringLiteral("unix.example.org"));
            return bench.keep(new AnswerDialog(*bench.answerer, nullptr));
        });
        QTest::newRow("about") << Opener([](Bench& bench) -> QWidget* {
            return bench.keep(new AboutDialog(QStringLiteral("1.0"), QStringLiteral("sockets")));
        });
        QTest::newRow("help") << Opener(
            [](Bench& bench) -> QWidget* { return bench.keep(new HelpWindow); });
    }

    void every_window_names_its_controls() {
        QFETCH(Opener, open);
        Bench bench;
        // Set before the opener runs, because conversation() builds the talk window from it.
        bench.call = bob_call();
        QWidget* window = open(bench);
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Collected while the window is still open but judged only at the end: a failing QVERIFY2
        // returns at once and would skip the closing of the icon window.
        const QStringList faults = faults_of(window);
        // Only the icon row sets icon. Its window has no owner in the bench, so it is closed by
        // message and waited for here, while the clock and the machine it uses are still alive.
        if (bench.icon) {
            send_message(bench.icon, WM_CLOSE, 0, 0);
            QTRY_VERIFY(bench.icon.isNull());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
    void every_window_is_translated_and_fits_data() { every_window_names_its_controls_data(); }

    // Under a pseudo-translation every text of every window is marked and
    // no label or button is cut.
    void every_window_is_translated_and_fits() {
        QFETCH(Opener, open);
        PseudoTranslator pseudo;
        // Installed before the window is opened, because widgets fetch their texts while they are
        // constructed.
        QCoreApplication::installTranslator(&pseudo);
        Bench bench;
        bench.call = bob_call();
        QWidget* window = open(bench);
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList faults = untranslated_or_cut(window, bench_rules());
        if (bench.icon) {
            send_message(bench.icon, WM_CLOSE, 0, 0);
            QTRY_VERIFY(bench.icon.isNull());
        }
        // The translator applies to the whole application, so it is taken off before the verdict,
        // which returns from the test on a failure.
        QCoreApplication::removeTranslator(&pseudo);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The received pane's own menu (it pops up only on demand) is marked too.
    void the_received_panes_menu_is_translated() {
        PseudoTranslator pseudo;
        QCoreApplication::installTranslator(&pseudo);
        Bench bench;
        bench.call = bob_call();
        TalkWindow* window = bench.conversation();
        show_as_the_program_does(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* pane = window->findChild<ReceivedPane*>();
        QVERIFY(pane);
        bool popped_up = false;
        QStringList faults;
        // Queued before the event is sent, because the pane's menu runs an event loop of its own
        // and sendEvent returns only when the menu has closed. The zero timer fires inside that
        // loop, with the menu on screen. Capturing locals by reference works for the same reason:
        // the test function is still waiting in sendEvent.
        QTimer::singleShot(0, window, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Only a menu that belongs to the pane counts, not some other pop-up that happens to
            // be open.
            popped_up = menu && menu->parent() == pane;
            faults = untranslated_or_cut(window, bench_rules());
            // Closing the menu ends its event loop; without this the test would wait in sendEvent
            // for a user.
            if (menu)
                menu->close();
        });
        const QPoint middle = pane->rect().center();
        // The event carries the same point twice, in the pane's own coordinates and in those of
        // the screen.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, middle, pane->mapToGlobal(middle));
        QCoreApplication::sendEvent(pane, &event);
        QCoreApplication::removeTranslator(&pseudo);
        QVERIFY(popped_up);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void every_window_mirrors_right_to_left_data() { every_window_names_its_controls_data(); }

    // Right to left, each window is mirrored and no two controls side by
    // side overlap.
    void every_window_mirrors_right_to_left() {
        QFETCH(Opener, open);
        // Kept outside the block below, since the places and the size from the first opening are
        // the measure for the second.
        std::map<QString, QRect> ltr;
        QSize size;
        {
            // The first bench has a block of its own, so its windows and its environment changes
            // are gone before the second one is made.
            Bench bench;
            bench.call = bob_call();
            QWidget* window = open(bench);
            QVERIFY(window);
            show_as_the_program_does(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            ltr = places_of(window);
            size = window->size();
            if (bench.icon) {
                send_message(bench.icon, WM_CLOSE, 0, 0);
                QTRY_VERIFY(bench.icon.isNull());
            }
        }
        // init runs only once for a row, but this test opens its window twice. The lab is
        // therefore ended and made again by hand, with the same rectangle as in init, so the
        // second opening starts from the same state as the first.
        end_lab();
        make_lab();
        settings.talk_window_rect = {100, 80, 740, 560};
        // Set before the window is built, so that it is laid out right to left from the start.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        Bench bench;
        bench.call = bob_call();
        QWidget* window = open(bench);
        QVERIFY(window);
        // A mirrored place depends on the width of the window: in one 400 wide, a control 80 wide
        // at x = 10 belongs at 400 - 10 - 80 = 310. With a different width the places from the
        // first opening could not be compared.
        window->resize(size);
        show_as_the_program_does(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList faults = overlaps_or_unmirrored(window, ltr);
        if (bench.icon) {
            send_message(bench.icon, WM_CLOSE, 0, 0);
            QTRY_VERIFY(bench.icon.isNull());
        }
        // The direction holds for the whole application, so it is put back before the verdict can
        // end the test.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

// Creates a full QApplication, which the widgets under test need.
QTEST_MAIN(TestAccessibleNames)
#include "test_accessible_names.moc"
