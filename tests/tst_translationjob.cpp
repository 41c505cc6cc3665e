#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <thread>

#include "common/RuntimeError.h"
#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"
#include "translation/Comparison.h"
#include "translation/TranslationJob.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestTranslationJob : public QObject {
    Q_OBJECT

private slots:
    void translationArrivesThenTheJobFinishes();
    void cancelEndsAStalledExchangeAtOnce_data();
    void cancelEndsAStalledExchangeAtOnce();
    void processEndsWithAJobInAnExchange();
    void jobsRunSideBySide();
    void runtimeErrorIsHandedToTheCaller();
    void comparisonAsksEveryServiceAtOnce();
};

// A model's translation comes as it is written, then the end, once.
void TestTranslationJob::translationArrivesThenTheJobFinishes() {
    stand_in::ChatStream stream{.tokens = {u"我"_s, u"喜欢"_s, u"猫"_s}, .hold = 1};
    LoopbackServer server(stream.script());
    TranslationJob job(u"猫が好き"_s, TranslateDirection::Ja2Ch,
                       {stand_in::Choice(u"llm"_s, server.root() + u"/v1"_s)});
    QStringList events;
    connect(&job, &TranslationJob::arrived, this, [&](const QString &soFar) {
        events.append(soFar);
        stream.resume.release();
    });
    connect(&job, &TranslationJob::finished, this, [&] { events.append(u"finished"_s); });
    QTRY_VERIFY_WITH_TIMEOUT(!job.isRunning(), 10'000);
    QCOMPARE(events.value(0), u"我"_s);
    QCOMPARE(events.constLast(), u"finished"_s);
    QCOMPARE(events.count(u"finished"_s), 1);
    QCOMPARE(events.value(events.size() - 2), u"我喜欢猫"_s);
    QCOMPARE(job.result().outcome, TranslateOutcome::Translated);
    QCOMPARE(*job.result().translation, u"我喜欢猫"_s);
    QCOMPARE(job.result().service, u"llm"_s);
}

void TestTranslationJob::cancelEndsAStalledExchangeAtOnce_data() {
    QTest::addColumn<bool>("byDeletion");
    QTest::newRow("cancel()") << false;
    QTest::newRow("the job deleted") << true;
}

// The job's exchange ends within 100 ms, no signal comes after, and no one waits for its thread.
void TestTranslationJob::cancelEndsAStalledExchangeAtOnce() {
    QFETCH(bool, byDeletion);
    const stand_in::HeldService held;
    auto job = std::make_unique<TranslationJob>(
        u"x"_s, TranslateDirection::Ja2Ch, ServiceChain{stand_in::Classic(held.server().root())});
    QSignalSpy finished(job.get(), &TranslationJob::finished);
    QTRY_COMPARE(held.server().requestLines().size(), 1);
    QElapsedTimer clock;
    clock.start();
    if (byDeletion) {
        job.reset();
    } else {
        job->cancel();
    }
    QVERIFY2(clock.elapsed() < 100, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
    // The server sees the client go: its held answer finds no one.
    QTest::qWait(200);
    QCOMPARE(finished.size(), 0);
    if (job) {
        QVERIFY(!job->isRunning());
    }
}

// The end of the process ends the job's exchange and its thread, which hands its connections back
// on the way out.
void TestTranslationJob::processEndsWithAJobInAnExchange() {
    const stand_in::HeldService held;
    QProcess process;
    process.start(QStringLiteral(QUORVANE_EXIT_DURING_JOB), {held.server().root()});
    const bool ended = process.waitForFinished(10'000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    QVERIFY2(ended, "the process did not end");
    QCOMPARE(held.server().requestLines().size(), 1);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

// Two jobs at once: each finishes with its own service's answer, neither waiting for the other.
void TestTranslationJob::jobsRunSideBySide() {
    const stand_in::HeldService held;
    LoopbackServer quick(
        LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(u"快"_s))));
    TranslationJob slow(u"x"_s, TranslateDirection::Ja2Ch,
                        {stand_in::Classic(held.server().root())});
    TranslationJob fast(u"x"_s, TranslateDirection::Ja2Ch, {stand_in::Classic(quick.root())});
    QTRY_VERIFY_WITH_TIMEOUT(!fast.isRunning(), 3000);
    QVERIFY(slow.isRunning());
    QCOMPARE(*fast.result().translation, u"快"_s);
}

// An address the client cannot parse raises a runtime error, which the job hands on.
void TestTranslationJob::runtimeErrorIsHandedToTheCaller() {
    TranslationJob job(
        u"x"_s, TranslateDirection::Ja2Ch,
        {{stand_in::Classic(u"http://127.0.0.1:9"_s).service, u"http://exa mple.com:99999"_s}});
    QSignalSpy finished(&job, &TranslationJob::finished);
    QVERIFY(finished.wait(5000));
    QVERIFY(job.error());
    QVERIFY_THROWS_EXCEPTION(RuntimeError, std::rethrow_exception(job.error()));
}

// Each service answers after its own delay: the answers come in the order of answering, and all of
// them within the slowest's time, far less than the sum.
void TestTranslationJob::comparisonAsksEveryServiceAtOnce() {
    const auto answeringAfter = [](std::chrono::milliseconds delay, const QString &translation) {
        return std::make_unique<LoopbackServer>([=](LoopbackServer::Exchange &exchange) {
            std::this_thread::sleep_for(delay);
            exchange.send(LoopbackServer::response(200, stand_in::ClassicPage(translation)));
        });
    };
    const std::unique_ptr<LoopbackServer> servers[] = {answeringAfter(2000ms, u"慢"_s),
                                                       answeringAfter(400ms, u"快"_s),
                                                       answeringAfter(1200ms, u"中"_s)};
    ServiceChain chain;
    for (const auto &server : servers) {
        chain.append(stand_in::Classic(server->root()));
    }
    QElapsedTimer clock;
    clock.start();
    Comparison comparison(u"x"_s, TranslateDirection::Ja2Ch, chain);
    QList<qsizetype> order;
    connect(&comparison, &Comparison::finished, this,
            [&](qsizetype index) { order.append(index); });
    QSignalSpy done(&comparison, &Comparison::done);
    QVERIFY(done.wait(10'000));
    QCOMPARE(order, (QList<qsizetype>{1, 2, 0}));
    QVERIFY2(clock.elapsed() < 3200, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
    QCOMPARE(*comparison.result(0).translation, u"慢"_s);
    QVERIFY(comparison.milliSeconds(0) >= 2000);
    QVERIFY(comparison.milliSeconds(1) < comparison.milliSeconds(2));
}

QTEST_GUILESS_MAIN(TestTranslationJob)
#include "tst_translationjob.moc"
