// Readings: the first reading after start, its dictionary's load included (goal: under 300 ms),
// a 10,000-character text once loaded (goal: under 20 ms), for each language; and the resident
// memory grown with both loaded (goal: under 80 MB). Each start is a process of its own, since a
// dictionary loads once a process.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "readings/Annotator.h"

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;
using quorvane::TextLanguage;

namespace {

// Each start spawns three child processes: Japanese, Chinese and both.
constexpr int kStarts = 5;
constexpr int kLongRuns = 20;
constexpr qsizetype kLongText = 10'000;

double MilliSeconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The process's resident memory, in MB.
double ResidentMegabytes() {
    // The second field of statm is resident pages. The × 4096 assumes 4 KiB pages, so 25,600 pages
    // show as 100 MB.
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) {
        // An unreadable file reads as 0 MB, which makes the growth meaningless rather than
        // stopping the run.
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096 / (1024 * 1024);
}

QString SampleOf(TextLanguage language) {
    return language == TextLanguage::Japanese
               ? u"今日は晴れです。三本の木と二人の友達が一緒に東京へ行きました。"_s
               : u"我在银行工作。他重新开始学习，这很重要，头发很长。"_s;
}

QString LongTextOf(TextLanguage language) {
    const QString sample = SampleOf(language);
    // Enough copies to pass 10,000, then cut to exactly 10,000. A 31-character sample would give
    // 323 copies and 10,013 characters, cut back to 10,000.
    return sample.repeated(kLongText / sample.size() + 1).first(kLongText);
}

double TimeOf(const QString &text, TextLanguage language) {
    const Clock::time_point start = Clock::now();
    const quorvane::Annotation annotation = quorvane::Annotate(text, language);
    const double ms = MilliSeconds(Clock::now() - start);
    // Any problem ends this child with status 1. The parent's exit-code check then prints the
    // child's stderr and ends the parent too.
    if (!annotation.problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(annotation.problem));
        std::exit(1);
    }
    return ms;
}

// One start: "first-ms long-ms grown-MB" for the languages given, in turn.
int MeasureStart(const QStringList &languages) {
    // Taken before any reading, so the difference covers the dictionary loads and the annotations.
    const double before = ResidentMegabytes();
    for (const QString &name : languages) {
        const TextLanguage language =
            name == u"ja" ? TextLanguage::Japanese : TextLanguage::Chinese;
        // The short sample is this process's first reading in this language, so its time includes
        // the dictionary's load.
        const double first = TimeOf(SampleOf(language), language);
        const QString text = LongTextOf(language);
        std::vector<double> longRuns;
        for (int run = 0; run < kLongRuns; ++run) {
            longRuns.push_back(TimeOf(text, language));
        }
        std::sort(longRuns.begin(), longRuns.end());
        // After sorting 20 runs, index 10 is the upper of the two middle values.
        std::printf("%.1f %.2f ", first, longRuns[longRuns.size() / 2]);
    }
    // With "ja zh" the line holds five figures: first and long for each language in turn, then the
    // growth.
    std::printf("%.1f\n", ResidentMegabytes() - before);
    return 0;
}

QList<double> StartedRun(const QStringList &languages) {
    QProcess child;
    // Runs this same program in its --measure mode, so each start loads its dictionaries into a
    // new process.
    child.start(QCoreApplication::applicationFilePath(), QStringList{u"--measure"_s} + languages);
    // Waits up to 60 s. A timeout or a non-zero exit passes on the child's stderr and ends with
    // status 1.
    if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        std::exit(1);
    }
    QList<double> figures;
    // simplified() trims and collapses the whitespace, including the trailing newline, so each
    // split part is one figure.
    for (const QByteArray &figure : child.readAllStandardOutput().simplified().split(' ')) {
        figures.append(figure.toDouble());
    }
    return figures;
}

}  // namespace

int main(int argc, char **argv) {
    const QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.value(0) == u"--measure") {
        return MeasureStart(arguments.mid(1));
    }
    std::printf(
        "start  first reading, loading included (ms)  10,000 characters, median (ms)"
        "  both loaded: memory grown (MB)\n");
    std::printf("       Japanese  Chinese                     Japanese  Chinese\n");
    for (int start = 1; start <= kStarts; ++start) {
        const QList<double> japanese = StartedRun({u"ja"_s});
        const QList<double> chinese = StartedRun({u"zh"_s});
        // Only this run's last figure, the growth with both dictionaries loaded, goes into the
        // memory column.
        const QList<double> both = StartedRun({u"ja"_s, u"zh"_s});
        std::printf("%5d  %8.1f  %7.1f                     %8.2f  %7.2f  %10.1f\n", start,
                    japanese[0], chinese[0], japanese[1], chinese[1], both.last());
    }
    return 0;
}
