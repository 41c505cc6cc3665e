// Writes entries to a history file, as a second Quorvane would: `history_writer PATH COUNT TAG`
// adds COUNT entries (without end for 0), each source "TAG N", and prints N once it is written.
#include <QCoreApplication>
#include <cstdio>

#include "history/History.h"

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: history_writer PATH COUNT TAG\n", stderr);
        return 64;
    }
    quorvane::History history(arguments[1]);
    if (!history.IsOn()) {
        std::fprintf(stderr, "%s\n", qPrintable(history.OpeningNotice()));
        return 1;
    }
    const int count = arguments[2].toInt();
    for (int n = 1; count == 0 || n <= count; ++n) {
        history.Add({0, QDateTime::currentDateTimeUtc(), quorvane::TranslateDirection::Ja2Ch,
                     QStringLiteral("google"), arguments[3] + u' ' + QString::number(n),
                     QStringLiteral("译文 %1").arg(n)});
        history.Flush();
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
    return 0;
}
