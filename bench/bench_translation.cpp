// Throughput of the translation client, and its overhead over a bare libcurl GET.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <thread>

#include "support/KeyedStandIns.h"
#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"
#include "translation/TranslateRequest.h"
#include "translation/modPub.h"
#include "translation/services/ServiceRows.h"

using namespace quorvane;
using namespace Qt::StringLiterals;

namespace {

// Appends whole copies of the unit until the UTF-8 size reaches the target, so the result can
// overshoot by up to one unit. The unit is 37 characters in 63 UTF-8 bytes, because each CJK
// character takes three bytes. For 1024 bytes that makes 17 units: 1071 bytes and 629 characters.
QString MixedText(qsizetype utf8Bytes) {
    const QString unit = u"日本語のテキスト and some ASCII words, 中文翻译。\n"_s;
    QString text;
    // The check re-encodes the whole text on every pass, but it runs only while inputs are set up,
    // outside any timed loop.
    while (text.toUtf8().size() < utf8Bytes) {
        text += unit;
    }
    return text;
}

// 1 << 20 asks for at least 1,048,576 UTF-8 bytes, which is 16,645 units and 1,048,635 bytes.
void BM_EncodeQuery(benchmark::State &state) {
    const QString text = MixedText(1 << 20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeQuery(text));
    }
    // Counts UTF-8 bytes, not characters, so the reported rate is bytes of encoded input per
    // second.
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_EncodeQuery);

void BM_ExtractTranslation(benchmark::State &state) {
    // Ten million filler characters come before the only textarea, so the extraction must scan the
    // whole page before it reaches the match at the end.
    QString page(10'000'000, u'x');
    page += u"<textarea name=\"after\" id=\"after\">译文</textarea>"_s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExtractTranslation(page));
    }
    // page.size() counts UTF-16 code units: the 10,000,000 fillers plus the markup.
    state.SetItemsProcessed(state.iterations() * page.size());
    state.SetLabel("items = characters");
}
BENCHMARK(BM_ExtractTranslation);

// Built once at static initialisation. The shared server and every per-iteration server send this
// same page.
const QByteArray kPage = stand_in::ClassicPage(u"翻译结果"_s);

LoopbackServer &Server() {
    // A function-local static: it is built on the first call and lives until exit.
    // BM_TranslateText1KiB and BM_BareCurlGet1KiB therefore reach the same server and root.
    static LoopbackServer server(LoopbackServer::sending(LoopbackServer::response(200, kPage)));
    return server;
}

void BM_TranslateText1KiB(benchmark::State &state) {
    const QString text = MixedText(1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            TranslateText(text, TranslateDirection::Ja2Ch, stand_in::Classic(Server().root())));
    }
}
// Real time, because most of each iteration waits on the socket, which the thread's CPU time would
// not show.
BENCHMARK(BM_TranslateText1KiB)->UseRealTime();

// Returning size * count tells libcurl that the whole chunk was taken, so the transfer goes on.
// The body is dropped.
size_t Discard(char *, size_t size, size_t count, void *) {
    return size * count;
}

void BM_BareCurlGet1KiB(benchmark::State &state) {
    // The URL is built once, outside the loop, so each iteration pays only for the handle and the
    // GET, with no parsing of the answer.
    const QByteArray url =
        BuildTranslateUrl(MixedText(1024), TranslateDirection::Ja2Ch, Server().root()).toUtf8();
    for (auto _ : state) {
        // A new easy handle each iteration, cleaned up after its transfer, so no connection is
        // kept from one GET to the next.
        CURL *curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
    }
}
BENCHMARK(BM_BareCurlGet1KiB)->UseRealTime();

// 20 translations against a far service: every new connection costs 50 ms before it answers.
// Fresh connections pay that 20 times, a shared cache once.
void TwentyTranslations(benchmark::State &state, bool shareConnections) {
    const QString text = MixedText(1024);
    for (auto _ : state) {
        // Built inside the loop, so its connection count and the cache start empty on every
        // iteration.
        LoopbackServer far(
            LoopbackServer::sending(LoopbackServer::keepAliveResponse(200, kPage)),
            {.keepAlive = true, .newConnectionDelay = std::chrono::milliseconds(50)});
        ConnectionCache cache;
        for (int i = 0; i < 20; ++i) {
            benchmark::DoNotOptimize(TranslateText(text, TranslateDirection::Ja2Ch,
                                                   stand_in::Classic(far.root()),
                                                   {shareConnections ? &cache : nullptr}));
        }
        // Set on every iteration, so the reported count is the last iteration's.
        state.counters["connections"] = far.connections();
    }
}
// A fixed five iterations. With fresh connections one iteration takes at least 20 × 50 ms = 1 s.
BENCHMARK_CAPTURE(TwentyTranslations, fresh_connections, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(TwentyTranslations, shared_connections, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// A text through google against a far stand-in that answers as Google does today and takes
// 50 ms over each request: the requests that one press makes, the connections they go over,
// and whether the text came back whole (1) or not (0).
void ThroughGoogleToday(benchmark::State &state, const QString &text) {
    for (auto _ : state) {
        // The function passed in returns each line unchanged, so the text is expected back exactly
        // as sent.
        const auto today = stand_in::GoogleToday([](const QString &line) { return line; });
        LoopbackServer far(
            [&today](LoopbackServer::Exchange &exchange) {
                // This delay is on every request, not only on new connections as in
                // TwentyTranslations.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                today(exchange);
            },
            {.keepAlive = true});
        const TranslateResult result = TranslateText(text, TranslateDirection::Ja2Ch,
                                                     stand_in::Choice(u"google"_s, far.root()));
        // 1 only if the translation equals the input character for character.
        state.counters["whole"] = result.translation == text ? 1 : 0;
        state.counters["requests"] = double(far.requests().size());
        state.counters["connections"] = far.connections();
    }
}
BENCHMARK_CAPTURE(ThroughGoogleToday, one_press, u"猫が好きです。\n名前はまだ無い。"_s)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
// 40,000 bytes make 635 units, 23,495 characters, so left(10'000) gets its full 10,000.
BENCHMARK_CAPTURE(ThroughGoogleToday, ten_thousand_characters, MixedText(40'000).left(10'000))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// 20,000 characters through each keyed service against its stand-in, which checks every request
// as the service does and takes 50 ms over each: the requests, and whether the text came back
// whole (1) or not (0).
void ThroughKeyedService(benchmark::State &state, const QString &service) {
    // 80,000 bytes make 1270 units, 46,990 characters, enough for exactly 20,000 after left().
    const QString text = MixedText(80'000).left(20'000);
    for (auto _ : state) {
        LoopbackServer far(
            stand_in::Keyed(
                service, [](const QString &piece) { return piece; }, std::chrono::milliseconds(50)),
            {.keepAlive = true});
        ServiceChoice choice = stand_in::Choice(service, far.root());
        // Sets the key from KeyOf on the choice that Choice built.
        choice.key = stand_in::KeyOf(service);
        const TranslateResult result = TranslateText(text, TranslateDirection::Ja2Ch, choice);
        state.counters["whole"] = result.translation == text ? 1 : 0;
        // The number of requests that one 20,000-character text needed from this service.
        state.counters["requests"] = double(far.requests().size());
    }
}
BENCHMARK_CAPTURE(ThroughKeyedService, deepl, u"deepl"_s)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(ThroughKeyedService, baidu, u"baidu"_s)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(ThroughKeyedService, youdao, u"youdao"_s)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(ThroughKeyedService, azure, u"azure"_s)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(ThroughKeyedService, tencent, u"tencent"_s)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(ThroughKeyedService, caiyun, u"caiyun"_s)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

// Supplies main, which reads the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
