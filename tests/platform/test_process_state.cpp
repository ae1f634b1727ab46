// Process-wide state: values come back to their start, pieces that went are
// left alone, the newest piece is reset first, and an installed service
// goes back to the program's default.
#include "platform/desktop.h"
#include "platform/process_value.h"
#include "platform/service_slot.h"

#include <QString>
#include <QtTest>
#include <memory>
#include <vector>

using namespace zk;

namespace {

// Records the order of resets.
std::vector<int> reset_order;

class CountedPiece final : public ProcessState {
public:
    explicit CountedPiece(int id) : id_(id) {}
    void reset() override { reset_order.push_back(id_); }

private:
    int id_;
};

// A value that cannot be copied or moved, like the user lists.
struct Fixed {
    Fixed() = default;
    explicit Fixed(int start) : number(start) {}
    Fixed(const Fixed&) = delete;
    Fixed& operator=(const Fixed&) = delete;
    int number = 0;
    std::unique_ptr<int> owned;
};

} // namespace

class TestProcessState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { reset_order.clear(); }

    void values_come_back_to_their_start() {
        ProcessValue<QString> text{[] { return QStringLiteral("zandrik.ini"); }};
        ProcessValue<int> plain;
        ProcessValue<Fixed> fixed{[] { return Fixed(7); }};
        QString& alias = text.value;
        QCOMPARE(alias, QStringLiteral("zandrik.ini"));
        QCOMPARE(fixed.value.number, 7);
        alias = QStringLiteral("other.ini");
        plain.value = 42;
        fixed.value.number = 9;
        fixed.value.owned = std::make_unique<int>(1);
        ProcessState::reset_all();
        QCOMPARE(alias, QStringLiteral("zandrik.ini")); // a reference taken before still holds
        QCOMPARE(plain.value, 0);
        QCOMPARE(fixed.value.number, 7);
        QVERIFY(!fixed.value.owned);
    }

    void the_newest_piece_is_reset_first_and_a_piece_that_went_not_at_all() {
        CountedPiece first(1);
        auto gone = std::make_unique<CountedPiece>(2);
        CountedPiece last(3);
        gone.reset();
        ProcessState::reset_all();
        QCOMPARE(reset_order, (std::vector<int>{3, 1}));
    }

    void a_reset_puts_the_default_service_back() {
        ServiceSlot<Desktop> slot;
        FixedDesktop fallback, installed;
        QCOMPARE(slot.install(&installed), nullptr);
        QCOMPARE(&slot.get(fallback), &installed);
        FixedDesktop screen;
        install_desktop(&screen);
        ProcessState::reset_all();
        QCOMPARE(&slot.get(fallback), &fallback);
        QVERIFY(&desktop() != &screen); // the program's own slots as well
    }
};

QTEST_GUILESS_MAIN(TestProcessState)
#include "test_process_state.moc"
