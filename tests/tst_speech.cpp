/*
 * Tests cutting text into sentences, filtering it to what a voice can say, reading WAV bytes, the
 * program's command-line reading with its messages and exit statuses, and ReadAloud's pacing
 * against a held sink. Engines here are shell scripts put first on PATH: one appends each sentence
 * it gets to a ".words" file beside itself and answers with half a second of tone; another records
 * its process id and hangs. RunProgram starts the built program with no display and a sound server
 * that cannot be reached. HeldReading bundles an engine folder, the PATH change, a HeldSink and a
 * ReadAloud that plays into it.
 */
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/HeldSink.h"
#include "support/Tone.h"
#include "voice/ReadAloud.h"
#include "voice/Speech.h"
#include "voice/SpeechText.h"
#include "voice/Voice.h"
#include "voice/WaveFile.h"

using namespace quorvane;
using namespace Qt::StringLiterals;

namespace {

// Status -1 with no errors marks a run that did not end normally within the minute, so any
// comparison with a real exit code fails.
struct ProgramRun {
    int status = -1;
    QString errors;
};

// The program of this build, or a copy of it at `path`, reading aloud from a terminal with
// `environment` added to its own, and no sound server to play on.
ProgramRun RunProgram(const QStringList &arguments,
                      const QList<std::pair<QString, QString>> &environment = {},
                      const QString &path = QStringLiteral(QUORVANE_PROGRAM)) {
    QProcess program;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Without these two variables the program cannot reach a display, so it reads as from a
    // terminal.
    variables.remove(u"DISPLAY"_s);
    variables.remove(u"WAYLAND_DISPLAY"_s);
    // Points the PulseAudio client at a socket that does not exist, so no sound device is found;
    // the "no sound device" row relies on this.
    variables.insert(u"PULSE_SERVER"_s, u"unix:/nonexistent"_s);
    // Inserted after the system's variables, so a given PATH or voice-data root replaces the
    // inherited one.
    for (const auto &[name, value] : environment) {
        variables.insert(name, value);
    }
    program.setProcessEnvironment(variables);
    program.start(path, arguments);
    // A program that reads standard input gets end of file at once instead of waiting until the
    // timeout.
    program.closeWriteChannel();
    if (!program.waitForFinished(60'000) || program.exitStatus() != QProcess::NormalExit) {
        // A hung or crashed run returns the default ProgramRun, with status -1.
        program.kill();
        return {};
    }
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardError())};
}

// What sox measures of a WAV file: its length and its loudness (RMS, 0 to 1).
struct Measure {
    double seconds = 0;
    double rms = 0;
};

Measure MeasureWave(const QString &path) {
    QProcess sox;
    // "-n" sends the audio nowhere and "stat" reports on it; sox writes that report to standard
    // error.
    sox.start(u"sox"_s, {path, u"-n"_s, u"stat"_s});
    sox.waitForFinished(30'000);
    const QString stat = QString::fromUtf8(sox.readAllStandardError());
    // The name is a regular expression, hence the escaped parentheses; a missing field, or no sox
    // at all, gives an empty capture and so 0.
    const auto field = [&stat](const QString &name) {
        const QRegularExpression line(name + uR"(:\s+([0-9.]+))"_s);
        return line.match(stat).captured(1).toDouble();
    };
    return {field(u"Length \\(seconds\\)"_s), field(u"RMS\\s+amplitude"_s)};
}

// A stand-in for a speech engine named `name` in `folder`: it keeps the words it is given in
// `name`.words and answers with half a second of a tone.
void WriteStandInEngine(const QString &folder, const QString &name) {
    // The tone is written once per folder and read by every run of the script, so each sentence
    // costs half a second: two sentences measure 1.0 s.
    const PcmAudio tone = Tone(16000, 0.5);
    QFile wave(folder + u"/tone.wav"_s);
    QVERIFY(wave.open(QIODevice::WriteOnly));
    WaveWriter writer(wave);
    QVERIFY(writer.Write(tone) && writer.Finish());
    QFile script(folder + u'/' + name);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // "$0.words" sits beside the script and takes its name, so several engines in one folder keep
    // separate records; the script adds no newline, so any newline in that file came from the
    // input.
    script.write("#!/bin/sh\ncat >> \"$0.words\"\ncat \"$(dirname \"$0\")/tone.wav\"\n");
    // A QVERIFY failure here only returns from this helper, and the test goes on to fail later.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// PATH with stand-in engines first, for this process while it lasts.
class EnginesOnPath {
public:
    // Only the engine folder and the system's binary folders stay on PATH, the engine folder
    // first, so a script named after a real engine is found before it.
    explicit EnginesOnPath(const QString &folder) : mPath(qgetenv("PATH")) {
        qputenv("PATH", (folder + u":/usr/bin:/bin"_s).toLocal8Bit());
    }
    // PATH is put back when the object goes, even if the test fails early.
    ~EnginesOnPath() { qputenv("PATH", mPath); }

private:
    QByteArray mPath;
};

int LinesIn(const QString &path) {
    QFile file(path);
    // A file that does not exist yet counts as no lines, so before the engine's first run
    // sentencesMade() is 0.
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

// A stand-in engine that writes its process id to `name`.pid and hangs.
void WriteHangingEngine(const QString &folder, const QString &name) {
    QFile script(folder + u'/' + name);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // exec replaces the shell with sleep under the same process id, so the pid file names the
    // process that hangs.
    script.write("#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 600\n");
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// Reads /proc, so this check works only on Linux; a missing pid file counts as not running.
bool ProcessRuns(const QString &pidFile) {
    QFile file(pidFile);
    return file.open(QIODevice::ReadOnly) &&
           QFile::exists(u"/proc/%1"_s.arg(QString::fromLatin1(file.readAll().trimmed())));
}

// A Japanese reading into a held sink, through a stand-in engine that `writeEngine` puts on PATH.
struct HeldReading {
    using EngineWriter = void (*)(const QString &folder, const QString &name);

    // Members are built in declaration order: the folder exists before PATH names it, and the sink
    // before the ReadAloud that holds it. The script is written only after PATH is set.
    explicit HeldReading(EngineWriter writeEngine = WriteStandInEngine) : onPath(engines.path()) {
        // Named open_jtalk because Start reads with the Japanese voice, and the tests expect that
        // voice to run open_jtalk.
        writeEngine(engines.path(), u"open_jtalk"_s);
    }
    void Start(const QString &text) {
        reading.Start(text, *VoiceFor(TextLanguage::Japanese).voice);
    }
    // The engine's file with `suffix`: its script, the words it was given, its process id.
    QString engineFile(const QString &suffix = {}) const {
        return engines.filePath(u"open_jtalk"_s + suffix);
    }
    // The sentences the engine was given.
    int sentencesMade() const { return LinesIn(engineFile(u".words"_s)); }

    // Destroyed in reverse: the spy, the reading and the sink go first, then PATH is restored,
    // then the folder is removed.
    const QTemporaryDir engines;
    const EnginesOnPath onPath;
    HeldSink sink;
    ReadAloud reading{sink};
    QSignalSpy ended{&reading, &ReadAloud::ended};
};

}  // namespace

class SpeechTest : public QObject {
    Q_OBJECT
private slots:
    // Slots up to aStreamedWaveGivesItsSamples test text and WAV functions; the next group runs
    // the program or Speak and Synthesize with engines; the last drives ReadAloud against a held
    // sink.
    void sentencesAreCutAtTheirEnds_data();
    void sentencesAreCutAtTheirEnds();
    void aLongTextWithoutStopsIsCutIntoShortSentences();
    void onlyWhatCanBeSpokenIsGivenToTheVoice_data();
    void onlyWhatCanBeSpokenIsGivenToTheVoice();
    void aStreamedWaveGivesItsSamples();

    void japaneseSentenceIsReadInItsLength();
    void readingIsWrittenSentenceBySentence();
    void mandarinIsReadFromItsPinyin_data();
    void mandarinIsReadFromItsPinyin();
    void voiceThatReadsCharactersIsGivenThem();
    void missingVoiceNamesItsPackage_data();
    void missingVoiceNamesItsPackage();
    void engineThatFailsEndsTheReadingWithAMessage();
    void programWithoutItsSpeakerModuleSaysSo();
    void badRequestsHaveTheirStatuses_data();
    void badRequestsHaveTheirStatuses();

    void readingMakesOneSentenceAheadOfWhatPlays();
    void stoppedReadingEndsAndTheNextReads();
    void failedEngineEndsTheReadingAndTheNextReads();
    void deviceThatFailsEndsTheReading();
    void hangingEngineIsStoppedAtItsBound();
    void stoppedReadingEndsItsEngine();
};

void SpeechTest::sentencesAreCutAtTheirEnds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sentences");
    QTest::newRow("japanese") << u"猫が好きです。犬も好き！本当？"_s
                              << QStringList{u"猫が好きです。"_s, u"犬も好き！"_s, u"本当？"_s};
    // A newline ends a sentence and stays with it.
    QTest::newRow("lines") << u"第一行\n第二行"_s << QStringList{u"第一行\n"_s, u"第二行"_s};
    // The stop inside "6.4" has no space after it, so it does not cut; the space after "here."
    // starts the next sentence.
    QTest::newRow("latin stop before a space")
        << u"Qt 6.4 is here. 好。"_s << QStringList{u"Qt 6.4 is here."_s, u" 好。"_s};
    // Made whole before it is heard, a long sentence is cut at a pause once it runs long.
    QTest::newRow("long sentence")
        << u"東京の銀行で働いている友達に会いました、駅前の喫茶店で温かい珈琲をゆっくり飲んでから、"
           u"一緒に公園を散歩しました、とても楽しかったです。"_s
        << QStringList{
               u"東京の銀行で働いている友達に会いました、駅前の喫茶店で温かい珈琲をゆっくり飲んでから、"_s,
               u"一緒に公園を散歩しました、とても楽しかったです。"_s};
    // A piece with nothing to speak, here an emoji with its stop and the blank lines, gives no
    // span at all.
    QTest::newRow("nothing to speak between")
        << u"好。😀。\n\n坏。"_s << QStringList{u"好。"_s, u"坏。"_s};
}

void SpeechTest::sentencesAreCutAtTheirEnds() {
    QFETCH(QString, text);
    QFETCH(QStringList, sentences);
    Sentences cut(text);
    QStringList got;
    // Next fills the span with a start and length in UTF-16 units of the text and returns false
    // when none is left.
    for (SentenceSpan span; cut.Next(span);) {
        got.append(text.mid(span.start, span.length));
    }
    QCOMPARE(got, sentences);
}

void SpeechTest::aLongTextWithoutStopsIsCutIntoShortSentences() {
    // 100,000 characters without a stop, some outside the basic plane, come a few hundred at most
    // at a time, and whole.
    const QString text = u"猫𠮷、"_s.repeated(25'000);
    Sentences cut(text);
    qsizetype covered = 0;
    int count = 0;
    for (SentenceSpan span; cut.Next(span); ++count) {
        // Spans must follow each other with no gap or overlap, and none may start between the two
        // halves of a surrogate pair.
        QCOMPARE(span.start, covered);
        QVERIFY2(span.length <= 300, qPrintable(QString::number(span.length)));
        QVERIFY(!text[span.start].isLowSurrogate());
        covered += span.length;
    }
    QCOMPARE(covered, text.size());
    QVERIFY(count > 100);
}

void SpeechTest::onlyWhatCanBeSpokenIsGivenToTheVoice_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spoken");
    // An emoji with its variation selector or skin-tone modifier becomes one space, not one per
    // code point.
    QTest::newRow("emoji") << u"猫😀が好き❤️です👍🏽。"_s
                           << u"猫 が好き です 。"_s;
    // The bell and the tab become spaces; the zero-width space is dropped, joining が and い.
    QTest::newRow("control") << u"猫\u0007が\u200bい\tる"_s << u"猫 がい る"_s;
    QTest::newRow("symbols") << u"a@b #1 /x ~ $5 100%"_s << u"a b 1 x 5 100"_s;
    QTest::newRow("brackets and quotes") << u"「猫」と“狗”"_s << u"猫 と 狗"_s;
    // Marks that make a pause are kept, in Chinese and in Latin text alike.
    QTest::newRow("pauses stay") << u"你好，世界！Yes, ok."_s << u"你好，世界！Yes, ok."_s;
    // Pause marks alone are not speech: with no words left the result is empty.
    QTest::newRow("nothing") << u"😀 ！ …"_s << QString();
}

void SpeechTest::onlyWhatCanBeSpokenIsGivenToTheVoice() {
    QFETCH(QString, text);
    QFETCH(QString, spoken);
    QCOMPARE(SpeakableText(text), spoken);
}

void SpeechTest::aStreamedWaveGivesItsSamples() {
    // espeak-ng writes to a pipe with no lengths in its header.
    QByteArray wave("RIFF\xff\xff\xff\x7fWAVEfmt ", 16);
    const char format[] = "\x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0";
    // sizeof minus one keeps the embedded zero bytes and drops only the terminator, where a
    // strlen-based append would stop at the first zero.
    wave.append(format, sizeof format - 1);
    wave.append("data\xff\xff\xff\x7f", 8);
    // Five data bytes follow; the asserts expect four back, so a trailing part of a frame is
    // dropped.
    wave.append("\x01\x02\x03\x04\x05", 5);
    const std::optional<PcmAudio> audio = PcmOfWave(wave);
    QVERIFY(audio);
    QCOMPARE(audio->sampleRate, 22050);
    QCOMPARE(audio->channels, 1);
    QCOMPARE(audio->samples, QByteArray("\x01\x02\x03\x04"));
}

void SpeechTest::japaneseSentenceIsReadInItsLength() {
    // Fifteen characters full of kanji: read right, they take a few seconds; spelled as letters,
    // far longer.
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"reading.wav"_s);
    // --speak-to writes a WAV instead of playing; this row runs the real Japanese engine and needs
    // it installed, as well as sox.
    const ProgramRun run = RunProgram(
        {u"--speak"_s, u"--ja2ch"_s, u"--speak-to"_s, path, u"東京の銀行で友達に会いました。"_s});
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.status, 0);
    const Measure measure = MeasureWave(path);
    QVERIFY2(measure.seconds >= 1.5 && measure.seconds <= 6,
             qPrintable(QString::number(measure.seconds)));
    // An RMS above 0.01 shows the file holds sound, not only silence of the right length.
    QVERIFY2(measure.rms > 0.01, qPrintable(QString::number(measure.rms)));
}

void SpeechTest::readingIsWrittenSentenceBySentence() {
    // Each sentence goes to the engine on its own, in the text's order, emoji left out.
    const QTemporaryDir engines;
    WriteStandInEngine(engines.path(), u"open_jtalk"_s);
    const QString path = engines.filePath(u"reading.wav"_s);
    const ProgramRun run =
        RunProgram({u"--speak-to"_s, path, u"--auto"_s, u"猫がいる。😀犬もいる！"_s},
                   {{u"PATH"_s, engines.path() + u":/usr/bin:/bin"_s}});
    QCOMPARE(run.status, 0);
    QFile words(engines.filePath(u"open_jtalk.words"_s));
    QVERIFY(words.open(QIODevice::ReadOnly));
    // The emoji and the space it would leave are gone; each sentence reached the engine in its own
    // run.
    QCOMPARE(QString::fromUtf8(words.readAll()), u"猫がいる。\n犬もいる！\n"_s);
    // Two runs of half a second each: the output file is their sounds one after the other.
    QCOMPARE(MeasureWave(path).seconds, 1.0);
}

void SpeechTest::mandarinIsReadFromItsPinyin_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pinyin");
    QTest::newRow("bank") << u"我去银行。"_s << u"yín háng"_s;
    QTest::newRow("walk") << u"他在路上行走。"_s << u"xíng zǒu"_s;
    QTest::newRow("grow") << u"孩子长大了。"_s << u"zhǎng dà"_s;
}

void SpeechTest::mandarinIsReadFromItsPinyin() {
    // espeak-ng given the characters reads 银行 as yín xíng: its voice is given the pinyin.
    QFETCH(QString, text);
    QFETCH(QString, pinyin);
    const QTemporaryDir engines;
    WriteStandInEngine(engines.path(), u"espeak-ng"_s);
    // --ch2ja selects the Mandarin voice, which runs espeak-ng.
    const ProgramRun run =
        RunProgram({u"--speak-to"_s, engines.filePath(u"reading.wav"_s), u"--ch2ja"_s, text},
                   {{u"PATH"_s, engines.path() + u":/usr/bin:/bin"_s}});
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.status, 0);
    QFile words(engines.filePath(u"espeak-ng.words"_s));
    QVERIFY(words.open(QIODevice::ReadOnly));
    const QString given = QString::fromUtf8(words.readAll());
    QVERIFY2(given.contains(pinyin), qPrintable(given));
}

// Windows' voices read Chinese characters themselves: such a voice is given each sentence as
// written.
void SpeechTest::voiceThatReadsCharactersIsGivenThem() {
    const QTemporaryDir engines;
    WriteStandInEngine(engines.path(), u"engine"_s);
    // The flag is never set, so the whole text is read; the callback accepts each sentence's sound
    // and only the words file is checked.
    const std::atomic_bool stop = false;
    const QString problem = Speak(
        u"我去银行。他在路上行走。"_s,
        {.language = TextLanguage::Chinese,
         .program = engines.filePath(u"engine"_s),
         .arguments = {},
         .readsPinyin = false},
        [](SpokenSentence &&) { return true; }, stop);
    QCOMPARE(problem, QString());
    QFile words(engines.filePath(u"engine.words"_s));
    QVERIFY(words.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(words.readAll()), u"我去银行。\n他在路上行走。\n"_s);
}

void SpeechTest::missingVoiceNamesItsPackage_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("withoutEngines");
    QTest::addColumn<QString>("message");
    // The engine is still found on PATH, but the voice-data root points at an empty folder, so
    // only the data packages are named.
    QTest::newRow("japanese data")
        << u"--ja2ch"_s << false
        << u"朗读日语需要安装软件包 open-jtalk-mecab-naist-jdic hts-voice-nitech-jp-atr503-m001"
           u"（在 Debian 的 contrib 部分）。\n"_s;
    // With PATH set to the empty folder as well, open_jtalk itself joins the packages named.
    QTest::newRow("japanese engine")
        << u"--ja2ch"_s << true
        << u"朗读日语需要安装软件包 open-jtalk open-jtalk-mecab-naist-jdic "
           u"hts-voice-nitech-jp-atr503-m001（在 Debian 的 contrib 部分）。\n"_s;
    QTest::newRow("mandarin") << u"--ch2ja"_s << true << u"朗读汉语需要安装软件包 espeak-ng。\n"_s;
}

void SpeechTest::missingVoiceNamesItsPackage() {
    QFETCH(QString, direction);
    QFETCH(bool, withoutEngines);
    QFETCH(QString, message);
    const QTemporaryDir empty;
    const QString path = empty.filePath(u"reading.wav"_s);
    QList<std::pair<QString, QString>> environment{{u"QUORVANE_VOICE_DATA_ROOT"_s, empty.path()}};
    if (withoutEngines) {
        environment.append({u"PATH"_s, empty.path()});
    }
    const ProgramRun run =
        RunProgram({u"--speak"_s, direction, u"--speak-to"_s, path, u"银行の猫"_s}, environment);
    QCOMPARE(run.errors, message);
    // Status 69 goes with the missing voice, and no output file is left behind.
    QCOMPARE(run.status, 69);
    QVERIFY(!QFile::exists(path));
}

void SpeechTest::engineThatFailsEndsTheReadingWithAMessage() {
    const QTemporaryDir engines;
    QFile script(engines.filePath(u"open_jtalk"_s));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script kills itself with SIGSEGV, so the engine ends on a signal and gives no sound.
    script.write("#!/bin/sh\nkill -SEGV $$\n");
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    script.close();
    const QString path = engines.filePath(u"reading.wav"_s);
    const ProgramRun run = RunProgram({u"--speak-to"_s, path, u"--ja2ch"_s, u"猫がいる。"_s},
                                      {{u"PATH"_s, engines.path()}});
    QCOMPARE(run.errors, u"open_jtalk 意外退出，没有生成语音。\n"_s);
    QCOMPARE(run.status, 69);
    QVERIFY(!QFile::exists(path));
}

// An installation that lost the module that plays the sound says so, rather than that the system
// has no sound device.
void SpeechTest::programWithoutItsSpeakerModuleSaysSo() {
    const QTemporaryDir alone;
    // Copied alone into an empty folder, the program lacks the files that sit beside it in the
    // build; its message must name the quorvane_speaker module and ask for a reinstall.
    const QString copy = alone.filePath(u"quorvane"_s);
    QVERIFY(QFile::copy(QStringLiteral(QUORVANE_PROGRAM), copy));
    const ProgramRun run = RunProgram({u"--speak"_s, u"--ja2ch"_s, u"猫"_s}, {}, copy);
    QCOMPARE(run.status, 69);
    QVERIFY2(run.errors.contains(u"quorvane_speaker"_s) && run.errors.contains(u"重新安装"_s),
             qPrintable(run.errors));
}

void SpeechTest::badRequestsHaveTheirStatuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // By the rows: 64 for arguments that cannot make a request, 65 for text with nothing to speak,
    // 69 for no device, 73 for a file that cannot be written.
    QTest::newRow("no direction") << QStringList{u"--speak"_s, u"猫"_s} << 64;
    QTest::newRow("with a comparison")
        << QStringList{u"--speak"_s, u"--auto"_s, u"--compare"_s, u"猫"_s} << 64;
    QTest::newRow("empty") << QStringList{u"--speak"_s, u"--auto"_s, u" \n"_s} << 65;
    QTest::newRow("nothing to speak") << QStringList{u"--speak"_s, u"--auto"_s, u"😀！"_s} << 65;
    QTest::newRow("no sound device") << QStringList{u"--speak"_s, u"--ja2ch"_s, u"猫"_s} << 69;
    QTest::newRow("file that cannot be written")
        << QStringList{u"--speak-to"_s, u"/nonexistent/reading.wav"_s, u"--ja2ch"_s, u"猫"_s} << 73;
    QTest::newRow("a name of another form")
        << QStringList{u"--speak-to"_s, u"/nonexistent/reading.mp3"_s, u"--ja2ch"_s, u"猫"_s} << 64;
}

void SpeechTest::badRequestsHaveTheirStatuses() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const ProgramRun run = RunProgram(arguments);
    QCOMPARE(run.status, status);
    QVERIFY(!run.errors.isEmpty());
}

void SpeechTest::readingMakesOneSentenceAheadOfWhatPlays() {
    // A long text is made no faster than it is heard: what waits is a sentence or two.
    HeldReading held;
    held.Start(u"猫がいる。"_s.repeated(1'000));
    // The held sink keeps every sentence without playing it; the reading stops making sentences
    // once two wait.
    QTRY_COMPARE(held.sink.waitingSentences(), 2);
    // The pause shows that no third sentence comes, rather than that one is merely late.
    QTest::qWait(300);
    QCOMPARE(held.sink.waitingSentences(), 2);
    QCOMPARE(held.sentencesMade(), 2);
    held.sink.PlayAll();
    QTRY_COMPARE(held.sink.waitingSentences(), 2);
    // Playing the two waiting sentences lets the reading make two more: four in all, with 996
    // still to come, so it has not ended.
    QCOMPARE(held.sentencesMade(), 4);
    QVERIFY(held.ended.isEmpty());
}

void SpeechTest::stoppedReadingEndsAndTheNextReads() {
    HeldReading held;
    held.Start(u"猫がいる。"_s.repeated(1'000));
    QTRY_VERIFY(!held.sink.waiting.isEmpty());
    // ended is emitted within Stop itself, with an empty message, and what waited in the sink is
    // dropped unplayed.
    held.reading.Stop();
    QCOMPARE(held.ended.size(), 1);
    QCOMPARE(held.ended.front().front().toString(), QString());
    QVERIFY(held.sink.waiting.isEmpty() && !held.reading.reading());

    held.Start(u"犬もいる。"_s);
    QTRY_COMPARE(held.sink.waitingSentences(), 1);
    held.sink.PlayAll();
    QTRY_COMPARE(held.ended.size(), 2);
    QCOMPARE(held.ended.back().front().toString(), QString());
    // One sentence played: only the second reading's, since the first reading's were dropped by
    // Stop.
    QCOMPARE(held.sink.played, 1);
}

void SpeechTest::failedEngineEndsTheReadingAndTheNextReads() {
    // The engine dies on its second sentence: the reading ends with a message, silent, and the
    // next reading is read.
    HeldReading held;
    QFile script(held.engineFile());
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script reads one line and kills itself when that line holds 犬, so the first sentence is
    // made and the second fails.
    script.write(
        "#!/bin/sh\nread words\ncase \"$words\" in *犬*) kill -KILL $$;; esac\n"
        "cat \"$(dirname \"$0\")/tone.wav\"\n");
    script.close();
    held.Start(u"猫がいる。犬もいる。"_s);
    QTRY_COMPARE(held.ended.size(), 1);
    QCOMPARE(held.ended.front().front().toString(), u"open_jtalk 意外退出，没有生成语音。"_s);
    // The first sentence, already made, is dropped rather than played once the reading fails.
    QVERIFY(held.sink.waiting.isEmpty());

    held.Start(u"猫がいる。"_s);
    QTRY_COMPARE(held.sink.waitingSentences(), 1);
    held.sink.PlayAll();
    QTRY_COMPARE(held.ended.size(), 2);
    QCOMPARE(held.ended.back().front().toString(), QString());
}

void SpeechTest::deviceThatFailsEndsTheReading() {
    HeldReading held;
    held.Start(u"猫がいる。"_s.repeated(1'000));
    QTRY_COMPARE(held.sink.waitingSentences(), 2);
    // The sink's own failure ends the reading at once, with the device's message.
    emit held.sink.failed(u"gone"_s);
    QCOMPARE(held.ended.size(), 1);
    QCOMPARE(held.ended.front().front().toString(), u"gone"_s);
    QVERIFY(!held.reading.reading());
    held.sink.PlayAll();
    QTest::qWait(300);
    // Still the two sentences made before the failure: an ended reading makes no more, even once
    // the sink is free.
    QCOMPARE(held.sentencesMade(), 2);
    QCOMPARE(held.ended.size(), 1);
}

void SpeechTest::hangingEngineIsStoppedAtItsBound() {
    const QTemporaryDir engines;
    WriteHangingEngine(engines.path(), u"espeak-ng"_s);
    const std::atomic_bool stop = false;
    const SynthesisResult result = Synthesize({.language = TextLanguage::Chinese,
                                               .program = engines.filePath(u"espeak-ng"_s),
                                               .arguments = {},
                                               .sentenceBoundMs = 500},
                                              u"nǐ hǎo"_s, stop);
    QCOMPARE(result.problem, u"espeak-ng 在 0.5 秒内没有生成语音，已停止。"_s);
    // Checked at once after Synthesize returns, so the engine must be gone by then; a process
    // killed but not yet reaped still has its /proc entry.
    QVERIFY(!ProcessRuns(engines.filePath(u"espeak-ng.pid"_s)));
}

void SpeechTest::stoppedReadingEndsItsEngine() {
    HeldReading held(WriteHangingEngine);
    held.Start(u"猫がいる。"_s);
    QTRY_VERIFY(ProcessRuns(held.engineFile(u".pid"_s)));
    held.reading.Stop();
    QCOMPARE(held.ended.size(), 1);
    // Unlike the bound above, Stop need not wait for the engine: its end is awaited here.
    QTRY_VERIFY(!ProcessRuns(held.engineFile(u".pid"_s)));
}

QTEST_GUILESS_MAIN(SpeechTest)
#include "tst_speech.moc"
