/*
 * Prepares, in a scratch folder, an authority certificate, a server certificate and key it signed,
 * and a self-signed pair. On Windows the files are copied from QUORVANE_TEST_CERTIFICATES;
 * elsewhere a bash script makes them in the folder. isValid tells whether the folder and every
 * step succeeded. The Tls getters read the files anew on each call.
 */
#include "support/TestCertificates.h"

#include <QFile>
#include <QProcess>

namespace {

QByteArray Contents(const QString &path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, so a failed set-up surfaces as empty Tls
    // data rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

#ifdef _WIN32
// Windows has no openssl: the tests' set-up made them, with the same script, before the run.
TestCertificates::TestCertificates() {
    mValid = mFolder.isValid();
    for (const char *file :
         {"ca.pem", "server.pem", "server.key", "stranger.pem", "stranger.key"}) {
        const QString name = QString::fromLatin1(file);
        // The && stops further copies after the first failure. QFile::copy also fails when the
        // target already exists.
        mValid = mValid && QFile::copy(QStringLiteral(QUORVANE_TEST_CERTIFICATES "/") + name,
                                       mFolder.filePath(name));
    }
}
#else
TestCertificates::TestCertificates() {
    QProcess openssl;
    openssl.setWorkingDirectory(mFolder.path());
    openssl.start(QStringLiteral("bash"), {QStringLiteral(QUORVANE_MAKE_CERTIFICATES)});
    // The script gets 60 seconds. A timeout, a crash or a nonzero exit code each leaves the set
    // not valid.
    mValid = mFolder.isValid() && openssl.waitForFinished(60'000) &&
             openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}
#endif

LoopbackServer::Tls TestCertificates::signedByAuthority() const {
    return {Contents(mFolder.filePath(QStringLiteral("server.pem"))),
            Contents(mFolder.filePath(QStringLiteral("server.key")))};
}

LoopbackServer::Tls TestCertificates::selfSigned() const {
    return {Contents(mFolder.filePath(QStringLiteral("stranger.pem"))),
            Contents(mFolder.filePath(QStringLiteral("stranger.key")))};
}
