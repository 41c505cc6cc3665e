// usage: exit_during_job <classic-root>
// Starts a translation through the service at the root and ends the process while its exchange is
// still held, the job left running: the end of the process has to end it.
#include <QCoreApplication>
#include <QTimer>

#include "support/ServiceStandIns.h"
#include "translation/TranslationJob.h"

using namespace std::chrono_literals;

namespace {

// Reachable to the end, so that the end of the process, not a destructor, meets it running.
quorvane::TranslationJob *gRunningJob = nullptr;

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        return 64;
    }
    gRunningJob = new quorvane::TranslationJob(
        QStringLiteral("x"), quorvane::TranslateDirection::Ja2Ch,
        quorvane::ServiceChain{stand_in::Classic(QString::fromLocal8Bit(argv[1]))});
    QTimer::singleShot(300ms, &app, &QCoreApplication::quit);
    return app.exec();
}
