/*
 * Tests the program's command line from outside: translation, help and version, choice of service
 * and chains of services, key checks, comparisons, readings, the window request and the kept
 * history. Most tests start loopback servers scripted to answer as a service would and set
 * environment variables for keys, the service and the data and config homes. They then run either
 * the built program as a child (RunProgram, RunOnTerminal) or the same code in this process
 * (RunInProcess), and compare exit status, standard output and standard error. Tokens such as
 * ROOT, FIRST, SECOND, HELP and FILE in expected rows are replaced with live servers' roots, a
 * help page or a path before comparing, and each environment change is undone so later tests in
 * this process start clean.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "cli/CommandLine.h"
#include "common/BuildInfo.h"
#include "history/History.h"
#include "support/CommandLineRun.h"
#include "support/KeyedStandIns.h"
#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"
#include "support/TestCertificates.h"
#include "translation/Messages.h"
#include "translation/TranslateRequest.h"

using namespace quorvane;
using namespace Qt::StringLiterals;

// Registers WindowRequest with Qt's meta-type system, so a test column can hold it and QFETCH can
// read it back.
Q_DECLARE_METATYPE(quorvane::WindowRequest)

Q_DECLARE_METATYPE(LoopbackServer::Script)

namespace {

// Builds a script that, run on an exchange, sends one keep-alive response with the given status
// and body; the lambda captures both by copy, so the script outlives the arguments it was made
// from.
LoopbackServer::Script Answering(int status, const QByteArray &body) {
    return [=](LoopbackServer::Exchange &exchange) {
        exchange.send(LoopbackServer::keepAliveResponse(status, body));
    };
}

// What the keyed stand-ins of a chain's tests answer: refusals of each kind, no data, and
// translations from baidu and google.
struct ChainAnswers {
    // The members' order is the order in which the data functions unpack them with structured
    // bindings, so adding or moving a member here shifts every one of those bindings.
    LoopbackServer::Script quota = Answering(456, R"({"message":"Quota exceeded"})");
    LoopbackServer::Script forbidden = Answering(403, R"({"message":"Forbidden"})");
    LoopbackServer::Script badRequest = Answering(400, R"({"message":"Bad request"})");
    // A 200 status whose body carries an error code: the chain tests expect it reported as a
    // refusal with the reason "54003 Invalid Access Limit".
    LoopbackServer::Script tooFrequent =
        Answering(200, R"({"error_code":"54003","error_msg":"Invalid Access Limit"})");
    // Does nothing with the exchange, so no response is sent; the tests pair it with the reason
    // "Empty reply from server" and the no-data outcome.
    LoopbackServer::Script closed = [](LoopbackServer::Exchange &) {};
    // Answers every text with the same translation, so expected output does not depend on what was
    // sent.
    LoopbackServer::Script baidu =
        stand_in::Keyed(u"baidu"_s, [](const QString &) { return u"我喜欢猫"_s; });
    LoopbackServer::Script google =
        stand_in::Google({.page = stand_in::Always(LoopbackServer::keepAliveResponse(
                              200, stand_in::GooglePage(u"我喜欢猫"_s)))});
};

// The terminal's words when no data came back from ROOT: the window's, but for the last sentence,
// which points to the service's help page (HELP) instead of a button.
QString NoDataMessage(const QString &root) {
    // Only ROOT is filled in here; HELP stays as literal text for callers to replace with the
    // service's help page once its server runs.
    return u"从\"%1\"获取数据失败，请检查代理设置是否正确或者尝试减少一次性翻译的文字的数量。"
           u"翻译服务的帮助：HELP"_s.arg(root);
}

// The program of this build as a child, with no display of any kind in its environment and the
// given service: the one a user of the terminal would choose with QUORVANE_SERVICE.
void StartProgram(QProcess &program, const QStringList &arguments, const QString &service) {
    // Starts from this process's current environment, so variables set with qputenv beforehand,
    // such as keys or XDG homes, reach the child.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these three removed the child finds no display and no platform picked by the host, as
    // over ssh or on a console.
    for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s}) {
        environment.remove(name);
    }
    // Set even when `service` is empty, so a QUORVANE_SERVICE from the host never reaches the
    // child.
    environment.insert(u"QUORVANE_SERVICE"_s, service);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUORVANE_PROGRAM), arguments);
}

// Runs the built program as a child with `input` on standard input; a child that does not start
// within 10 s, does not finish within 30 s or does not exit normally gives a default-constructed
// Run instead of a partial one.
Run RunProgram(const QStringList &arguments, const QByteArray &input, const QString &service = {}) {
    QProcess program;
    StartProgram(program, arguments, service);
    if (!program.waitForStarted(10'000)) {
        return {};
    }
    program.write(input);
    // Closing the write channel gives the child end of file, so a program reading standard input
    // to its end stops waiting.
    program.closeWriteChannel();
    // exitCode is only meaningful after a normal exit, so a crash is handled like a timeout.
    if (!program.waitForFinished(30'000) || program.exitStatus() != QProcess::NormalExit) {
        program.kill();
        return {};
    }
    return {program.exitCode(), program.readAllStandardOutput(), program.readAllStandardError()};
}

// The keys of the stand-ins of `services` in the environment, for as long as it lives.
class StandInKeys {
public:
    // Sets QUORVANE_KEY_<NAME> to the key stand_in::KeyOf gives for each service; an empty list
    // sets nothing, which is how a test runs with no keys at all.
    explicit StandInKeys(const QStringList &services) : mServices(services) {
        for (const QString &service : mServices) {
            qputenv(qPrintable(VariableOf(service)), stand_in::KeyOf(service).toUtf8());
        }
    }
    // Unsets each variable when the object leaves scope, including when a QCOMPARE returns early,
    // so the next test starts without these keys.
    ~StandInKeys() {
        for (const QString &service : mServices) {
            qunsetenv(qPrintable(VariableOf(service)));
        }
    }

private:
    // For example "deepl" gives QUORVANE_KEY_DEEPL, the same name answersHelpAndVersion expects
    // the help to show.
    static QString VariableOf(const QString &service) {
        return u"QUORVANE_KEY_"_s + service.toUpper();
    }
    QStringList mServices;
};

// A comparison's cards, each from its "== " line to the next, with the seconds of a translation
// as "S.SS" once they are seen to have two decimals.
QStringList TextCards(const QByteArray &output) {
    // Matches a heading only when its seconds have exactly two decimals, so "== baidu (0.41 s)"
    // becomes "== baidu (S.SS s)"; MultilineOption lets ^ and $ match the heading inside a card
    // that already holds the lines after it.
    static const QRegularExpression seconds(uR"(^(== \S+ \()\d+\.\d\d( s\))$)"_s,
                                            QRegularExpression::MultilineOption);
    QStringList cards;
    // SkipEmptyParts drops blank lines, so cards hold no empty lines and the final newline adds no
    // card.
    for (const QString &line : QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts)) {
        // Text before the first "== " line still forms a card of its own, so unexpected leading
        // output shows in the comparison instead of vanishing.
        if (line.startsWith(u"== "_s) || cards.isEmpty()) {
            cards.append(line);
        } else {
            cards.last() += u'\n' + line;
        }
    }
    // Applied once the cards are built; a heading whose seconds lack two decimals is left as
    // printed and so fails the comparison.
    cards.replaceInStrings(seconds, u"\\1S.SS\\2"_s);
    return cards;
}

// A comparison's JSON lines, in order; a line that is no JSON object is an empty one.
QList<QJsonObject> JsonAnswers(const QByteArray &output) {
    // Empty lines, the one after the final newline among them, are skipped; a line that does not
    // parse gives a null document whose object() is empty, so it still takes its place and fails a
    // comparison.
    QList<QJsonObject> answers;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.isEmpty()) {
            answers.append(QJsonDocument::fromJson(line).object());
        }
    }
    return answers;
}

// The answers by service, each without its seconds once they are seen to be a number.
QJsonObject ByService(QList<QJsonObject> answers) {
    // The list is taken by value so the seconds can be removed from this copy alone.
    QJsonObject byService;
    for (QJsonObject &answer : answers) {
        // One answer without a numeric seconds field makes the whole result empty, which no
        // expected object in these tests equals.
        if (!answer.value(u"seconds"_s).isDouble()) {
            return {};
        }
        answer.remove(u"seconds"_s);
        // Keyed by the "service" field, which stays in the object; two answers naming the same
        // service leave only the later one.
        byService.insert(answer.value(u"service"_s).toString(), answer);
    }
    return byService;
}

// A data home of its own, where the history is kept, for as long as it lives.
class HistoryHome {
public:
    // Reads the current XDG_DATA_HOME first, then points it at the temporary directory, so every
    // run in this object's life uses a fresh data home.
    HistoryHome() : mBefore(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", mHome.path().toUtf8());
    }
    // Writes back the value read at construction; the destructor body runs before the members are
    // destroyed, so the directory is removed only after the variable stops naming it.
    ~HistoryHome() { qputenv("XDG_DATA_HOME", mBefore); }
    QString path() const { return mHome.path(); }

private:
    // QTemporaryDir removes itself with its contents on destruction, so no history outlives the
    // test.
    QTemporaryDir mHome;
    QByteArray mBefore;
};

// `entries` kept in the history of the data home in the environment.
void Keep(const QList<HistoryEntry> &entries) {
    // Writes entries through History directly rather than through a run, so a test can keep any
    // texts and any number of identical entries.
    History history;
    for (const HistoryEntry &entry : entries) {
        history.Add(entry);
    }
    // Flush follows every Add, before the test starts a run that reads the history.
    history.Flush();
}

// The program of this build under a pseudo-terminal, as a user's terminal runs it: what it wrote
// there, its line ends as the program wrote them.
Run RunOnTerminal(const QStringList &arguments) {
    // Builds one shell command line: each argument is wrapped in single quotes and each ' inside
    // becomes '\'', so it's is passed as 'it'\''s' and reaches the program as one argument.
    QStringList command{QStringLiteral(QUORVANE_PROGRAM)};
    for (const QString &argument : arguments) {
        command.append(u'\'' + QString(argument).replace(u"'"_s, u"'\\''"_s) + u'\'');
    }
    QProcess script;
    // script runs the command under a pseudo-terminal: --quiet drops its own start and end notes,
    // --return makes its exit status the command's, and /dev/null takes the typescript it would
    // otherwise write.
    script.start(u"script"_s,
                 {u"--quiet"_s, u"--return"_s, u"--command"_s, command.join(u' '), u"/dev/null"_s});
    // Nothing is typed on the terminal; closing the write channel gives the command end of file at
    // once.
    script.closeWriteChannel();
    if (!script.waitForFinished(30'000)) {
        script.kill();
        return {};
    }
    // The pseudo-terminal turns each LF the program writes into CRLF, which the replace undoes; a
    // CRLF the program wrote itself arrives as CR CR LF and comes back as CRLF. Standard error
    // shares the terminal, so the Run's errors stay empty and messages land in output.
    return {script.exitCode(), script.readAllStandardOutput().replace("\r\n", "\n"), {}};
}

}  // namespace

// Each slot named X_data fills the table of rows that QTest runs slot X with, once per row; slots
// without a _data partner run once.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void translatesFromTheTerminal_data();
    void translatesFromTheTerminal();
    void answersHelpAndVersion_data();
    void answersHelpAndVersion();
    void helpNamesThisPlatformsFoldersAndVoices();
    void choosesAndReportsTheService_data();
    void choosesAndReportsTheService();
    void chainFallsBackAndNamesEachService_data();
    void chainFallsBackAndNamesEachService();
    void unfitKeyIsRefusedBeforeAnyRequest_data();
    void unfitKeyIsRefusedBeforeAnyRequest();
    void keyCommandsNeedASecretService_data();
    void keyCommandsNeedASecretService();
    void untrustedCertificateIsNoDataWithItsReason();
    void comparisonPrintsEachAnswerAsItComes_data();
    void comparisonPrintsEachAnswerAsItComes();
    void comparisonSaysWhyAServiceGaveNone_data();
    void comparisonSaysWhyAServiceGaveNone();
    void printsReadings_data();
    void printsReadings();
    void printsReadingsAsJsonALine_data();
    void printsReadingsAsJsonALine();
    void readingsNeedNoDisplayAndNoService();
    void asksForTheWindow_data();
    void asksForTheWindow();
    void qtOptionsGoToTheWindow();
    void windowWithoutADisplaySaysWhatWorks_data();
    void windowWithoutADisplaySaysWhatWorks();
    void translationsAreKeptAndPrintedNewestFirst();
    void comparisonKeepsARowForEachServiceThatAnswered();
    void historyIsExportedForAnkiAndAsCsv();
    void historyIsForgottenOnCommand();
    void historyOffKeepsNothing_data();
    void historyOffKeepsNothing();
    void unusableHistoryLetsTranslationGoOn();
    void historyOptionsRefuseWhatTheyCannotDo_data();
    void historyOptionsRefuseWhatTheyCannotDo();
    void inputThatIsNoTextIsRefusedAndKeptNowhere_data();
    void inputThatIsNoTextIsRefusedAndKeptNowhere();
    void controlsReachATerminalOnlyShown_data();
    void controlsReachATerminalOnlyShown();
    void historyCommandsCountTheirEntries_data();
    void historyCommandsCountTheirEntries();
};

// Status 0 for a translation, 65 when the page holds none, 69 when no data came and 64 for usage
// errors; code is the wb_lp value of the request, JACH for --ja2ch and CHJA for --ch2ja, as the
// rows below show.
void TestCommandLine::translatesFromTheTerminal_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QByteArray>("sent");  // the text the service received; "" for no request
    QTest::addColumn<QByteArray>("code");

    const QByteArray page = stand_in::ClassicPage(u"译文"_s);
    const QByteArray none;
    // The two text arguments reach the service as one text joined by a single space.
    QTest::newRow("arguments joined by spaces")
        << QStringList{u"--ja2ch"_s, u"猫が"_s, u"好き"_s} << none << page << 0
        << QByteArray("译文\n") << QString() << u"猫が 好き"_s.toUtf8() << QByteArray("JACH");
    QTest::newRow("standard input, final LF dropped")
        << QStringList{u"--ch2ja"_s} << u"你好\n"_s.toUtf8() << page << 0 << QByteArray("译文\n")
        << QString() << u"你好"_s.toUtf8() << QByteArray("CHJA");
    // Only the final CRLF is dropped: the inner CRLF, the leading space and the no-break space are
    // sent as they came.
    QTest::newRow("standard input, final CRLF dropped, the others kept")
        << QStringList{u"--ch2ja"_s} << QByteArray("a\r\n b\u00A0\r\n\r\n") << page << 0
        << QByteArray("译文\n") << QString() << QByteArray("a\r\n b\u00A0\r\n")
        << QByteArray("CHJA");
    QTest::newRow("--auto, kana") << QStringList{u"--auto"_s, u"ねこ"_s} << none << page << 0
                                  << QByteArray("译文\n") << QString() << u"ねこ"_s.toUtf8()
                                  << QByteArray("JACH");
    // --auto picks the direction from the text: kana gives JACH, hanzi alone CHJA, and kanji with
    // a form used only in Japanese JACH, as these three rows show.
    QTest::newRow("--auto, hanzi only")
        << QStringList{u"--auto"_s, u"猫"_s} << none << page << 0 << QByteArray("译文\n")
        << QString() << u"猫"_s.toUtf8() << QByteArray("CHJA");
    QTest::newRow("--auto, kanji only, a Japanese-only form among them")
        << QStringList{u"--auto"_s, u"東京駅"_s} << none << page << 0 << QByteArray("译文\n")
        << QString() << u"東京駅"_s.toUtf8() << QByteArray("JACH");
    // References in the page are decoded once: &lt;b&gt; prints as <b>, &amp; as &, and the
    // hexadecimal reference as the character in the expected output.
    QTest::newRow("references decoded")
        << QStringList{u"--ja2ch"_s, u"x"_s} << none
        << stand_in::ClassicPage(u"&lt;b&gt; &amp;&#x732B;"_s) << 0 << u"<b> &猫\n"_s.toUtf8()
        << QString() << QByteArray("x") << QByteArray("JACH");
    // A 200 page with no translation in it exits 65, and the HTTP status follows the message on
    // its own line.
    QTest::newRow("page without a translation")
        << QStringList{u"--ja2ch"_s, u"x"_s} << none << QByteArray("<html>busy</html>") << 65
        << QByteArray() << NoTranslationMessage() + u"\nHTTP 200"_s << QByteArray("x")
        << QByteArray("JACH");
    // An empty 200 body counts as no data and exits 69; the test body fills in ROOT and HELP.
    QTest::newRow("no data") << QStringList{u"--ja2ch"_s, u"x"_s} << none << QByteArray() << 69
                             << QByteArray()
                             << NoDataMessage(u"ROOT"_s) + u"\nHTTP 200, empty answer"_s
                             << QByteArray("x") << QByteArray("JACH");
    // Rows that fail before any request leave sent and code empty, so the test checks that the
    // server saw no request line.
    QTest::newRow("empty standard input") << QStringList{u"--ja2ch"_s} << none << page << 64
                                          << QByteArray() << EmptyInputMessage() << none << none;
    QTest::newRow("only a line end") << QStringList{u"--ja2ch"_s} << QByteArray("\r\n") << page
                                     << 64 << QByteArray() << EmptyInputMessage() << none << none;
    // Whitespace alone, the ideographic space included, is refused with 64 before anything is
    // sent.
    QTest::newRow("only spaces") << QStringList{u"--ja2ch"_s, u"  "_s} << none << page << 64
                                 << QByteArray() << u"错误:要翻译内容不能为空"_s << none << none;
    QTest::newRow("only spaces and line breaks, an ideographic one too")
        << QStringList{u"--ch2ja"_s} << u" \n\u3000\r\n\t\n"_s.toUtf8() << page << 64
        << QByteArray() << u"错误:要翻译内容不能为空"_s << none << none;
    QTest::newRow("--compare, only spaces")
        << QStringList{u"--compare"_s, u"--ja2ch"_s, u" "_s} << none << page << 64 << QByteArray()
        << EmptyInputMessage() << none << none;
    // Options that only go with other options, or exclude each other, are usage errors with 64 and
    // one line of explanation.
    QTest::newRow("--json without --compare")
        << QStringList{u"--json"_s, u"--ja2ch"_s, u"x"_s} << none << page << 64 << QByteArray()
        << u"--json goes with --compare, --readings or --history."_s << none << none;
    QTest::newRow("--readings with --compare")
        << QStringList{u"--readings"_s, u"--compare"_s, u"--ja2ch"_s, u"x"_s} << none << page << 64
        << QByteArray() << u"Compare or show readings, not both."_s << none << none;
    QTest::newRow("--readings without a direction")
        << QStringList{u"--readings"_s, u"x"_s} << none << page << 64 << QByteArray()
        << u"Choose a direction: --ja2ch, --ch2ja or --auto."_s << none << none;
    QTest::newRow("unknown option") << QStringList{u"--bogus"_s, u"x"_s} << none << page << 64
                                    << QByteArray() << u"Unknown option 'bogus'."_s << none << none;
    QTest::newRow("two directions")
        << QStringList{u"--ja2ch"_s, u"--ch2ja"_s, u"x"_s} << none << page << 64 << QByteArray()
        << u"Choose one direction only."_s << none << none;
    QTest::newRow("text without a direction")
        << QStringList{u"x"_s} << none << page << 64 << QByteArray()
        << u"Choose a direction: --ja2ch, --ch2ja or --auto."_s << none << none;
}

void TestCommandLine::translatesFromTheTerminal() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, page);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QString, errors);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, code);
    // A fresh server per row answers with the row's page.
    LoopbackServer service(LoopbackServer::sending(LoopbackServer::response(200, page)));
    // The expected errors name the server's root and the classic service's help page, which only
    // exist once the server runs.
    errors.replace(u"ROOT"_s, service.root())
        .replace(u"HELP"_s, stand_in::Classic(service.root()).HelpPage());
    // A few rows start the real program: no display, standard input, the environment's service,
    // its exit status. The others run the same code in this process.
    static const QSet<QString> kRealProgramRows{
        u"arguments joined by spaces"_s, u"standard input, final LF dropped"_s, u"no data"_s};
    // Child rows give the service through QUORVANE_SERVICE, as a user's terminal would; in-process
    // rows give it as a --service option placed before the row's own arguments.
    const Run run =
        kRealProgramRows.contains(QString::fromLatin1(QTest::currentDataTag()))
            ? RunProgram(arguments, input, u"classic="_s + service.root())
            : RunInProcess(QStringList{u"--service=classic="_s + service.root()} + arguments,
                           input);
    QCOMPARE(run.status, status);
    QCOMPARE(run.output, output);
    // Standard error ends with one newline when there is a message, so an empty expectation means
    // nothing was written at all.
    QCOMPARE(QString::fromUtf8(run.errors), errors.isEmpty() ? QString() : errors + u'\n');
    if (sent.isEmpty()) {
        QVERIFY(service.requestLines().isEmpty());
        return;
    }
    // Exactly one request line is expected: the text as EncodeQuery encodes it in before= and the
    // direction code in wb_lp=; for "arguments joined by spaces" that is the encoding of "猫が 好き"
    // with JACH.
    QCOMPARE(service.requestLines(),
             QList<QByteArray>{
                 "GET /world/jiantizi/?before=" + EncodeQuery(QString::fromUtf8(sent)).toLatin1() +
                 "&wb_lp=" + code + "&big5=no HTTP/1.1"});
}

void TestCommandLine::answersHelpAndVersion_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("begins");
    QTest::newRow("--help") << u"--help"_s << QByteArray("Usage: ");
    QTest::newRow("-h") << u"-h"_s << QByteArray("Usage: ");
    // The version answer is that single line, built from QUORVANE_VERSION at compile time; -h and
    // -v must answer as the long forms do.
    QTest::newRow("--version") << u"--version"_s << QByteArray("Quorvane " QUORVANE_VERSION "\n");
    QTest::newRow("-v") << u"-v"_s << QByteArray("Quorvane " QUORVANE_VERSION "\n");
}

void TestCommandLine::answersHelpAndVersion() {
    QFETCH(QString, option);
    QFETCH(QByteArray, begins);
    // Run as a child with no display and no service, so help and version need neither.
    const Run run = RunProgram({option}, {});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.output.startsWith(begins), run.output.constData());
    // The help must name every listed option and the environment variable, and each service as
    // "name: summary".
    if (begins.startsWith("Usage")) {
        for (const QByteArray name :
             {"--ja2ch", "--ch2ja", "--auto", "--version", "--service", "--store-key",
              "--forget-key", "--compare", "--json", "--readings", "QUORVANE_SERVICE", "--history",
              "--limit", "--export-history", "--forget-history", "--no-history"}) {
            QVERIFY(run.output.contains(name));
        }
        const QString help = QString::fromUtf8(run.output);
        for (const Service *service : Services()) {
            const QString name = service->name.toString();
            QVERIFY2(help.contains(name + u": "_s + service->summary.toString()), qPrintable(name));
            // A service with a non-empty key shape must also show that shape and its QUORVANE_KEY_
            // variable; services with an empty shape are not checked for these.
            if (!service->key.shape.isEmpty()) {
                QVERIFY2(help.contains(service->key.shape), qPrintable(name));
                QVERIFY2(help.contains(u"QUORVANE_KEY_"_s + name.toUpper()), qPrintable(name));
            }
        }
    } else {
        // The version output is compared whole, so any extra line fails.
        QCOMPARE(run.output, begins);
    }
    QCOMPARE(run.errors, QByteArray());
}

// --help names where this platform keeps the history and the settings, and the voices that read
// aloud here: on Windows the conf under %APPDATA%, the history under %LOCALAPPDATA% and Windows'
// own voices; elsewhere the XDG folders, Open JTalk and espeak-ng.
void TestCommandLine::helpNamesThisPlatformsFoldersAndVoices() {
    const QString help = QString::fromUtf8(RunProgram({u"--help"_s}, {}).output);
#ifdef Q_OS_WIN
    const QStringList named{u"%LOCALAPPDATA%\\Quorvane\\history.db"_s,
                            u"%APPDATA%\\Quorvane\\quorvane.conf"_s, u"Windows' own"_s};
    // The other platform's words must be absent, so the help never mixes both platforms' folders
    // or voices.
    const QStringList otherPlatforms{u"XDG_"_s, u"JTalk"_s, u"espeak"_s};
#else
    const QStringList named{u"$XDG_DATA_HOME/quorvane/history.db"_s,
                            u"$XDG_CONFIG_HOME/quorvane/quorvane.conf"_s, u"JTalk"_s,
                            u"espeak-ng"_s};
    const QStringList otherPlatforms{u"APPDATA"_s, u"Windows"_s};
#endif
    for (const QString &words : named) {
        QVERIFY2(help.contains(words), qPrintable(words));
    }
    for (const QString &words : otherPlatforms) {
        QVERIFY2(!help.contains(words), qPrintable(words));
    }
}

void TestCommandLine::choosesAndReportsTheService_data() {
    QTest::addColumn<LoopbackServer::Script>("service");
    QTest::addColumn<QByteArray>("environment");  // QUORVANE_SERVICE; ROOT is the stand-in's
    QTest::addColumn<QStringList>("arguments");   // ROOT is the stand-in's
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");

    using stand_in::Always;
    // Keep-alive responses, matching the server's keepAlive setting in the test body.
    const auto respond = [](int status, const QByteArray &body) {
        return LoopbackServer::keepAliveResponse(status, body);
    };
    const LoopbackServer::Script google =
        stand_in::Google({.page = Always(respond(200, stand_in::GooglePage(u"我喜欢猫"_s)))});
    // The same refusal at each of the three endpoints, so no fallback inside the service is left
    // and the run ends 75.
    const stand_in::Answer tooMany = Always(respond(429, "<html>Too Many Requests</html>"));
    // Valid JSON whose sentences are empty: the service answered but gave no translation, so 65.
    const stand_in::Answer wrongShape = Always(respond(200, R"({"sentences":[]})"));
    const QStringList translateWithGoogle{u"--service"_s, u"google=ROOT"_s, u"--ja2ch"_s, u"猫"_s};
    const QByteArray none;

    QTest::newRow("google translates")
        << google << none << translateWithGoogle << 0 << u"我喜欢猫\n"_s << QString();
    QTest::newRow("google refuses at all three endpoints")
        << stand_in::Google({tooMany, tooMany, tooMany}) << none << translateWithGoogle << 75
        << QString() << RefusalMessage({}, MessageReader::Terminal) + u"\nHTTP 429\n"_s;
    QTest::newRow("google answers JSON of the wrong shape")
        << stand_in::Google({wrongShape, wrongShape, wrongShape}) << none << translateWithGoogle
        << 65 << QString() << NoTranslationMessage() + u"\nHTTP 200\n"_s;
    QTest::newRow("the environment chooses")
        << LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(u"经典"_s)))
        << QByteArray("classic=ROOT") << QStringList{u"--ch2ja"_s, u"x"_s} << 0 << u"经典\n"_s
        << QString();
    // The --service option wins over QUORVANE_SERVICE: the translation shows the google server at
    // ROOT was used, not the root in the environment.
    QTest::newRow("the option over the environment")
        << google << QByteArray("libretranslate=http://127.0.0.1:9") << translateWithGoogle << 0
        << u"我喜欢猫\n"_s << QString();
    QTest::newRow("libretranslate's own error")
        << LoopbackServer::sending(LoopbackServer::response(403, R"({"error":"Invalid API key"})"))
        << none << QStringList{u"--service=libretranslate=ROOT"_s, u"--auto"_s, u"ねこ"_s} << 65
        << QString() << NoTranslationMessage() + u"\nInvalid API key\n"_s;
    // An unknown name or a root with a path is a usage error with 64, and the message lists every
    // service name.
    QTest::newRow("unknown service")
        << google << none << QStringList{u"--service"_s, u"bing"_s, u"--ja2ch"_s, u"x"_s} << 64
        << QString()
        << u"Unknown service 'bing'. The services: "_s + stand_in::AllNames() + u".\n"_s;
    QTest::newRow("root with a path")
        << google << none
        << QStringList{u"--service"_s, u"google=http://127.0.0.1:9/x"_s, u"--ja2ch"_s, u"x"_s} << 64
        << QString()
        << u"Not a service root: 'http://127.0.0.1:9/x'. A root is http:// or https:// and a host, "
           u"with an optional port and no path. The services: "_s +
               stand_in::AllNames() + u".\n"_s;
    QTest::newRow("unknown service in the environment")
        << google << QByteArray("yandex") << QStringList{u"--ja2ch"_s, u"x"_s} << 64 << QString()
        << u"Unknown service 'yandex'. The services: "_s + stand_in::AllNames() + u".\n"_s;
}

void TestCommandLine::choosesAndReportsTheService() {
    QFETCH(LoopbackServer::Script, service);
    QFETCH(QByteArray, environment);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    // keepAlive = true matches the keep-alive responses the scripts send.
    LoopbackServer server(service, {.keepAlive = true});
    // RunInProcess reads this process's environment, so QUORVANE_SERVICE is set just before the
    // run and removed right after, before any QCOMPARE can return early and leave it set; rows
    // with no environment set it to empty.
    qputenv("QUORVANE_SERVICE", environment.replace("ROOT", server.root().toUtf8()));
    const Run run = RunInProcess(arguments.replaceInStrings(u"ROOT"_s, server.root()));
    qunsetenv("QUORVANE_SERVICE");
    QCOMPARE(QString::fromUtf8(run.errors), errors);
    QCOMPARE(QString::fromUtf8(run.output), output);
    QCOMPARE(run.status, status);
}

void TestCommandLine::chainFallsBackAndNamesEachService_data() {
    QTest::addColumn<LoopbackServer::Script>("first");   // at FIRST
    QTest::addColumn<LoopbackServer::Script>("second");  // at SECOND
    QTest::addColumn<QString>("chain");
    QTest::addColumn<bool>("keys");  // every keyed service has its stand-in's key
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");
    const ChainAnswers answers;
    const auto &[quota, forbidden, badRequest, tooFrequent, closed, baidu, google] = answers;
    const QString deeplBaidu = u"deepl=FIRST,baidu=SECOND"_s;
    const QString noData = u"Empty reply from server"_s;

    // Each service of the chain gets one line on standard error with its outcome, even when the
    // run succeeds.
    QTest::newRow("deepl's quota is used up, baidu translates")
        << quota << baidu << deeplBaidu << true << 0 << u"我喜欢猫\n"_s
        << u"deepl: Quota exceeded\nbaidu: answered\n"_s;
    QTest::newRow("both refuse: 75")
        << quota << tooFrequent << deeplBaidu << true << 75 << QString()
        << RefusalMessage({}, MessageReader::Terminal) +
               u"\ndeepl: Quota exceeded\nbaidu: 54003 Invalid Access Limit\n"_s;
    // When every service fails, the worst outcome sets the status: a refused key (77) outranks no
    // data, an answer without a translation (65) outranks no data (69), and two refusals give 75.
    QTest::newRow("the key refused before a service without data: 77")
        << forbidden << closed << deeplBaidu << true << 77 << QString()
        << KeyRefusedMessage(u"deepl"_s, u"Forbidden"_s, MessageReader::Terminal) +
               u"\ndeepl: Forbidden\nbaidu: "_s + noData + u'\n';
    QTest::newRow("an answer without a translation before no data: 65")
        << badRequest << closed << deeplBaidu << true << 65 << QString()
        << NoTranslationMessage() + u"\ndeepl: Bad request\nbaidu: "_s + noData + u'\n';
    // With no data from either, the message names SECOND, the root of the last service in the
    // chain.
    QTest::newRow("no data from either: 69")
        << closed << closed << deeplBaidu << true << 69 << QString()
        << NoDataMessage(u"SECOND"_s) + u"\ndeepl: "_s + noData + u"\nbaidu: "_s + noData + u'\n';
    // Without keys deepl is reported as "no key" and passed over, while google, which is given no
    // key here, translates.
    QTest::newRow("a service without a key is passed over")
        << google << google << u"deepl=FIRST,google=SECOND"_s << false << 0 << u"我喜欢猫\n"_s
        << u"deepl: no key\ngoogle: answered\n"_s;
    // When no service of the chain can be asked, the run ends 78 with one message naming both and
    // no per-service lines.
    QTest::newRow("no service has a key: 78")
        << baidu << baidu << deeplBaidu << false << 78 << QString()
        << NoKeyMessage({{ServiceNamed(u"deepl"), {}}, {ServiceNamed(u"baidu"), {}}},
                        MessageReader::Terminal) +
               u'\n';
}

void TestCommandLine::chainFallsBackAndNamesEachService() {
    QFETCH(LoopbackServer::Script, first);
    QFETCH(LoopbackServer::Script, second);
    QFETCH(QString, chain);
    QFETCH(bool, keys);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    LoopbackServer firstServer(first);
    LoopbackServer secondServer(second);
    const QStringList keyed{u"deepl"_s, u"baidu"_s};
    // Both keyed services get their keys only in rows that ask for them.
    for (const QString &service : keyed) {
        if (keys) {
            qputenv(qPrintable(u"QUORVANE_KEY_"_s + service.toUpper()),
                    stand_in::KeyOf(service).toUtf8());
        }
    }
    // FIRST and SECOND become the two servers' roots, so the chain asks deepl first and the second
    // service after.
    const Run run = RunInProcess(
        {u"--service"_s,
         chain.replace(u"FIRST"_s, firstServer.root()).replace(u"SECOND"_s, secondServer.root()),
         u"--ja2ch"_s, u"猫が好き"_s});
    // Keys are removed before the comparisons, which may return early.
    for (const QString &service : keyed) {
        qunsetenv(qPrintable(u"QUORVANE_KEY_"_s + service.toUpper()));
    }
    // HELP becomes baidu's help page, the only service whose no-data message the rows expect.
    QCOMPARE(QString::fromUtf8(run.errors),
             errors.replace(u"FIRST"_s, firstServer.root())
                 .replace(u"SECOND"_s, secondServer.root())
                 .replace(u"HELP"_s, ServiceChoice{ServiceNamed(u"baidu"), {}}.HelpPage()));
    QCOMPARE(QString::fromUtf8(run.output), output);
    QCOMPARE(run.status, status);
}

void TestCommandLine::unfitKeyIsRefusedBeforeAnyRequest_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errors");
    const QString baiduShape =
        u"That is not a key of baidu: a key of baidu is APPID:SECRET, on one line of printable "
        u"ASCII without spaces.\n"_s;
    // Each baidu row breaks the APPID:SECRET shape a different way, and each ends 78.
    QTest::newRow("a Baidu key without its colon")
        << u"baidu=ROOT"_s << QByteArray("20150630") << 78 << baiduShape;
    QTest::newRow("a line break") << u"baidu=ROOT"_s << QByteArray("2015:123\n456") << 78
                                  << baiduShape;
    QTest::newRow("non-ASCII") << u"baidu=ROOT"_s << QByteArray("2015:秘密") << 78 << baiduShape;
    QTest::newRow("an empty part") << u"baidu=ROOT"_s << QByteArray("2015:") << 78 << baiduShape;
    QTest::newRow("a key over plain HTTP to another machine")
        << u"deepl=http://translate.example"_s << QByteArray("k:fx") << 64
        << u"The key of deepl goes over https:// only, not to http://translate.example.\n"_s;
}

void TestCommandLine::unfitKeyIsRefusedBeforeAnyRequest() {
    QFETCH(QString, service);
    QFETCH(QByteArray, key);
    QFETCH(int, status);
    QFETCH(QString, errors);
    // The server answers as baidu would, so a request that slipped past the checks would be
    // answered and counted in connections().
    LoopbackServer server(stand_in::Keyed(u"baidu"_s, [](const QString &text) { return text; }));
    // The name is the part before the first '=': "baidu=ROOT" gives baidu and the variable
    // QUORVANE_KEY_BAIDU.
    const QString name = service.section(u'=', 0, 0);
    qputenv(qPrintable(u"QUORVANE_KEY_"_s + name.toUpper()), key);
    const Run run = RunInProcess(
        {u"--service"_s, service.replace(u"ROOT"_s, server.root()), u"--ja2ch"_s, u"猫"_s});
    qunsetenv(qPrintable(u"QUORVANE_KEY_"_s + name.toUpper()));
    QCOMPARE(QString::fromUtf8(run.errors), errors);
    QCOMPARE(run.status, status);
    // The message must never echo the key itself.
    QVERIFY(!run.errors.contains(key));
    // Zero connections shows the key is judged before any request is made.
    QCOMPARE(server.connections(), 0);
}

void TestCommandLine::keyCommandsNeedASecretService_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errors");
    const QString noSecretService =
        u"No Secret Service runs on this desktop: GNOME Keyring, KWallet or KeePassXC keep keys. "
        u"The key is written nowhere else.\n"_s;
    // --store-key reads the key from standard input; --forget-key needs none.
    QTest::newRow("store") << QStringList{u"--store-key"_s, u"deepl"_s} << QByteArray("k:fx\n")
                           << 69 << noSecretService;
    QTest::newRow("forget") << QStringList{u"--forget-key"_s, u"deepl"_s} << QByteArray() << 69
                            << noSecretService;
    // The service and key checks give their own messages with 64 rather than the Secret Service
    // message with 69.
    QTest::newRow("a service without keys")
        << QStringList{u"--store-key"_s, u"google"_s} << QByteArray("k") << 64
        << u"No service 'google' takes a key.\n"_s;
    QTest::newRow("a key that cannot be one")
        << QStringList{u"--store-key"_s, u"tencent"_s} << QByteArray("id-only\n") << 64
        << u"That is not a key of tencent: a key of tencent is SECRETID:SECRETKEY or "
           u"SECRETID:SECRETKEY:REGION, on one line of printable ASCII without spaces.\n"_s;
}

// The tests' session bus is out of reach: no Secret Service, and nothing written anywhere.
void TestCommandLine::keyCommandsNeedASecretService() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, errors);
    const Run run = RunInProcess(arguments, input);
    QCOMPARE(QString::fromUtf8(run.errors), errors);
    QCOMPARE(run.output, QByteArray());
    QCOMPARE(run.status, status);
}

void TestCommandLine::untrustedCertificateIsNoDataWithItsReason() {
    // Certificates made for this run; the server presents the self-signed one.
    const TestCertificates certificates;
    QVERIFY(certificates.isValid());
    LoopbackServer server(LoopbackServer::sending({}), {.tls = certificates.selfSigned()});
    const Run run =
        RunInProcess({u"--service"_s, u"classic="_s + server.root(), u"--ja2ch"_s, u"x"_s}, {},
                     {.certificateAuthorities = certificates.authorityFile()});
    // A refused certificate counts as no data (69), with the TLS reason on the line after the
    // message.
    QCOMPARE(run.status, 69);
    QCOMPARE(QString::fromUtf8(run.errors),
             NoDataMessage(server.root())
                     .replace(u"HELP"_s, stand_in::Classic(server.root()).HelpPage()) +
                 u"\nSSL certificate problem: self-signed certificate\n"_s);
}

void TestCommandLine::comparisonPrintsEachAnswerAsItComes_data() {
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("standardInput");
    // The two rows cover both output forms and both ways of giving the text.
    QTest::newRow("text, the text in arguments") << false << false;
    QTest::newRow("JSON, the text on standard input") << true << true;
}

// Three services that answer after 0.4, 1.2 and 2 s, asked at once: each answer is printed as it
// comes, in the order of answering, with its own time, and the run lasts as long as the slowest.
void TestCommandLine::comparisonPrintsEachAnswerAsItComes() {
    QFETCH(bool, json);
    QFETCH(bool, standardInput);
    using std::chrono::milliseconds;
    const auto signedBy = [](const QString &service) {
        return [service](const QString &text) { return service + u':' + text; };
    };
    // Servers are made in an order different from the expected answer order, so the order printed
    // can only come from the delays.
    LoopbackServer deepl(stand_in::Keyed(u"deepl"_s, signedBy(u"deepl"_s), milliseconds(2000)));
    LoopbackServer baidu(stand_in::Keyed(u"baidu"_s, signedBy(u"baidu"_s), milliseconds(400)));
    LoopbackServer youdao(stand_in::Keyed(u"youdao"_s, signedBy(u"youdao"_s), milliseconds(1200)));
    const StandInKeys keys({u"deepl"_s, u"baidu"_s, u"youdao"_s});
    QStringList arguments{
        u"--compare"_s, u"--service"_s,
        u"deepl=%1,baidu=%2,youdao=%3"_s.arg(deepl.root(), baidu.root(), youdao.root()),
        u"--ja2ch"_s};
    if (json) {
        arguments.append(u"--json"_s);
    }
    const QString text = u"猫が好き"_s;
    QElapsedTimer clock;
    clock.start();
    // The text on standard input ends with a newline, which is dropped before sending, so both
    // rows send the same text.
    const Run run = standardInput ? RunInProcess(arguments, text.toUtf8() + '\n')
                                  : RunInProcess(arguments + QStringList{text});
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(run.errors, QByteArray());
    QCOMPARE(run.status, 0);

    QStringList services;
    QList<double> seconds;
    if (json) {
        for (const QJsonObject &answer : JsonAnswers(run.output)) {
            services.append(answer.value(u"service"_s).toString());
            // A missing or non-numeric seconds field fails here, before its value is used.
            QVERIFY(answer.value(u"seconds"_s).isDouble());
            seconds.append(answer.value(u"seconds"_s).toDouble());
            QCOMPARE(answer.value(u"translation"_s).toString(), services.last() + u':' + text);
        }
    } else {
        static const QRegularExpression heading(uR"(^== (\S+) \((\d+\.\d\d) s\)$)"_s);
        const QStringList lines = QString::fromUtf8(run.output).split(u'\n');
        // Three cards of a heading line and a translation line each, plus the empty string after
        // the final newline, make 7.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.last(), QString());
        // Steps by two: even indexes are headings, the next index each heading's translation.
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
            const QRegularExpressionMatch match = heading.match(lines[i]);
            QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
            services.append(match.captured(1));
            seconds.append(match.captured(2).toDouble());
            QCOMPARE(lines[i + 1], services.last() + u':' + text);
        }
    }
    // Ordered by answering: baidu after 0.4 s, youdao after 1.2 s, deepl after 2 s.
    QCOMPARE(services, (QStringList{u"baidu"_s, u"youdao"_s, u"deepl"_s}));
    const QList<double> delays{0.4, 1.2, 2.0};
    for (qsizetype i = 0; i < delays.size(); ++i) {
        // Each time is at least its delay, less 0.01 s of room for printing with two decimals.
        QVERIFY2(seconds[i] >= delays[i] - 0.01, qPrintable(services[i]));
    }
    // At once, not one after another (3.6 s), with room for a loaded host.
    QVERIFY2(elapsed < 3200, qPrintable(QString::number(elapsed)));
}

void TestCommandLine::comparisonSaysWhyAServiceGaveNone_data() {
    QTest::addColumn<LoopbackServer::Script>("first");   // at FIRST
    QTest::addColumn<LoopbackServer::Script>("second");  // at SECOND
    QTest::addColumn<QString>("chain");
    QTest::addColumn<bool>("keys");  // every keyed service has its stand-in's key
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("cards");    // in any order
    QTest::addColumn<QJsonObject>("answers");  // by service, without the seconds
    const ChainAnswers answers;
    const auto &[quota, forbidden, badRequest, tooFrequent, closed, baidu, google] = answers;
    const QString deeplBaidu = u"deepl=FIRST,baidu=SECOND"_s;
    const QString noData = u"Empty reply from server"_s;
    // Builds the expected object of a service that gave no translation, with its outcome and
    // reason.
    const auto failed = [](const QString &outcome, const QString &reason) {
        return QJsonObject{{u"outcome"_s, outcome}, {u"reason"_s, reason}};
    };
    const QJsonObject translated{{u"translation"_s, u"我喜欢猫"_s}};
    // A no-key card has no time in its heading, since the service is never asked.
    const auto noKey = [](const QString &service) {
        return u"== %1: "_s.arg(service) +
               NoKeyMessage({{ServiceNamed(service), {}}}, MessageReader::Terminal);
    };

    // One refusal and one translation: the run ends 0, since a service translated.
    QTest::newRow("one refuses, another translates: 0")
        << quota << baidu << deeplBaidu << true << 0
        << QStringList{u"== deepl: "_s + RefusalMessage({}, MessageReader::Terminal) +
                           u"\nQuota exceeded"_s,
                       u"== baidu (S.SS s)\n我喜欢猫"_s}
        << QJsonObject{{u"deepl"_s, failed(u"refused"_s, u"Quota exceeded"_s)},
                       {u"baidu"_s, translated}};
    QTest::newRow("a refused key and no data: the key's 77")
        << forbidden << closed << deeplBaidu << true << 77
        << QStringList{u"== deepl: "_s +
                           KeyRefusedMessage(u"deepl"_s, u"Forbidden"_s, MessageReader::Terminal) +
                           u"\nForbidden"_s,
                       u"== baidu: "_s + NoDataMessage(u"SECOND"_s) + u'\n' + noData}
        << QJsonObject{{u"deepl"_s, failed(u"key-refused"_s, u"Forbidden"_s)},
                       {u"baidu"_s, failed(u"no-data"_s, noData)}};
    QTest::newRow("an answer without a translation is worse than no data: 65")
        << badRequest << closed << deeplBaidu << true << 65
        << QStringList{u"== deepl: "_s + NoTranslationMessage() + u"\nBad request"_s,
                       u"== baidu: "_s + NoDataMessage(u"SECOND"_s) + u'\n' + noData}
        << QJsonObject{{u"deepl"_s, failed(u"no-translation"_s, u"Bad request"_s)},
                       {u"baidu"_s, failed(u"no-data"_s, noData)}};
    // The first server answers as baidu would but is never reached, as deepl has no key.
    QTest::newRow("no service has a key: 78")
        << baidu << baidu << deeplBaidu << false << 78
        << QStringList{noKey(u"deepl"_s), noKey(u"baidu"_s)}
        << QJsonObject{{u"deepl"_s, failed(u"no-key"_s, u"no key"_s)},
                       {u"baidu"_s, failed(u"no-key"_s, u"no key"_s)}};
    QTest::newRow("a service without a key, another translates: 0")
        << baidu << google << u"deepl=FIRST,google=SECOND"_s << false << 0
        << QStringList{noKey(u"deepl"_s), u"== google (S.SS s)\n我喜欢猫"_s}
        << QJsonObject{{u"deepl"_s, failed(u"no-key"_s, u"no key"_s)}, {u"google"_s, translated}};
}

// Each service's card or object says why it gave no translation; the run's status is 0 when one
// translated, else the worst answer's, as the chain's; a service without a key is never asked.
void TestCommandLine::comparisonSaysWhyAServiceGaveNone() {
    QFETCH(LoopbackServer::Script, first);
    QFETCH(LoopbackServer::Script, second);
    QFETCH(QString, chain);
    QFETCH(bool, keys);
    QFETCH(int, status);
    QFETCH(QStringList, cards);
    QFETCH(QJsonObject, answers);
    LoopbackServer firstServer(first);
    LoopbackServer secondServer(second);
    // Keys for deepl and baidu only in rows that ask for them; google takes none here.
    const StandInKeys standInKeys(keys ? QStringList{u"deepl"_s, u"baidu"_s} : QStringList{});
    chain.replace(u"FIRST"_s, firstServer.root()).replace(u"SECOND"_s, secondServer.root());
    const QStringList arguments{u"--compare"_s, u"--service"_s, chain, u"--ja2ch"_s, u"猫が好き"_s};

    // The same arguments are run twice, as text and then as JSON, and both must agree on the
    // status.
    const Run text = RunInProcess(arguments);
    QCOMPARE(text.errors, QByteArray());
    // Both sides are sorted, because cards arrive in the order services answer.
    QStringList printed = TextCards(text.output);
    printed.sort();
    // SECOND and HELP are replaced only after the server exists, then the list is sorted to match.
    cards.replaceInStrings(u"SECOND"_s, secondServer.root())
        .replaceInStrings(u"HELP"_s, ServiceChoice{ServiceNamed(u"baidu"), {}}.HelpPage())
        .sort();
    QCOMPARE(printed, cards);
    QCOMPARE(text.status, status);

    const Run json = RunInProcess(arguments + QStringList{u"--json"_s});
    QCOMPARE(json.errors, QByteArray());
    // ByService leaves the "service" field in each object, so the expected objects gain it too.
    for (const QString &service : answers.keys()) {
        QJsonObject answer = answers.value(service).toObject();
        answer.insert(u"service"_s, service);
        answers.insert(service, answer);
    }
    QCOMPARE(ByService(JsonAnswers(json.output)), answers);
    QCOMPARE(json.status, status);
    // Without keys deepl, at FIRST, must not have been contacted.
    if (!keys) {
        QCOMPARE(firstServer.connections(), 0);
    }
}

void TestCommandLine::asksForTheWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("window");
    QTest::addColumn<QString>("service");  // or the usage error
    QTest::addColumn<WindowRequest>("request");
    // The name part of the build's default, the text before the first '='; a value without '=' is
    // kept whole.
    const QString buildDefault = QStringLiteral(QUORVANE_DEFAULT_SERVICE).section(u'=', 0, 0);
    const WindowRequest show = WindowRequest::Show;
    QTest::newRow("nothing") << QStringList{} << true << buildDefault << show;
    QTest::newRow("a service") << QStringList{u"--service"_s, u"libretranslate"_s} << true
                               << u"libretranslate"_s << show;
    QTest::newRow("a service and its root")
        << QStringList{u"--service=classic=http://127.0.0.1:9"_s} << true << u"classic"_s << show;
    QTest::newRow("the selection") << QStringList{u"--selection"_s} << true << buildDefault
                                   << WindowRequest::TranslateSelection;
    QTest::newRow("the services") << QStringList{u"--services"_s} << true << buildDefault
                                  << WindowRequest::ChooseServices;
    // An unknown service still gives a window run that carries the error, without the trailing
    // newline the terminal prints.
    QTest::newRow("an unknown service")
        << QStringList{u"--service"_s, u"bing"_s} << true
        << u"Unknown service 'bing'. The services: "_s + stand_in::AllNames() + u"."_s << show;
    // A direction, a text, help or two window requests together mean no window run.
    QTest::newRow("a direction") << QStringList{u"--service"_s, u"google"_s, u"--ja2ch"_s} << false
                                 << QString() << show;
    QTest::newRow("the selection and a text")
        << QStringList{u"--selection"_s, u"猫"_s} << false << QString() << show;
    QTest::newRow("the selection and the services")
        << QStringList{u"--selection"_s, u"--services"_s} << false << QString() << show;
    QTest::newRow("a text") << QStringList{u"猫"_s} << false << QString() << show;
    QTest::newRow("help") << QStringList{u"--help"_s} << false << QString() << show;
}

void TestCommandLine::asksForTheWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, window);
    QFETCH(QString, service);
    QFETCH(WindowRequest, request);
    // The program name comes first, as in a real argument list.
    const std::optional<WindowRun> run = WindowRunOf(QStringList{u"quorvane"_s} + arguments);
    QCOMPARE(run.has_value(), window);
    if (run) {
        const ServiceChainOrError &chosen = run->service;
        // The first service's name when the choice worked, else the error text; the row's service
        // column holds whichever is expected.
        QCOMPARE(chosen.chain ? chosen.chain->front().service->name.toString() : chosen.error,
                 service);
        QCOMPARE(run->request, request);
    }
}

// Qt's own options reach the window's application, which takes them out of the arguments.
void TestCommandLine::qtOptionsGoToTheWindow() {
    QProcess window;
    // -platform offscreen lets the window come up with no display in the environment.
    StartProgram(window, {u"-platform"_s, u"offscreen"_s, u"-style"_s, u"fusion"_s}, {});
    QVERIFY(window.waitForStarted(10'000));
    // A usage error would end the program at once; the window stays until it is closed.
    QVERIFY2(!window.waitForFinished(1'500), window.readAllStandardError().constData());
    window.kill();
    window.waitForFinished();

    // What they leave may still be a run from the terminal.
    LoopbackServer service(
        LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(u"译文"_s))));
    // Once Qt's options are taken out, the rest is still a terminal translation.
    const Run run = RunProgram({u"-platform"_s, u"offscreen"_s, u"--ja2ch"_s, u"猫"_s}, {},
                               u"classic="_s + service.root());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.output, u"译文\n"_s.toUtf8());
}

void TestCommandLine::windowWithoutADisplaySaysWhatWorks_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("the window") << QStringList{};
    QTest::newRow("the selection") << QStringList{u"--selection"_s};
    QTest::newRow("a screen area") << QStringList{u"--screen-area"_s};
    QTest::newRow("Qt's options") << QStringList{u"-style"_s, u"fusion"_s};
}

// Over ssh or on a console the window cannot come up: one line says why and what a terminal can
// do, where Qt advised reinstalling the program and aborted.
void TestCommandLine::windowWithoutADisplaySaysWhatWorks() {
    QFETCH(QStringList, arguments);
    const Run run = RunProgram(arguments, {});
    // Any positive status passes; the error text is printed if it does not.
    QVERIFY2(run.status > 0, run.errors.constData());
    QCOMPARE(run.output, QByteArray());
    const QString errors = QString::fromUtf8(run.errors);
    // The message is exactly one line.
    QCOMPARE(errors.count(u'\n'), 1);
    QVERIFY2(errors.contains(u"needs a desktop session"_s), qPrintable(errors));
    QVERIFY2(errors.contains(u"quorvane --ja2ch"_s), qPrintable(errors));
}

// Three translations from the terminal, one of them with --no-history: two are kept, and
// --history prints them newest first, all or those holding a text, as lines or JSON.
void TestCommandLine::translationsAreKeptAndPrintedNewestFirst() {
    const HistoryHome home;
    LoopbackServer service(
        LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(u"译文"_s))));
    const QStringList classic{u"--service=classic="_s + service.root()};
    // Two translations are kept; the third, with --no-history, must leave no entry.
    QCOMPARE(RunInProcess(classic + QStringList{u"--ja2ch"_s, u"猫が好き"_s}).status, 0);
    QCOMPARE(RunInProcess(classic + QStringList{u"--ch2ja"_s, u"你好"_s}).status, 0);
    QCOMPARE(RunInProcess(classic + QStringList{u"--no-history"_s, u"--ja2ch"_s, u"秘密"_s}).status,
             0);
    QVERIFY(QFile::exists(home.path() + u"/quorvane/history.db"_s));

    // The child inherits XDG_DATA_HOME from this process, so it reads the same history.
    const Run all = RunProgram({u"--history"_s}, {});
    QCOMPARE(all.errors, QByteArray());
    QCOMPARE(all.status, 0);
    // Time to the minute, then direction and service, each separated by two spaces.
    static const QRegularExpression heading(
        uR"(^\d{4}-\d\d-\d\d \d\d:\d\d  (ja2ch|ch2ja)  (\S+)$)"_s);
    const QStringList lines = QString::fromUtf8(all.output).split(u'\n');
    // Two entries of a heading, source, translation and blank line give 8 lines; the last blank is
    // the empty string after the final newline.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(heading.match(lines[0]).captured(1), u"ch2ja"_s);
    QCOMPARE(heading.match(lines[0]).captured(2), u"classic"_s);
    QCOMPARE(lines.mid(1, 3), (QStringList{u"你好"_s, u"译文"_s, QString()}));
    QCOMPARE(heading.match(lines[4]).captured(1), u"ja2ch"_s);
    QCOMPARE(lines.mid(5), (QStringList{u"猫が好き"_s, u"译文"_s, QString()}));

    // "好" is in both kept sources, so both match, newest first.
    const Run found = RunInProcess({u"--history"_s, u"--json"_s, u"好"_s});
    QCOMPARE(found.status, 0);
    const QList<QJsonObject> objects = JsonAnswers(found.output);
    QCOMPARE(objects.size(), 2);
    QVERIFY(QRegularExpression(uR"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)"_s)
                .match(objects[1].value(u"time"_s).toString())
                .hasMatch());
    // objects[1] is the older entry, the Japanese one, compared without its time.
    QJsonObject first = objects[1];
    first.remove(u"time"_s);
    QCOMPARE(first, (QJsonObject{{u"direction"_s, u"ja2ch"_s},
                                 {u"service"_s, u"classic"_s},
                                 {u"source"_s, u"猫が好き"_s},
                                 {u"translation"_s, u"译文"_s}}));
    // --limit 1 leaves only the newest entry.
    const Run limited = RunInProcess({u"--history"_s, u"--json"_s, u"--limit"_s, u"1"_s});
    QCOMPARE(JsonAnswers(limited.output).size(), 1);
    QCOMPARE(JsonAnswers(limited.output)[0].value(u"source"_s).toString(), u"你好"_s);
    // The text sent with --no-history is nowhere in the history.
    QCOMPARE(RunInProcess({u"--history"_s, u"秘密"_s}).output, QByteArray());
}

void TestCommandLine::comparisonKeepsARowForEachServiceThatAnswered() {
    const HistoryHome home;
    const ChainAnswers answers;
    LoopbackServer refusing(answers.quota);
    LoopbackServer baidu(answers.baidu);
    LoopbackServer google(answers.google);
    // Keys for deepl and baidu; google is given none and still answers.
    const StandInKeys keys({u"deepl"_s, u"baidu"_s});
    const Run run = RunInProcess(
        {u"--compare"_s, u"--service"_s,
         u"deepl=%1,baidu=%2,google=%3"_s.arg(refusing.root(), baidu.root(), google.root()),
         u"--ja2ch"_s, u"猫が好き"_s});
    QCOMPARE(run.status, 0);
    QStringList services;
    // Only the two services that translated have rows; deepl, which refused, has none.
    for (const QJsonObject &entry :
         JsonAnswers(RunInProcess({u"--history"_s, u"--json"_s}).output)) {
        QCOMPARE(entry.value(u"source"_s).toString(), u"猫が好き"_s);
        QCOMPARE(entry.value(u"translation"_s).toString(), u"我喜欢猫"_s);
        services.append(entry.value(u"service"_s).toString());
    }
    services.sort();
    QCOMPARE(services, (QStringList{u"baidu"_s, u"google"_s}));
}

void TestCommandLine::historyIsExportedForAnkiAndAsCsv() {
    const HistoryHome home;
    LoopbackServer service(LoopbackServer::sending(
        LoopbackServer::response(200, stand_in::ClassicPage(u"第一行\n第二行"_s))));
    // A tab in the source and a line break in the translation test how each export form escapes
    // them.
    QCOMPARE(RunInProcess({u"--service=classic="_s + service.root(), u"--ja2ch"_s, u"猫\tが好き"_s})
                 .status,
             0);
    const QString tsv = home.path() + u"/cards.tsv"_s;
    // The file name's extension picks the form: .tsv gives notes with the header lines, .csv a
    // table.
    const Run exported = RunInProcess({u"--export-history"_s, tsv});
    QCOMPARE(exported.errors, QByteArray());
    QCOMPARE(exported.status, 0);
    QFile notes(tsv);
    QVERIFY(notes.open(QIODevice::ReadOnly));
    // The tab becomes &#9; and the line break <br>, since the header declares tab separators and
    // HTML; the third column holds the tags.
    QCOMPARE(notes.readAll(),
             u"#separator:tab\n#html:true\n#tags column:3\n"
             u"猫&#9;が好き\t第一行<br>第二行\tquorvane ja2ch classic\n"_s.toUtf8());
    const QString csv = home.path() + u"/table.csv"_s;
    QCOMPARE(RunInProcess({u"--export-history"_s, csv}).status, 0);
    QFile table(csv);
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = table.readAll().split('\n');
    // The CSV starts with a UTF-8 byte order mark and ends rows with CRLF, so splitting on LF
    // leaves the CR.
    QCOMPARE(rows[0], "\xEF\xBB\xBFtime,direction,service,source,translation\r");
    // The tab stays raw in the source, and the translation is quoted because it holds a line
    // break, which splitting on LF cuts after "第一行.
    QVERIFY(rows[1].endsWith(u",ja2ch,classic,猫\tが好き,\"第一行"_s.toUtf8()));
}

void TestCommandLine::historyIsForgottenOnCommand() {
    const HistoryHome home;
    LoopbackServer service(
        LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(u"译文"_s))));
    QCOMPARE(
        RunInProcess({u"--service=classic="_s + service.root(), u"--ja2ch"_s, u"忘れる"_s}).status,
        0);
    // Run as a child, which finds the same history through the inherited XDG_DATA_HOME.
    const Run forgotten = RunProgram({u"--forget-history"_s}, {});
    QCOMPARE(forgotten.errors, QByteArray());
    QCOMPARE(forgotten.status, 0);
    QCOMPARE(RunInProcess({u"--history"_s}).output, QByteArray());
}

void TestCommandLine::historyOffKeepsNothing_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("option");
    // Either the setting or the option alone must keep nothing; the option row writes an empty
    // settings file.
    QTest::newRow("[history] keep=false") << QByteArray("[history]\nkeep=false\n") << QStringList{};
    QTest::newRow("--no-history") << QByteArray() << QStringList{u"--no-history"_s};
}

void TestCommandLine::historyOffKeepsNothing() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, option);
    const HistoryHome home;
    QTemporaryDir configHome;
    // Saved so it can be written back after the run, before any comparison can return early.
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    // The settings go to quorvane/quorvane.conf under the config home, whose folder must exist
    // first.
    QDir().mkpath(configHome.filePath(u"quorvane"_s));
    QFile file(configHome.filePath(u"quorvane/quorvane.conf"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();
    LoopbackServer service(
        LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(u"译文"_s))));
    const Run run = RunInProcess(
        QStringList{u"--service=classic="_s + service.root(), u"--ja2ch"_s, u"猫"_s} + option);
    qputenv("XDG_CONFIG_HOME", configBefore);
    QCOMPARE(run.status, 0);
    // No database file means nothing was kept, not merely an empty history.
    QVERIFY(!QFile::exists(home.path() + u"/quorvane/history.db"_s));
}

// A data home that cannot hold the history: one message, and the translation as ever.
void TestCommandLine::unusableHistoryLetsTranslationGoOn() {
    const HistoryHome home;
    // A plain file named quorvane where the history's folder must go, so the history cannot be
    // created.
    QFile blocking(home.path() + u"/quorvane"_s);
    QVERIFY(blocking.open(QIODevice::WriteOnly));
    blocking.close();
    LoopbackServer service(
        LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(u"译文"_s))));
    const Run run = RunProgram({u"--ja2ch"_s, u"猫"_s}, {}, u"classic="_s + service.root());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.output, QByteArray("译文\n"));
    const QStringList messages = QString::fromUtf8(run.errors).split(u'\n', Qt::SkipEmptyParts);
    // Exactly one message about the history, while the translation still goes to standard output.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(u"翻译照常进行"_s), qPrintable(messages[0]));
    // Asking for the history then fails with 69 and the same message.
    const Run shown = RunInProcess({u"--history"_s});
    QCOMPARE(shown.status, 69);
    QCOMPARE(QString::fromUtf8(shown.errors), messages[0] + u'\n');
}

void TestCommandLine::historyOptionsRefuseWhatTheyCannotDo_data() {
    QTest::addColumn<QStringList>("arguments");
    // Each row is a usage error: a limit that is not a positive number, options without their
    // command, conflicting commands or an unknown export form.
    QTest::newRow("--limit 0") << QStringList{u"--history"_s, u"--limit"_s, u"0"_s};
    QTest::newRow("--limit x") << QStringList{u"--history"_s, u"--limit"_s, u"x"_s};
    QTest::newRow("--limit alone") << QStringList{u"--limit"_s, u"2"_s, u"--ja2ch"_s, u"猫"_s};
    QTest::newRow("--json alone") << QStringList{u"--json"_s, u"--ja2ch"_s, u"猫"_s};
    QTest::newRow("history and a direction") << QStringList{u"--history"_s, u"--ja2ch"_s};
    QTest::newRow("two history commands") << QStringList{u"--history"_s, u"--forget-history"_s};
    QTest::newRow("export with text") << QStringList{u"--export-history"_s, u"a.csv"_s, u"猫"_s};
    QTest::newRow("export to another form") << QStringList{u"--export-history"_s, u"a.txt"_s};
    QTest::newRow("--no-history with --forget-history")
        << QStringList{u"--no-history"_s, u"--forget-history"_s};
}

void TestCommandLine::historyOptionsRefuseWhatTheyCannotDo() {
    QFETCH(QStringList, arguments);
    const HistoryHome home;
    const Run run = RunInProcess(arguments);
    QCOMPARE(run.status, 64);
    QCOMPARE(run.output, QByteArray());
    QVERIFY(!run.errors.isEmpty());
    // A refused command must not create the history as a side effect.
    QVERIFY(!QFile::exists(home.path() + u"/quorvane/history.db"_s));
}

void TestCommandLine::printsReadings_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("output");
    // Each word with a reading is followed by it in brackets, words are separated by one space,
    // and punctuation stays attached.
    QTest::newRow("Japanese") << QStringList{u"--ja2ch"_s, u"今日は晴れです。"_s} << QByteArray()
                              << u"今日[きょう]は 晴[は]れです。\n"_s;
    QTest::newRow("Chinese") << QStringList{u"--ch2ja"_s, u"我在银行工作。"_s} << QByteArray()
                             << u"我[wǒ] 在[zài] 银行[yín háng] 工作[gōng zuò]。\n"_s;
    QTest::newRow("--auto, kana: Japanese") << QStringList{u"--auto"_s, u"東京へ行く"_s}
                                            << QByteArray() << u"東京[とうきょう]へ 行[い]く\n"_s;
    QTest::newRow("--auto, no kana: Chinese")
        << QStringList{u"--auto"_s, u"东京很大"_s} << QByteArray()
        << u"东京[dōng jīng] 很[hěn] 大[dà]\n"_s;
    QTest::newRow("--auto, kanji only, a Japanese-only form among them: Japanese")
        << QStringList{u"--auto"_s, u"東京駅"_s} << QByteArray()
        << u"東京[とうきょう] 駅[えき]\n"_s;
    QTest::newRow("words joined by spaces") << QStringList{u"--ja2ch"_s, u"今日は"_s, u"晴れ"_s}
                                            << QByteArray() << u"今日[きょう]は 晴[は]れ\n"_s;
    // Lines keep their own line ends, CRLF and blank lines too, and no line starts with a space.
    QTest::newRow("standard input, each line starting without a space")
        << QStringList{u"--ja2ch"_s} << u"今日は\r\n\r\n晴れです\n"_s.toUtf8()
        << u"今日[きょう]は\r\n\r\n晴[は]れです\n"_s;
}

void TestCommandLine::printsReadings() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, output);
    const Run run = RunInProcess(QStringList{u"--readings"_s} + arguments, input);
    QCOMPARE(run.errors, QByteArray());
    QCOMPARE(QString::fromUtf8(run.output), output);
    QCOMPARE(run.status, 0);
}

void TestCommandLine::printsReadingsAsJsonALine_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one line") << u"今日は晴れ"_s.toUtf8() << QStringList{u"今日は晴れ"_s};
    QTest::newRow("CR LF and an empty line")
        << u"三本の木\r\n\r\n一人で"_s.toUtf8() << QStringList{u"三本の木"_s, {}, u"一人で"_s};
}

void TestCommandLine::printsReadingsAsJsonALine() {
    QFETCH(QByteArray, input);
    QFETCH(QStringList, lines);
    const Run run = RunInProcess({u"--readings"_s, u"--json"_s, u"--ja2ch"_s}, input);
    QCOMPARE(run.status, 0);
    const QList<QByteArray> written = run.output.split('\n');
    // One JSON array per input line, plus the empty string after the final newline.
    QCOMPARE(written.size(), lines.size() + 1);
    QCOMPARE(written.last(), QByteArray());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonParseError error;
        const QJsonDocument line = QJsonDocument::fromJson(written[i], &error);
        QVERIFY2(line.isArray(), qPrintable(error.errorString()));
        QString joined;
        for (const QJsonValue element : line.array()) {
            const QJsonObject segment = element.toObject();
            // QJsonObject::keys() is sorted, so a segment has either text alone or reading then
            // text.
            QVERIFY(segment.keys() == QStringList{u"text"_s} ||
                    segment.keys() == (QStringList{u"reading"_s, u"text"_s}));
            joined += segment[u"text"_s].toString();
        }
        // The segments' texts joined give back the line, so no character is lost or added; an
        // empty line gives an empty array.
        QCOMPARE(joined, lines[i]);
    }
    // The first segment of the first line covers its first two characters, with the reading the
    // row expects.
    const QJsonArray first = QJsonDocument::fromJson(written.first()).array();
    QCOMPARE(first.first().toObject(),
             (QJsonObject{{u"text"_s, lines.first().first(2)},
                          {u"reading"_s, lines.size() == 1 ? u"きょう"_s : u"さんぼん"_s}}));
}

// The program itself, with no display and a service that cannot be reached: readings ask none.
void TestCommandLine::readingsNeedNoDisplayAndNoService() {
    const Run run = RunProgram({u"--readings"_s, u"--ch2ja"_s}, u"重要\n重新"_s.toUtf8(),
                               u"google=http://127.0.0.1:1"_s);
    QCOMPARE(run.errors, QByteArray());
    QCOMPARE(QString::fromUtf8(run.output), u"重要[zhòng yào]\n重新[chóng xīn]\n"_s);
    QCOMPARE(run.status, 0);
}

// Bytes that are no UTF-8 text, or a NUL, on standard input: status 65, and nothing asked,
// kept or stored.
void TestCommandLine::inputThatIsNoTextIsRefusedAndKeptNowhere_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    const QStringList translate{u"--service=classic=http://127.0.0.1:9"_s, u"--ja2ch"_s};
    // The rows' names say what each input breaks; all must end 65 with the same one-line message.
    QTest::newRow("invalid UTF-8 to translate") << translate << QByteArray("\xff\xfe\xe7\x8c\xab");
    QTest::newRow("a cut character to translate") << translate << QByteArray("\xe7\x8c");
    // The length is given because a QByteArray made from a char pointer alone stops at the first
    // NUL.
    QTest::newRow("a NUL to translate") << translate << QByteArray("\xe7\x8c\xab\0\xe7\x8a\xac", 7);
    QTest::newRow("a NUL to compare")
        << QStringList{u"--compare"_s, u"--service=classic=http://127.0.0.1:9"_s, u"--ch2ja"_s}
        << QByteArray("a\0b", 3);
    QTest::newRow("invalid UTF-8 for readings")
        << QStringList{u"--readings"_s, u"--auto"_s} << QByteArray("\xc0\xaf");
    QTest::newRow("invalid UTF-8 to read aloud")
        << QStringList{u"--speak"_s, u"--auto"_s} << QByteArray("\xed\xa0\x80");
    QTest::newRow("a NUL in a key")
        << QStringList{u"--store-key"_s, u"deepl"_s} << QByteArray("key\0:fx", 7);
}

void TestCommandLine::inputThatIsNoTextIsRefusedAndKeptNowhere() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    const HistoryHome home;
    LoopbackServer service(
        LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(u"译文"_s))));
    // The root becomes the live server's, so any request would show in connections().
    arguments.replaceInStrings(u"http://127.0.0.1:9"_s, service.root());
    const Run run = RunInProcess(arguments, input);
    QCOMPARE(run.status, 65);
    QCOMPARE(run.output, QByteArray());
    QCOMPARE(run.errors,
             QByteArray("Standard input is not UTF-8 text; nothing was done with it.\n"));
    QCOMPARE(service.connections(), 0);
    // Nothing may be kept in the history either.
    QVERIFY(!QFile::exists(home.path() + u"/quorvane/history.db"_s));
}

// A kept text or a service's answer holding ESC, C0 or C1 controls reaches a terminal with each
// control shown as a symbol (ESC ␛, BEL ␇, the C1 CSI �), so that no escape sequence acts on it; a
// pipe gets the text byte for byte, as the program reading it wants it.
void TestCommandLine::controlsReachATerminalOnlyShown_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("output");
    // The kept text holds ESC, BEL, a C1 CSI, DEL, a tab and a line break.
    const QString kept = u"a\u001b]0;title\u0007b\n\u001b[31mred\u009b2J\u007f\tend"_s;
    // Every control but the tab and the line break is shown as a symbol, DEL as ␡ too.
    const QString shown = u"a␛]0;title␇b\n␛[31mred\uFFFD2J␡\tend"_s;
    // The history prints the entry's source and then its translation, both the same text here.
    QTest::newRow("history to a terminal")
        << QStringList{u"--history"_s} << true << (shown + u'\n' + shown + u'\n').toUtf8();
    QTest::newRow("history to a pipe")
        << QStringList{u"--history"_s} << false << (kept + u'\n' + kept + u'\n').toUtf8();
    QTest::newRow("translation to a terminal")
        << QStringList{u"--service=classic=ROOT"_s, u"--no-history"_s, u"--ja2ch"_s, u"猫"_s}
        << true << (shown + u'\n').toUtf8();
    QTest::newRow("translation to a pipe")
        << QStringList{u"--service=classic=ROOT"_s, u"--no-history"_s, u"--ja2ch"_s, u"猫"_s}
        << false << (kept + u'\n').toUtf8();
}

void TestCommandLine::controlsReachATerminalOnlyShown() {
#ifdef Q_OS_WIN
    // script and its pseudo-terminal exist only on Linux.
    QSKIP("the terminal is util-linux's script, a pseudo-terminal of Linux");
#endif
    QFETCH(QStringList, arguments);
    QFETCH(bool, terminal);
    QFETCH(QByteArray, output);
    const HistoryHome home;
    const QString kept = u"a\u001b]0;title\u0007b\n\u001b[31mred\u009b2J\u007f\tend"_s;
    // One entry whose source and translation are both the control-laden text.
    Keep(
        {{0, QDateTime::currentDateTimeUtc(), TranslateDirection::Ja2Ch, u"google"_s, kept, kept}});
    // The translation rows get the same text back from the classic service.
    LoopbackServer service(
        LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(kept))));
    arguments.replaceInStrings(u"ROOT"_s, service.root());
    // A terminal row runs under script, a pipe row as a plain child.
    const Run run = terminal ? RunOnTerminal(arguments) : RunProgram(arguments, {});
    QCOMPARE(run.status, 0);
    // The history's heading line is the time's, which this test does not fix.
    QByteArray printed = run.output;
    if (arguments.front() == u"--history"_s) {
        // Everything up to and including the first LF is dropped.
        printed = printed.mid(printed.indexOf('\n') + 1);
    }
    QCOMPARE(printed, output);
}

void TestCommandLine::historyCommandsCountTheirEntries_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("exported");
    QTest::addColumn<QString>("forgotten");
    // Each count picks singular or plural: "1 entry", "0 entries", "2 entries".
    QTest::newRow("none") << 0 << u"0 entries written to FILE."_s
                          << u"0 entries forgotten; the history is empty."_s;
    QTest::newRow("one") << 1 << u"1 entry written to FILE."_s
                         << u"1 entry forgotten; the history is empty."_s;
    QTest::newRow("two") << 2 << u"2 entries written to FILE."_s
                         << u"2 entries forgotten; the history is empty."_s;
}

void TestCommandLine::historyCommandsCountTheirEntries() {
    QFETCH(int, entries);
    QFETCH(QString, exported);
    QFETCH(QString, forgotten);
    const HistoryHome home;
    // `entries` copies of the same entry, from none to two.
    Keep(QList<HistoryEntry>(entries,
                             EntryOfNow(TranslateDirection::Ja2Ch, u"google"_s, u"猫"_s, u"猫"_s)));
    const QString file = home.path() + u"/cards.tsv"_s;
    const Run exporting = RunInProcess({u"--export-history"_s, file});
    QCOMPARE(exporting.status, 0);
    // FILE becomes the export path, which the message names.
    QCOMPARE(QString::fromUtf8(exporting.output), exported.replace(u"FILE"_s, file) + u'\n');
    const Run forgetting = RunInProcess({u"--forget-history"_s});
    QCOMPARE(forgetting.status, 0);
    QCOMPARE(QString::fromUtf8(forgetting.output), forgotten + u'\n');
    // After forgetting, --history prints nothing.
    QCOMPARE(RunInProcess({u"--history"_s}).output, QByteArray());
}

// Runs the tests under a QCoreApplication with no GUI application, which the child-process and
// in-process runs do not need.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
