// A flood of calls through the real daemon and the real answer dialogs on
// loopback: a few pop-ups at most, the rest in the answer list, which opens
// by itself and can still be worked with hundreds of lines.
//
// With ZK_RING_FLOOD_SHOT=file.png (and a real display) the test saves a
// picture of the screen once the flood is in, and one (file-taller.png)
// with the answer list made taller, for a look by eye.
#include "config/load_settings.h"
#include "config/local_user_list.h"
#include "config/settings.h"
#include "daemon/daemon_test_support.h"
#include "daemon/talk_daemon.h"
#include "daemon/widgets/answer_dialog.h"
#include "daemon/widgets/ring_dialog.h"
#include "daemon/widgets/widgets_ring_presenter.h"
#include "support/daemon_lab.h"
#include "support/test_log.h"
#include "testing/message_box_recorder.h"
#include "testing/scripted_resolver.h"

#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <memory>

using namespace zk;
using namespace zk::test;

namespace {

// The ring pop-ups that are on the screen.
int visible_popups() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<RingDialog*>(w) && w->isVisible())
            ++count;
    return count;
}

} // namespace

class TestRingFlood : public QObject, public DaemonLab {
    Q_OBJECT

    std::unique_ptr<TestLog> log;
    std::unique_ptr<WidgetsRingPresenter> presenter;

private Q_SLOTS:
    void initTestCase() {
        log = std::make_unique<TestLog>(LOG_DETAILS);
        QVERIFY(log->is_open());
    }
    void cleanupTestCase() { log.reset(); }
    void init() {
        reset_config_state();
        local_users.append(std::make_unique<ListEntry>(QStringLiteral("kim")));
        make_lab(); // every host unknown: the dotted address
        presenter = std::make_unique<WidgetsRingPresenter>(*daemon, nullptr);
        daemon->set_ring_presenter(presenter.get());
        QVERIFY(daemon->open_daemon_sockets(0, 0));
        log->fresh();
    }
    void cleanup() {
        end_daemon();
        presenter.reset();
        end_lab();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        reset_config_state();
    }

    void hundreds_of_calls_ring_in_a_few_pop_ups_and_a_usable_answer_list() {
        // 100 hosts, each with as many calls as it may ring.
        constexpr int hosts = 100;
        const int per_host = static_cast<int>(MAX_RINGS_PER_SOURCE);
        std::vector<std::unique_ptr<Caller>> callers;
        for (int h = 0; h < hosts; ++h) {
            const std::uint32_t address =
                htonl(ntohl(inet_addr("127.0.8.1")) + static_cast<std::uint32_t>(h));
            callers.push_back(std::make_unique<Caller>(address));
            for (int c = 0; c < per_host; ++c) {
                RequestFields fields = callers.back()->request_fields(VARIANT_NTALK, ANNOUNCE);
                fields.ctl_address = address;
                fields.l_name = "c" + std::to_string(h * per_host + c);
                fields.r_name = "kim";
                callers.back()->send(request_image(fields), port());
            }
            // Host by host, so the socket's buffer never overflows.
            for (int c = 0; c < per_host; ++c) {
                const std::optional<Answer> got = callers.back()->receive(VARIANT_NTALK);
                QVERIFY(got.has_value());
                QCOMPARE(got->answer(), SUCCESS);
            }
        }
        const int calls = hosts * per_host;
        QCOMPARE(daemon->ring_count(), static_cast<std::size_t>(calls));

        QCOMPARE(visible_popups(), static_cast<int>(MAX_RING_POPUPS));
        AnswerDialog* list = presenter->answer_list();
        QVERIFY(list != nullptr);
        QVERIFY(list->isVisible());
        QCOMPARE(list->list()->count(), calls);
        QCOMPARE(list->list()->currentRow(), 0);
        QCOMPARE(list->list()->item(calls - 1)->text(), QStringLiteral("c299@127.0.8.100"));

        const QString shot = qEnvironmentVariable("ZK_RING_FLOOD_SHOT");
        if (!shot.isEmpty()) {
            QTest::qWait(200); // let the window manager place them
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(shot));
        }

        // Made taller, the list shows many more of its lines at once.
        auto rows_shown = [&] {
            int shown = 0;
            for (int row = 0; row < list->list()->count(); ++row)
                if (list->list()->viewport()->rect().intersects(
                        list->list()->visualItemRect(list->list()->item(row))))
                    ++shown;
            return shown;
        };
        const int shown_before = rows_shown();
        list->resize(list->width() + 100, list->height() + 400);
        QVERIFY2(rows_shown() >= shown_before + 15, qPrintable(QString::number(rows_shown())));
        if (!shot.isEmpty()) {
            QTest::qWait(200);
            QString taller = shot;
            taller.replace(QStringLiteral(".png"), QStringLiteral("-taller.png"));
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(taller));
        }

        // The keyboard reaches the last line, and Refuse answers exactly it.
        list->list()->setFocus();
        QTest::keyClick(list->list(), Qt::Key_End);
        QCOMPARE(list->list()->currentRow(), calls - 1);
        QVERIFY(list->list()->viewport()->rect().intersects(
            list->list()->visualItemRect(list->list()->item(calls - 1))));
        auto* refuse = list->findChild<QPushButton*>(QString::number(AnswerDialog::refuse_id));
        QVERIFY(refuse != nullptr);
        QTest::mouseClick(refuse, Qt::LeftButton);
        QCOMPARE(daemon->ring_count(), static_cast<std::size_t>(calls - 1));
        QCOMPARE(list->list()->count(), calls - 1);
        QVERIFY(log->fresh().contains(QStringLiteral("Talk from c299@127.0.8.100 refused.")));

        // A line in the middle, by mouse.
        const int middle = calls / 2;
        const QString middle_text = list->list()->item(middle)->text();
        list->list()->scrollToItem(list->list()->item(middle));
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                          list->list()->visualItemRect(list->list()->item(middle)).center());
        QCOMPARE(list->list()->currentRow(), middle);
        auto* ignore = list->findChild<QPushButton*>(QString::number(AnswerDialog::ignore_id));
        QTest::mouseClick(ignore, Qt::LeftButton);
        QCOMPARE(list->list()->count(), calls - 2);
        QVERIFY(log->fresh().contains(QStringLiteral("Talk from ") + middle_text +
                                      QStringLiteral(" ignored.")));
        QCOMPARE(visible_popups(), static_cast<int>(MAX_RING_POPUPS)); // theirs were in the list only
    }
};

QTEST_MAIN(TestRingFlood)
#include "test_ring_flood.moc"
