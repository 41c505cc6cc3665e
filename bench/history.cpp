// The history with 100,000 entries (Japanese and Chinese, 40-400 characters each): the median
// time of a search for a two-character Chinese word and for a four-character Japanese word, as
// the history window asks (the newest page of matches; goal: under 20 ms), and of the history
// window's opening with its first page shown (goal: under 100 ms). Also the search that takes
// longest, for two common characters that are never side by side.
// usage: QT_QPA_PLATFORM=offscreen bench_history [FILE]; FILE, when given, keeps the entries
// for the next run.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ui/HistoryWindow.h"

using namespace Qt::StringLiterals;
using quorvane::TranslateDirection;

namespace {

constexpr int kEntries = 100'000;
constexpr int kSearches = 50;
constexpr int kOpenings = 10;

const QStringList kJapanese{u"今日はとても良い天気ですね。"_s,
                            u"駅の近くに新しい図書館ができました。"_s,
                            u"お手洗いはどこですか。"_s,
                            u"私は毎朝コーヒーを飲みます。"_s,
                            u"この本はとても面白かったです。"_s,
                            u"週末に友達と映画を見に行きました。"_s,
                            u"日本語の勉強を続けています。"_s,
                            u"会議は午後三時から始まります。"_s,
                            u"駅までバスで十分ぐらいかかります。"_s,
                            u"ありがとうございました。"_s,
                            u"雨が降りそうなので傘を持っていきます。"_s,
                            u"新しい仕事にもう慣れましたか。"_s};
const QStringList kChinese{u"今天天气很好，我们去公园散步吧。"_s,
                           u"这本书我已经看了三遍了。"_s,
                           u"请问洗手间在哪里？"_s,
                           u"他每天早上六点起床跑步。"_s,
                           u"我们下周一开会讨论这个问题。"_s,
                           u"这家饭馆的菜又便宜又好吃。"_s,
                           u"明天可能会下雨，记得带伞。"_s,
                           u"我正在学习日语，已经学了两年了。"_s,
                           u"从这里到火车站要走二十分钟。"_s,
                           u"谢谢你的帮助。"_s,
                           u"周末我和朋友一起去看电影了。"_s,
                           u"新的工作已经习惯了吗？"_s};

QString TextOf(const QStringList &sentences, QRandomGenerator &random) {
    const int length = random.bounded(40, 401);
    QString text;
    while (text.size() < length) {
        text += sentences[random.bounded(sentences.size())];
    }
    return text.left(length);
}

void Fill(quorvane::History &history) {
    QRandomGenerator random(40);
    for (int i = 0; i < kEntries; ++i) {
        const bool japanese = random.bounded(2) == 0;
        const QString japaneseText = TextOf(kJapanese, random);
        const QString chineseText = TextOf(kChinese, random);
        history.Add(quorvane::EntryOfNow(
            japanese ? TranslateDirection::Ja2Ch : TranslateDirection::Ch2Ja, u"google"_s,
            japanese ? japaneseText : chineseText, japanese ? chineseText : japaneseText));
    }
    history.Flush();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MilliSeconds(const QElapsedTimer &clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

void ReportSearch(quorvane::History &history, const QString &word) {
    std::vector<double> times;
    qsizetype found = 0;
    for (int i = 0; i < kSearches; ++i) {
        QElapsedTimer clock;
        clock.start();
        found = history.Find(word, quorvane::HistoryWindow::kPage).size();
        times.push_back(MilliSeconds(clock));
    }
    QElapsedTimer clock;
    clock.start();
    const qsizetype all = history.Find(word).size();
    std::printf("search %s: median %.2f ms for the first %lld; all %lld matches in %.1f ms\n",
                qPrintable(word), Median(times), qlonglong(found), qlonglong(all),
                MilliSeconds(clock));
}

void ReportOpening(quorvane::HistoryKeeper &history) {
    std::vector<double> times;
    for (int i = 0; i < kOpenings; ++i) {
        QWidget owner;
        QElapsedTimer clock;
        clock.start();
        quorvane::HistoryWindow window(history, &owner);
        window.Open();
        window.repaint();
        times.push_back(MilliSeconds(clock));
        if (window.findChild<QTreeWidget *>()->topLevelItemCount() !=
            quorvane::HistoryWindow::kPage) {
            std::fprintf(stderr, "the first page is not full\n");
        }
    }
    std::printf("history window's first page: median %.1f ms\n", Median(times));
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.filePath(u"history.db"_s);
    quorvane::HistoryKeeper history(true, path);
    if (!history.store().IsOn()) {
        std::fprintf(stderr, "%s\n", qPrintable(history.store().OpeningNotice()));
        return 1;
    }
    if (history.store().Find({}, kEntries).size() < kEntries) {
        QElapsedTimer clock;
        clock.start();
        Fill(history.store());
        std::printf("%d entries written in %.1f s\n", kEntries, MilliSeconds(clock) / 1000);
    }
    ReportSearch(history.store(), u"天气"_s);
    ReportSearch(history.store(), u"お手洗い"_s);
    // Two common characters that are never side by side: every entry holding both is looked at.
    ReportSearch(history.store(), u"天谢"_s);
    ReportOpening(history);
    return 0;
}
