// Windows' own voices: a reading through the voice Windows has for the language, or where it has
// none (as under Wine), what to add; and the engine program that speaks through them.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "voice/Voice.h"
#include "voice/sapi/SapiVoices.h"

using namespace quorvane;
using namespace Qt::StringLiterals;

namespace {

// One program run. status keeps -1 and both streams stay empty when RunProgram gives up, and each
// test compares the status to 0, 64 or 69, so such a run fails there.
struct ProgramRun {
    int status = -1;
    QByteArray output;
    QString errors;
};

// Writes input to the program's standard input and closes it, so a program that reads until input
// ends can go on; stdout and stderr are read only after it exits. A run that lasts over 60 seconds
// or doesn't end normally is killed and waited for, then returned as the default ProgramRun.
ProgramRun RunProgram(const QString &program, const QStringList &arguments,
                      const QByteArray &input = {}) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

// Asks for the installed voice with a sapi::ComApartment held for the query. A null voice means
// none, and that decides which half of a test is checked.
bool WindowsHasVoiceFor(TextLanguage language) {
    const sapi::ComApartment apartment;
    return sapi::InstalledVoice(language) != nullptr;
}

}  // namespace

class WindowsVoicesTest : public QObject {
    Q_OBJECT
private slots:
    void readingSpeaksOrSaysWhichVoiceToAdd_data();
    void readingSpeaksOrSaysWhichVoiceToAdd();
    void engineRefusesWhatItCannotRead_data();
    void engineRefusesWhatItCannotRead();
    void engineSpeaksTheSentenceAsPlainText_data();
    void engineSpeaksTheSentenceAsPlainText();
};

// Each row: the language, the program's direction flag, a short sentence in the source language,
// and the exact error text expected when Windows has no voice for it, newline included.
void WindowsVoicesTest::readingSpeaksOrSaysWhichVoiceToAdd_data() {
    QTest::addColumn<TextLanguage>("language");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("missing");
    QTest::newRow("japanese")
        << TextLanguage::Japanese << u"--ja2ch"_s << u"猫がいる。"_s
        << u"Windows 中没有日语语音：请在“设置 > 时间和语言 > 语音”中添加日语语音。\n"_s;
    QTest::newRow("chinese")
        << TextLanguage::Chinese << u"--ch2ja"_s << u"我去银行。"_s
        << u"Windows 中没有中文（简体）语音：请在“设置 > 时间和语言 > 语音”中添加中文（简体）语音。\n"_s;
}

void WindowsVoicesTest::readingSpeaksOrSaysWhichVoiceToAdd() {
    QFETCH(TextLanguage, language);
    QFETCH(QString, direction);
    QFETCH(QString, text);
    QFETCH(QString, missing);
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"reading.wav"_s);
    const ProgramRun run =
        RunProgram(QStringLiteral(QUORVANE_PROGRAM), {u"--speak-to"_s, path, direction, text});
    // Which outcome is checked depends on this machine. Without the voice: that message, status 69
    // and no wave file. With it: nothing on stderr, status 0 and a wave that parses.
    if (!WindowsHasVoiceFor(language)) {
        QCOMPARE(run.errors, missing);
        QCOMPARE(run.status, 69);
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.status, 0);
    QFile wave(path);
    QVERIFY(wave.open(QIODevice::ReadOnly));
    const std::optional<PcmAudio> audio = PcmOfWave(wave.readAll());
    QVERIFY(audio);
    // Seconds are the sample count over twice the rate: 32000 entries at 16000 Hz give 1.0. The
    // 0.3 to 10 second range rejects an empty reading and one far too long for a short sentence.
    const double seconds = double(audio->samples.size()) / (2 * audio->sampleRate);
    QVERIFY2(seconds > 0.3 && seconds < 10, qPrintable(QString::number(seconds)));
}

void WindowsVoicesTest::engineRefusesWhatItCannotRead_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no language") << QStringList{};
    QTest::newRow("another language") << QStringList{u"fr"_s};
    QTest::newRow("two languages") << QStringList{u"ja"_s, u"zh"_s};
}

void WindowsVoicesTest::engineRefusesWhatItCannotRead() {
    QFETCH(QStringList, arguments);
    // A line is written to standard input even here, so the refusal rests on the arguments alone:
    // status 64, the usage text on stderr, and nothing on stdout.
    const ProgramRun run = RunProgram(QStringLiteral(QUORVANE_SAPI), arguments, "猫\n");
    QCOMPARE(run.status, 64);
    QVERIFY2(run.errors.startsWith(u"usage: quorvane-sapi ja|zh"_s), qPrintable(run.errors));
    QCOMPARE(run.output, QByteArray());
}

void WindowsVoicesTest::engineSpeaksTheSentenceAsPlainText_data() {
    QTest::addColumn<TextLanguage>("language");
    QTest::addColumn<QString>("engineLanguage");
    QTest::newRow("japanese") << TextLanguage::Japanese << u"ja"_s;
    QTest::newRow("chinese") << TextLanguage::Chinese << u"zh"_s;
}

// A sentence with what SAPI would take for its markup is read as it is written: the markup's
// long silence is not made.
void WindowsVoicesTest::engineSpeaksTheSentenceAsPlainText() {
    QFETCH(TextLanguage, language);
    QFETCH(QString, engineLanguage);
    // The language code is the only argument; the sentence comes on standard input and the wave
    // goes out on standard output.
    const ProgramRun run = RunProgram(QStringLiteral(QUORVANE_SAPI), {engineLanguage},
                                      u"<silence msec=\"20000\"/>猫"_s.toUtf8());
    if (!WindowsHasVoiceFor(language)) {
        QCOMPARE(run.status, 69);
        QCOMPARE(run.errors.trimmed(), u"quorvane-sapi: Windows has no voice for the language"_s);
        QCOMPARE(run.output, QByteArray());
        return;
    }
    QCOMPARE(run.status, 0);
    const std::optional<PcmAudio> audio = PcmOfWave(run.output);
    QVERIFY(audio);
    const double seconds = double(audio->samples.size()) / (2 * audio->sampleRate);
    // The 15-second ceiling is what catches obeyed markup: the silence it asks for is 20000 ms, 20
    // seconds on its own.
    QVERIFY2(seconds > 0.2 && seconds < 15, qPrintable(QString::number(seconds)));
}

QTEST_GUILESS_MAIN(WindowsVoicesTest)
#include "tst_windowsvoices.moc"
