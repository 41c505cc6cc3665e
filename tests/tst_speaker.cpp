// The speaker module on the system's sound device: a sound server of the test's own, whose device
// writes what it plays to the file QUORVANE_HEARD names; or, where that is not set, no sound
// server at all.
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "support/Tone.h"
#include "voice/playback/SpeakerSink.h"

using namespace quorvane;
using namespace Qt::StringLiterals;

namespace {

constexpr int Rate = 22050;
// A sample this loud or louder is sound; the device's silence is zeros.
constexpr int Loud = 500;

QString HeardFile() {
    const QString path = qEnvironmentVariable("QUORVANE_HEARD");
#ifdef Q_OS_WIN
    // The sound server's file, on the host; Wine shows the host's root as Z:.
    return path.isEmpty() ? path : u"Z:"_s + path;
#else
    return path;
#endif
}

qint64 HeardBytes() {
    return QFileInfo(HeardFile()).size();
}

// What the device played, in seconds: from its first sound to its last, and the longest silence
// in between.
struct Heard {
    double seconds = 0;
    double longestGap = 0;
};

// What the device has played after its first `offset` bytes.
Heard HeardSince(qint64 offset) {
    QFile file(HeardFile());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    qsizetype first = -1;
    qsizetype last = -1;
    qsizetype gap = 0;
    for (qsizetype i = 0; i < bytes.size() / 2; ++i) {
        if (std::abs(samples[i]) < Loud) {
            continue;
        }
        if (first < 0) {
            first = i;
        } else {
            gap = std::max(gap, i - last - 1);
        }
        last = i;
    }
    return first < 0 ? Heard{} : Heard{double(last - first + 1) / Rate, double(gap) / Rate};
}

}  // namespace

class SpeakerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void sentencesAreHeardOneAfterAnother();
    void stopSilencesWhatPlays();
    void machineWithoutSoundSaysSo();
};

void SpeakerTest::init() {
    const bool server = !HeardFile().isEmpty();
    const bool wanted = QTest::currentTestFunction() != QByteArray("machineWithoutSoundSaysSo");
    if (server != wanted) {
        QSKIP(server ? "runs without a sound server" : "runs with a sound server of its own");
    }
}

// Two sentences given at once play back to back, and the sink tells each one's end and the end
// of all.
void SpeakerTest::sentencesAreHeardOneAfterAnother() {
    SpeakerSink sink(QStringLiteral(QUORVANE_SPEAKER_MODULE));
    QCOMPARE(sink.Unavailable(), QString());
    QSignalSpy handedOver(&sink, &SoundSink::sentenceHandedOver);
    QSignalSpy drained(&sink, &SoundSink::drained);
    QSignalSpy failed(&sink, &SoundSink::failed);
    const qint64 offset = HeardBytes();
    sink.Play(Tone(Rate, 0.6));
    sink.Play(Tone(Rate, 0.4));
    QVERIFY(!sink.silent());
    QTRY_COMPARE_WITH_TIMEOUT(drained.count(), 1, 20'000);
    QCOMPARE(handedOver.count(), 2);
    QCOMPARE(failed.count(), 0);
    QVERIFY(sink.silent());
    // What the server played reaches its file a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(HeardSince(offset).seconds >= 0.95, 5'000);
    QTest::qWait(500);
    const Heard heard = HeardSince(offset);
    qInfo("heard %.3f s, gap %.3f s", heard.seconds, heard.longestGap);
    QVERIFY2(heard.seconds <= 1.1, qPrintable(QString::number(heard.seconds)));
    QVERIFY2(heard.longestGap < 0.05, qPrintable(QString::number(heard.longestGap)));
}

void SpeakerTest::stopSilencesWhatPlays() {
    SpeakerSink sink(QStringLiteral(QUORVANE_SPEAKER_MODULE));
    QSignalSpy drained(&sink, &SoundSink::drained);
    const qint64 offset = HeardBytes();
    sink.Play(Tone(Rate, 6));
    QTRY_VERIFY_WITH_TIMEOUT(HeardSince(offset).seconds > 0, 10'000);
    sink.Stop();
    QVERIFY(sink.silent());
    // Two seconds on, a sink that played on would have been heard for over two.
    QTest::qWait(2'000);
    const Heard heard = HeardSince(offset);
    qInfo("heard %.3f s", heard.seconds);
    QVERIFY2(heard.seconds < 1.5, qPrintable(QString::number(heard.seconds)));
    // Stopped, not drained.
    QCOMPARE(drained.count(), 0);
    // The next sentence plays again.
    sink.Play(Tone(Rate, 0.2));
    QTRY_COMPARE_WITH_TIMEOUT(drained.count(), 1, 20'000);
}

void SpeakerTest::machineWithoutSoundSaysSo() {
    SpeakerSink sink(QStringLiteral(QUORVANE_SPEAKER_MODULE));
    QCOMPARE(sink.Unavailable(), u"找不到声音设备，无法播放朗读。"_s);
}

QTEST_GUILESS_MAIN(SpeakerTest)
#include "tst_speaker.moc"
