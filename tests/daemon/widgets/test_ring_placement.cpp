// Where ring pop-ups open: off the icon window, off the panes of the
// conversations and off each other, inside the screen, modeless or modal,
// at scale factor 1 and 2 (the suite runs this file at both).
#include "daemon/widgets/ring_dialog.h"
#include "daemon/widgets/widgets_ring_presenter.h"
#include "platform/widgets/screen_placement.h"
#include "testing/fake_answerer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest>

using namespace zk;
using zk::test::FakeAnswerer;

namespace {

// Where a pop-up's frame covers something it must leave readable; empty when clear.
QString overlaps(const RingDialog* popup, const std::vector<std::pair<QString, QRect>>& areas) {
    QStringList hit;
    for (const auto& [name, area] : areas)
        if (popup->frameGeometry().intersects(area))
            hit << name;
    return hit.join(QStringLiteral(", "));
}

} // namespace

class TestRingPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void popups_open_off_the_icon_window_the_panes_and_each_other_data() {
        QTest::addColumn<bool>("modal");
        QTest::newRow("pop-ups") << false;
        QTest::newRow("a pop-up over a modal one") << true;
    }
    void popups_open_off_the_icon_window_the_panes_and_each_other() {
        QFETCH(bool, modal);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The icon window where window managers often put it, in the middle.
        QWidget icon;
        icon.setFixedSize(200, 150);
        centre_on_screen(icon);
        icon.show();
        QVERIFY(QTest::qWaitForWindowExposed(&icon));
        // A conversation's panes down the left of the screen.
        const QRect panes(available.left(), available.top() + available.height() / 5,
                          available.width() * 2 / 5, available.height() * 3 / 5);

        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, &icon);
        answerer.presenter = &presenter;
        presenter.set_keep_clear([&] { return std::vector<QRect>{panes}; });
        Ring& first = answerer.add_ring("alice", QStringLiteral("unix"));
        Ring& second = answerer.add_ring("bob", QStringLiteral("zunix"));
        QString first_hits = QStringLiteral("not shown");
        QString second_hits = QStringLiteral("not shown");
        bool inside = false;
        auto check = [&] {
            const RingDialog* one = WidgetsRingPresenter::popup_of(first);
            const RingDialog* two = WidgetsRingPresenter::popup_of(second);
            if (!one || !two)
                return;
            first_hits = overlaps(one, {{QStringLiteral("icon window"), icon.frameGeometry()},
                                        {QStringLiteral("panes"), panes}});
            second_hits = overlaps(two, {{QStringLiteral("icon window"), icon.frameGeometry()},
                                         {QStringLiteral("panes"), panes},
                                         {QStringLiteral("first pop-up"), one->frameGeometry()}});
            inside = available.contains(one->frameGeometry()) &&
                     available.contains(two->frameGeometry());
        };
        if (modal) {
            QTimer::singleShot(0, [&] {
                presenter.show_popup(second);
                check();
                presenter.close_popup(second);
                answerer.withdraw(second);
                WidgetsRingPresenter::popup_of(first)->done(int(RingOutcome::Ignored));
            });
            presenter.run_modal_popup(first);
        } else {
            presenter.show_popup(first);
            presenter.show_popup(second);
            check();
        }
        QVERIFY2(first_hits.isEmpty(), qPrintable(first_hits));
        QVERIFY2(second_hits.isEmpty(), qPrintable(second_hits));
        QVERIFY(inside);
    }
};

QTEST_MAIN(TestRingPlacement)
#include "test_ring_placement.moc"
