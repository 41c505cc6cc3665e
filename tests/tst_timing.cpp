/*
 * Tests clsTimeCount and clsWaitableTimer. clsTimeCount reads a tick from an injected function,
 * which lets the tests check its arithmetic when the tick wraps past the qint32 bounds, and it is
 * also checked against the system clock. clsWaitableTimer::Wait is checked for several behaviours:
 * it lasts at least its time, dispatches events while waiting, and lets a nested Wait started from
 * one of those events finish first. It also uses little processor time, still makes one pass over
 * queued events when the time is zero or negative, and returns a handler's RuntimeError to the
 * caller with a prefix on the description. Every test that calls Wait, except the processor-time
 * one, also checks that isWaiting is false once Wait returns.
 */
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <ctime>
#ifdef _WIN32
#include <windows.h>
#endif

#include "common/RuntimeError.h"
#include "timing/clsTimeCount.h"
#include "timing/clsWaitableTimer.h"

using namespace quorvane;
using namespace Qt::StringLiterals;

namespace {

// The processor time this process has used so far, in milliseconds. Windows' std::clock counts
// the time since the start instead.
double ProcessorMilliseconds() {
#ifdef _WIN32
    FILETIME creation, exit, kernel, user;
    // GetProcessTimes fills in separate kernel and user times for the whole process; their sum is
    // the processor time used so far.
    GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
    const auto milliseconds = [](FILETIME time) {  // counted in 100 ns
        // The two 32-bit halves are joined into one 64-bit count of 100 ns units, so dividing by
        // 1e4 gives milliseconds: 25,000,000 units give 2500 ms.
        return double(ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart) / 1e4;
    };
    return milliseconds(kernel) + milliseconds(user);
#else
    // Outside Windows, std::clock already counts processor time, so it only needs scaling from
    // CLOCKS_PER_SEC to milliseconds.
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
#endif
}

}  // namespace

class TestTiming : public QObject {
    Q_OBJECT

private slots:
    void timeCountOnAnInjectedClock_data();
    void timeCountOnAnInjectedClock();
    void timeCountOnTheSystemClock();
    void waitLastsAtLeastItsTime();
    void waitDispatchesEventsMeanwhile();
    void nestedWaitsEachEndAfterTheirOwnTime();
    void waitSleepsInsteadOfSpinning();
    void waitWithoutTimeIsOneMessagePass_data();
    void waitWithoutTimeIsOneMessagePass();
    void waitErrorsCarryThePrefix();
};

void TestTiming::timeCountOnAnInjectedClock_data() {
    QTest::addColumn<QList<qint32>>("marks");
    QTest::addColumn<qint32>("now");
    QTest::addColumn<qint32>("expected");
    // With no Mark yet, TimeCount returns the raw tick itself, negative values included.
    QTest::newRow("before any Mark") << QList<qint32>{} << qint32(123456) << qint32(123456);
    QTest::newRow("before any Mark, negative tick") << QList<qint32>{} << qint32(-7) << qint32(-7);
    QTest::newRow("plain") << QList<qint32>{1000} << qint32(2500) << qint32(1500);
    QTest::newRow("no time passed") << QList<qint32>{42} << qint32(42) << qint32(0);
    QTest::newRow("second Mark restarts") << QList<qint32>{100, 400} << qint32(1000) << qint32(600);
    // The count wraps like qint32: 647 ticks up to 2147483647, one more to -2147483648, then 648
    // up to -2147483000, giving 1296.
    QTest::newRow("across 2147483647 to -2147483648")
        << QList<qint32>{2147483000} << qint32(-2147483000) << qint32(1296);
    QTest::newRow("across -1 to 0") << QList<qint32>{-100} << qint32(50) << qint32(150);
}

void TestTiming::timeCountOnAnInjectedClock() {
    QFETCH(QList<qint32>, marks);
    QFETCH(qint32, now);
    QFETCH(qint32, expected);
    qint32 tick = 0;
    // The lambda captures tick by reference, so each assignment to tick moves the clock the
    // counter reads.
    clsTimeCount counter([&tick] { return tick; });
    for (const qint32 mark : marks) {
        tick = mark;
        counter.Mark();
    }
    tick = now;
    QCOMPARE(counter.TimeCount(), expected);
    // Reading TimeCount twice at the same tick gives the same value, so reading does not restart
    // the count.
    QCOMPARE(counter.TimeCount(), expected);
}

void TestTiming::timeCountOnTheSystemClock() {
    clsTimeCount counter;
    counter.Mark();
    const qint32 atOnce = counter.TimeCount();
    // The bound of 1000 ms is loose on purpose, so that a busy machine does not fail the test.
    QVERIFY2(atOnce >= 0 && atOnce < 1000, qPrintable(QString::number(atOnce)));
    QTest::qSleep(30);
    QVERIFY(counter.TimeCount() >= 30);
}

void TestTiming::waitLastsAtLeastItsTime() {
    clsWaitableTimer timer;
    for (const qint32 ms : {1, 37, 100}) {
        QElapsedTimer clock;
        clock.start();
        timer.Wait(ms);
        QVERIFY2(clock.elapsed() >= ms, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!timer.isWaiting());
    }
}

void TestTiming::waitDispatchesEventsMeanwhile() {
    clsWaitableTimer timer;
    bool timerRan = false;
    bool invocationRan = false;
    bool waitingDuringEvents = false;
    // Nothing else runs an event loop in this test, so both the 20 ms timer and the queued call
    // can only run inside the 100 ms Wait.
    QTimer::singleShot(20, [&] { timerRan = true; });
    QMetaObject::invokeMethod(
        this,
        [&] {
            invocationRan = true;
            // This records isWaiting from inside a dispatched event, which shows the timer counts
            // as waiting while it dispatches.
            waitingDuringEvents = timer.isWaiting();
        },
        Qt::QueuedConnection);
    timer.Wait(100);
    QVERIFY(timerRan);
    QVERIFY(invocationRan);
    QVERIFY(waitingDuringEvents);
    QVERIFY(!timer.isWaiting());
}

void TestTiming::nestedWaitsEachEndAfterTheirOwnTime() {
    clsWaitableTimer timer;
    QElapsedTimer clock;
    qint64 innerStart = -1;
    qint64 innerEnd = -1;
    // The inner 150 ms Wait starts at about 30 ms, from within the outer Wait's event dispatch. It
    // therefore ends near 180 ms, after the outer Wait's own 100 ms. The outer Wait must still
    // return only after the inner one has ended.
    QTimer::singleShot(30, [&] {
        innerStart = clock.elapsed();
        timer.Wait(150);
        innerEnd = clock.elapsed();
    });
    clock.start();
    timer.Wait(100);
    const qint64 outerEnd = clock.elapsed();
    QVERIFY(innerStart >= 0 && innerEnd >= 0);
    QVERIFY(innerEnd - innerStart >= 150);
    QVERIFY(outerEnd >= innerEnd);
    // The 10 s ceiling turns a wait that never returns into a failure rather than a hang.
    QVERIFY(outerEnd < 10'000);
    QVERIFY(!timer.isWaiting());
}

void TestTiming::waitSleepsInsteadOfSpinning() {
    clsWaitableTimer timer;
    const double cpuBefore = ProcessorMilliseconds();
    timer.Wait(500);
    const double cpuMs = ProcessorMilliseconds() - cpuBefore;
    // A 500 ms wait may use under 100 ms of processor time, which rules out a busy loop.
    QVERIFY2(cpuMs < 100, qPrintable(QString::number(cpuMs)));
}

void TestTiming::waitWithoutTimeIsOneMessagePass_data() {
    QTest::addColumn<qint32>("ms");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -5;
}

void TestTiming::waitWithoutTimeIsOneMessagePass() {
    QFETCH(qint32, ms);
    clsWaitableTimer timer;
    bool ran = false;
    QMetaObject::invokeMethod(
        this, [&] { ran = true; }, Qt::QueuedConnection);
    // Even with no time to wait, the call queued before Wait must have run by the time it returns.
    timer.Wait(ms);
    QVERIFY(ran);
}

void TestTiming::waitErrorsCarryThePrefix() {
    clsWaitableTimer timer([] { throw RuntimeError(42, u"Handler"_s, u"boom"_s); });
    // The pattern "." matches any non-empty warning, so any warning logged while the error passes
    // through fails the test.
    QTest::failOnWarning(QRegularExpression(u"."_s));
    try {
        timer.Wait(20);
        QFAIL("the error did not reach the caller");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.number(), 42);
        QCOMPARE(error.source(), u"Handler"_s);
        // Only the description gains the "[clsWaitableTimer.Wait]" prefix; the number and source
        // arrive unchanged.
        QCOMPARE(error.description(), u"[clsWaitableTimer.Wait]boom"_s);
    }
    QVERIFY(!timer.isWaiting());
}

QTEST_GUILESS_MAIN(TestTiming)
#include "tst_timing.moc"
