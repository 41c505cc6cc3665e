// A comparison of six services that each answer after 1 s: the wall time of the whole (goal:
// under 1.2 s), and the time from a stand-in's beginning its answer to the comparison's
// `finished` for it.
#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "support/KeyedStandIns.h"
#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"
#include "translation/Comparison.h"

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

// With all six servers waiting in parallel, the wall time cannot fall below about 1 s. The 1.2 s
// goal leaves 200 ms for everything else.
constexpr auto kAnswerDelay = std::chrono::seconds(1);
const std::array kServices{u"deepl"_s, u"baidu"_s,   u"youdao"_s,
                           u"azure"_s, u"tencent"_s, u"caiyun"_s};

double MilliSeconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct Run {
    double wallMs = 0;
    double slowestHandOverMs = 0;  // an answer begun to its `finished`
    // Adds a sixth of each hand-over, so this is the mean only when all six report finished.
    double meanHandOverMs = 0;
    int translated = 0;
};

Run OneRun() {
    // When each stand-in, its second over, begins its answer.
    std::array<std::atomic<Clock::time_point>, kServices.size()> answering{};
    // Declared after answering, so the servers are destroyed first, and no handler outlives the
    // array it writes to.
    std::vector<std::unique_ptr<LoopbackServer>> servers;
    quorvane::ServiceChain chain;
    // The chain is appended in kServices order, so the index in finished names the server at the
    // same position.
    for (std::size_t i = 0; i < kServices.size(); ++i) {
        const LoopbackServer::Script keyed =
            stand_in::Keyed(kServices[i], [](const QString &text) { return text; });
        servers.push_back(std::make_unique<LoopbackServer>(
            [keyed, &answering, i](LoopbackServer::Exchange &exchange) {
                std::this_thread::sleep_for(kAnswerDelay);
                // Stamped after the wait and before the reply, so the hand-over includes sending
                // the reply and the client's handling of it.
                answering[i] = Clock::now();
                keyed(exchange);
            }));
        quorvane::ServiceChoice choice = stand_in::Choice(kServices[i], servers.back()->root());
        choice.key = stand_in::KeyOf(kServices[i]);
        chain.append(choice);
    }

    Run run;
    // Taken before the comparison is constructed, so wallMs includes its setup.
    const Clock::time_point start = Clock::now();
    quorvane::Comparison comparison(u"猫が好きです。"_s, quorvane::TranslateDirection::Ja2Ch,
                                    chain);
    QObject::connect(&comparison, &quorvane::Comparison::finished, [&](qsizetype index) {
        const double handOver = MilliSeconds(Clock::now() - answering[std::size_t(index)].load());
        run.slowestHandOverMs = std::max(run.slowestHandOverMs, handOver);
        run.meanHandOverMs += handOver / double(kServices.size());
        // Counts 1 for each service whose result outcome is Translated, so a full run prints 6.
        run.translated +=
            comparison.result(index).outcome == quorvane::TranslateOutcome::Translated ? 1 : 0;
    });
    QEventLoop loop;
    QObject::connect(&comparison, &quorvane::Comparison::done, &loop, &QEventLoop::quit);
    // Blocks until done. The finished slot runs inside this loop.
    loop.exec();
    run.wallMs = MilliSeconds(Clock::now() - start);
    return run;
}

}  // namespace

int main(int argc, char **argv) {
    const QCoreApplication app(argc, argv);
    std::printf("run  six services (ms)  answer to finished: slowest, mean (ms)  translated\n");
    // Five runs, each with new servers and a new comparison.
    for (int run = 1; run <= 5; ++run) {
        const Run result = OneRun();
        std::printf("%3d  %17.1f  %28.2f  %6.2f  %10d\n", run, result.wallMs,
                    result.slowestHandOverMs, result.meanHandOverMs, result.translated);
    }
    return 0;
}
