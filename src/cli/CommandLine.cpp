/*
 * Reads a run's command line and carries it out on the terminal, or tells main whether the
 * arguments ask for the window instead. RunCommandLine builds CommandOptions, whose parser holds
 * every option, then checks in a fixed order: parse errors, --help and --version, UsageProblem's
 * rules on which options go together, then key storage, the history modes, translation or
 * comparison, and last reading aloud or readings. Text comes from the words given, else from
 * standard input, which ReadText refuses unless it is UTF-8 without a NUL. WindowRunOf parses with
 * the window's options alone, so any other option or any text gives no window run;
 * MayHoldQtOptions finds arguments that Qt may still take.
 */
#include "cli/CommandLine.h"

#include <QCommandLineParser>
#include <QStringDecoder>
#include <algorithm>

#include "cli/TerminalHistory.h"
#include "cli/TerminalReadings.h"
#include "cli/TerminalTranslation.h"
#include "common/BuildInfo.h"
#include "common/UserFolders.h"
#include "keys/SecretKeys.h"
#include "translation/Messages.h"

namespace quorvane {

namespace {

// The three directions; for a translation, readings or reading aloud, UsageProblem lets exactly
// one of them through.
struct Directions {
    QCommandLineOption ja2ch{QStringLiteral("ja2ch"),
                             QStringLiteral("Translate Japanese to Chinese.")};
    QCommandLineOption ch2ja{QStringLiteral("ch2ja"),
                             QStringLiteral("Translate Chinese to Japanese.")};
    QCommandLineOption automatic{QStringLiteral("auto"),
                                 QStringLiteral("Translate Japanese to Chinese if the text has any "
                                                "kana or a kanji form that only Japanese writes "
                                                "(駅, 図), else Chinese to Japanese.")};
};

// WindowRunOf and CommandOptions each call this for a parser of their own, so both parse --service
// alike; the window options below are made the same way.
QCommandLineOption ServiceOption() {
    return {QStringLiteral("service"),
            QStringLiteral("The translation services, in order, joined by ',': each NAME, or "
                           "NAME=ROOT to send to ROOT (http:// or https://, a host and an optional "
                           "port) instead. A keyed service takes https:// only, but on this "
                           "machine."),
            QStringLiteral("NAME[=ROOT],...")};
}

QCommandLineOption SelectionOption() {
    return {QStringLiteral("selection"),
            QStringLiteral("Translate the selected text in the running window, or in a new one "
                           "when none runs.")};
}

QCommandLineOption ScreenAreaOption() {
    return {
        QStringLiteral("screen-area"),
        QStringLiteral("Drag a rectangle over text anywhere on the screen; its text is read and "
                       "translated in the running window, or in a new one when none runs.")};
}

QCommandLineOption ServicesOption() {
    return {QStringLiteral("services"),
            QStringLiteral("Choose and set up the translation services in the running window, or "
                           "in a new one when none runs.")};
}

// --speak plays the text and --speak-to writes it to a file; speaks() treats either one as a
// request to read aloud.
struct SpeakOptions {
    QCommandLineOption speak{
        QStringLiteral("speak"),
        QStringLiteral("Read the text aloud instead of translating it, offline: as Japanese "
                       "with --ja2ch, as Chinese with --ch2ja, and with --auto as Japanese if "
                       "it has any kana or Japanese-only kanji. ") +
            VoicesInBrief()};
    QCommandLineOption speakTo{
        QStringLiteral("speak-to"),
        QStringLiteral("Read the text aloud into the WAV file FILE, whose name ends in .wav, "
                       "instead of playing it."),
        QStringLiteral("FILE")};
};

// Both name the service only; ManageKey reads the key itself from standard input.
struct KeyOptions {
    QCommandLineOption store{QStringLiteral("store-key"),
                             QStringLiteral("Read the key of the service NAME from standard input "
                                            "and keep it in %1.")
                                 .arg(KeyStoreName()),
                             QStringLiteral("NAME")};
    QCommandLineOption forget{
        QStringLiteral("forget-key"),
        QStringLiteral("Remove the key of the service NAME from %1.").arg(KeyStoreName()),
        QStringLiteral("NAME")};
};

// --json also serves --readings and --history; answerForm() reads it for each of them.
struct CompareOptions {
    QCommandLineOption compare{
        QStringLiteral("compare"),
        QStringLiteral("Ask every service of the chain at once and print each answer as it "
                       "comes: a line \"== NAME (S.SS s)\" and the translation, or \"== NAME: \" "
                       "and why the service gave none. The status is 0 when one translated.")};
    QCommandLineOption json{
        QStringLiteral("json"),
        QStringLiteral("With --compare: each answer as a JSON object on a line of its own, with "
                       "\"service\", \"seconds\" and \"translation\", or \"outcome\" and "
                       "\"reason\". With --readings: a JSON array for each line of the text, "
                       "each element {\"text\": ...} or {\"text\": ..., \"reading\": ...}. With "
                       "--history: each entry as an object with \"time\" (ISO 8601, UTC), "
                       "\"direction\", \"service\", \"source\" and \"translation\".")};
};

QCommandLineOption ReadingsOption() {
    return {QStringLiteral("readings"),
            QStringLiteral("Print the text's readings instead of translating it, without the "
                           "network: hiragana over Japanese kanji (--ja2ch), pinyin over Chinese "
                           "(--ch2ja), or by the text (--auto: as Japanese if it has any kana or "
                           "Japanese-only kanji). Each reading follows its word in square "
                           "brackets, as flash-card programs read: 今日[きょう]は 晴[は]れです。")};
}

// Three of these are modes, counted by historyModesGiven; --limit and --no-history only change how
// a run goes.
struct HistoryOptions {
    QCommandLineOption show{
        QStringLiteral("history"),
        QStringLiteral("Print the translations kept whose source or translation holds TEXT (all "
                       "of them without it), newest first: a line \"YYYY-MM-DD HH:MM  DIRECTION  "
                       "SERVICE\", then the source and the translation.")};
    QCommandLineOption limit{QStringLiteral("limit"),
                             QStringLiteral("With --history: print at most N entries."),
                             QStringLiteral("N")};
    QCommandLineOption exportTo{
        QStringLiteral("export-history"),
        QStringLiteral("Write every translation kept, oldest first, to FILE: FILE.tsv as notes "
                       "that Anki imports (front: the source, back: the translation, then the "
                       "tags), FILE.csv as CSV with a header row."),
        QStringLiteral("FILE")};
    QCommandLineOption forget{QStringLiteral("forget-history"),
                              QStringLiteral("Remove every translation kept, without a question.")};
    QCommandLineOption keepNone{
        QStringLiteral("no-history"),
        QStringLiteral("Keep this translation out of the history. Translations are kept in "
                       "%1 unless %2 says [history] keep=false.")
            .arg(QDir::toNativeSeparators(DataFolderAsNamed() + QStringLiteral("/history.db")),
                 QDir::toNativeSeparators(SettingsFolderAsNamed() +
                                          QStringLiteral("/quorvane.conf")))};
};

// --limit's value: a whole number above 0.
std::optional<int> LimitOf(const QCommandLineParser &parser, const QCommandLineOption &limit) {
    // An unset --limit gives -1, not none, so only a value that is given and unreadable or below 1
    // fails: "5" gives 5, while "0", "-2" or "ten" give none.
    if (!parser.isSet(limit)) {
        return -1;
    }
    bool ok = false;
    const int value = parser.value(limit).toInt(&ok);
    return ok && value > 0 ? std::optional(value) : std::nullopt;
}

// The services that the option, else the environment, else the saved file, else the build
// chooses.
ChosenChain ChosenServicesOf(const QCommandLineParser &parser, const QCommandLineOption &option) {
    // An empty optional, not an empty string, tells ChosenServices that no --service was given.
    return ChosenServices(parser.isSet(option) ? std::optional(parser.value(option))
                                               : std::nullopt);
}

QString Description() {
    // QUORVANE_DEFAULT_SERVICE is joined to the text as an adjacent string literal at compile
    // time, so it has to expand to a string literal.
    QString description = QStringLiteral(
        "Translates between Japanese and Simplified Chinese through an outside translation "
        "service.\nWithout a direction, Quorvane opens its window.\n\nThe services (--service, "
        "else the environment's QUORVANE_SERVICE, else those chosen in the window, "
        "else " QUORVANE_DEFAULT_SERVICE "):");
    for (const Service *service : Services()) {
        description += QStringLiteral("\n  %1: %2").arg(service->name, service->summary);
        // Only a service with a key shape gets a key line; one whose key is not required is marked
        // ", if it wants one".
        if (!service->key.shape.isEmpty()) {
            description +=
                QStringLiteral("\n    key: %1, from %2 or --store-key %3%4")
                    .arg(service->key.shape, KeyVariable(*service), service->name,
                         service->key.required ? QString() : QStringLiteral(", if it wants one"));
        }
    }
    return description;
}

// Standard input to its end, less one final line end; none when it is no UTF-8 text: bytes
// that are no UTF-8, or a NUL.
std::optional<QString> ReadText(QIODevice &input) {
    // Reads all of the input at once; only one final line end goes, so "ab\n\n" becomes "ab\n" and
    // "ab\r\n" becomes "ab".
    QByteArray bytes = input.readAll();
    if (bytes.endsWith("\r\n")) {
        bytes.chop(2);
    } else if (bytes.endsWith('\n')) {
        bytes.chop(1);
    }
    // A stateless decoder reports an invalid sequence through hasError after this single call; a
    // NUL is valid UTF-8 and decodes without error, hence the separate test on the bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError() || bytes.contains('\0')) {
        return std::nullopt;
    }
    return text;
}

// Input that is no text is used nowhere: neither translated, nor kept, nor stored as a key.
int RefuseBinaryInput(QIODevice &errors) {
    // The status is NoTranslation rather than Usage: the options passed their checks before any
    // input was read.
    WriteLine(errors,
              QStringLiteral("Standard input is not UTF-8 text; nothing was done with it."));
    return ExitStatus::NoTranslation;
}

// The text: the words given, joined by spaces, else standard input; none for input that is no
// text.
std::optional<QString> TextOf(const QCommandLineParser &parser, QIODevice &input) {
    const QStringList words = parser.positionalArguments();
    // Words given always win, and standard input is then left unread: the arguments "a" and "b"
    // give "a b".
    return words.isEmpty() ? ReadText(input) : words.join(u' ');
}

// What the Secret Service did: `done` on standard output, or its error.
int ReportKeyStore(const QString &error, const QString &done, QIODevice &output,
                   QIODevice &errors) {
    // An empty error means success: `done` goes to output with Translated; otherwise the error
    // goes to errors with Unavailable.
    WriteLine(error.isEmpty() ? output : errors, error.isEmpty() ? done : error);
    return error.isEmpty() ? ExitStatus::Translated : ExitStatus::Unavailable;
}

// --store-key and --forget-key: the key never passes through an argument.
int ManageKey(const QCommandLineParser &parser, const KeyOptions &options, QIODevice &input,
              QIODevice &output, QIODevice &errors) {
    // UsageProblem has already refused both options at once, so when --store-key is unset,
    // --forget-key is the one given.
    const bool storing = parser.isSet(options.store);
    const QString name = parser.value(storing ? options.store : options.forget);
    const Service *service = ServiceNamed(name);
    // An unknown name and a service that takes no key are both refused before anything is read.
    if (!service || service->key.shape.isEmpty()) {
        WriteLine(errors, QStringLiteral("No service '%1' takes a key.").arg(name));
        return ExitStatus::Usage;
    }
    // Forgetting reads no input; the optional then holds an empty string, so only a key being
    // stored can be refused as binary.
    const std::optional<QString> typed = storing ? ReadText(input) : QString();
    if (!typed) {
        return RefuseBinaryInput(errors);
    }
    // Surrounding spaces and line breaks are dropped, so a key pasted with a trailing newline is
    // kept without it.
    const QString key = typed->trimmed();
    // Only a key being stored is checked against the service's key rules; forgetting checks
    // nothing here.
    if (const QString problem = storing ? KeyProblem(*service, key) : QString();
        !problem.isEmpty()) {
        WriteLine(errors, problem);
        return ExitStatus::Usage;
    }
    // The Secret Service is asked about only after the name and key pass, so a bad name or key is
    // reported even on a machine without it.
    if (!SecretServiceRuns()) {
        WriteLine(errors, NoSecretServiceMessage());
        return ExitStatus::Unavailable;
    }
    if (!storing) {
        return ReportKeyStore(ForgetKey(name),
                              QStringLiteral("No key of %1 is kept any longer.").arg(name), output,
                              errors);
    }
    return ReportKeyStore(StoreKey(name, key),
                          QStringLiteral("The key of %1 is kept in %2.").arg(name, KeyStoreName()),
                          output, errors);
}

// Every option of a run from a terminal, and the parser that reads them.
struct CommandOptions {
    CommandOptions();

    bool isSet(const QCommandLineOption &option) const { return parser.isSet(option); }
    // Counts rather than tests, so UsageProblem can tell no direction from more than one.
    int directionsGiven() const {
        return int(isSet(directions.ja2ch)) + int(isSet(directions.ch2ja)) +
               int(isSet(directions.automatic));
    }
    // --history, --export-history and --forget-history.
    int historyModesGiven() const {
        return int(isSet(history.show)) + int(isSet(history.exportTo)) + int(isSet(history.forget));
    }
    bool speaks() const { return isSet(speaking.speak) || isSet(speaking.speakTo); }
    AnswerForm answerForm() const {
        return isSet(comparing.json) ? AnswerForm::Json : AnswerForm::Text;
    }
    // The direction given, or the text's for --auto.
    TranslateDirection directionOf(const QString &text) const {
        // Reaches DirectionOfText only for --auto, since UsageProblem admits exactly one direction
        // before any caller gets here.
        return isSet(directions.ja2ch)   ? TranslateDirection::Ja2Ch
               : isSet(directions.ch2ja) ? TranslateDirection::Ch2Ja
                                         : DirectionOfText(text);
    }

    // Declared first, so it is built before every option and before help and version, which the
    // constructor's initializers make through it.
    QCommandLineParser parser;
    const Directions directions;
    const QCommandLineOption service = ServiceOption();
    const QCommandLineOption selection = SelectionOption();
    const QCommandLineOption screenArea = ScreenAreaOption();
    const QCommandLineOption services = ServicesOption();
    const KeyOptions keys;
    const CompareOptions comparing;
    const QCommandLineOption readings = ReadingsOption();
    const HistoryOptions history;
    const SpeakOptions speaking;
    // help and version are declared last, so AddOptionsThenHelp, running in help's initializer,
    // finds every option above already built; version is then added after help.
    const QCommandLineOption help;
    const QCommandLineOption version;

private:
    QCommandLineOption AddOptionsThenHelp();
};

CommandOptions::CommandOptions() : help(AddOptionsThenHelp()), version(parser.addVersionOption()) {
    // Added in the body, after the initializers have added every option, help and version.
    parser.addPositionalArgument(
        QStringLiteral("text"),
        QStringLiteral("The text, its words joined by spaces; without it, standard input."),
        QStringLiteral("[TEXT...]"));
}

QCommandLineOption CommandOptions::AddOptionsThenHelp() {
    parser.setApplicationDescription(Description());
    // --help lists the options in this order.
    parser.addOptions({directions.ja2ch, directions.ch2ja, directions.automatic, comparing.compare,
                       readings, comparing.json, speaking.speak, speaking.speakTo, service,
                       selection, screenArea, services, keys.store, keys.forget, history.show,
                       history.limit, history.exportTo, history.forget, history.keepNone});
    return parser.addHelpOption();
}

// Why the history's options given do not go together, or "".
QString HistoryUsageProblem(const CommandOptions &options) {
    // Each history mode stands alone: a second mode, a direction, --compare, --readings,
    // --no-history or --service given with it is refused.
    const bool showing = options.isSet(options.history.show);
    if (options.historyModesGiven() > 1 || options.directionsGiven() > 0 ||
        options.isSet(options.comparing.compare) || options.isSet(options.readings) ||
        options.isSet(options.history.keepNone) || options.isSet(options.service)) {
        return QStringLiteral(
            "--history, --export-history and --forget-history each go without a direction, "
            "a service or the other two.");
    }
    // Only --history takes a search text, --json and --limit; the other two modes take none of
    // them.
    if (!showing &&
        (options.isSet(options.comparing.json) || options.isSet(options.history.limit) ||
         !options.parser.positionalArguments().isEmpty())) {
        return QStringLiteral(
            "--export-history and --forget-history take no text, --json or --limit.");
    }
    // With --history, a --limit that is given must read as a whole number above 0; checking it
    // here lets RunHistoryMode take LimitOf's value without testing it.
    if (showing && !LimitOf(options.parser, options.history.limit)) {
        return QStringLiteral("--limit takes a whole number above 0.");
    }
    return {};
}

// Why the options given do not go together, or "".
QString UsageProblem(const CommandOptions &options) {
    // A terminal run from main gets here only when WindowRunOf refused the arguments, so a window
    // option here came with a direction, text, a terminal option or another window request, and is
    // refused whatever else is set.
    for (const QCommandLineOption *windowOption :
         {&options.selection, &options.screenArea, &options.services}) {
        if (options.isSet(*windowOption)) {
            return QStringLiteral(
                       "--%1 takes no direction and no text, and no other request of "
                       "the window.")
                .arg(windowOption->names().front());
        }
    }
    // Key management is checked before the direction, so --store-key and --forget-key need none;
    // nothing else given with them is examined.
    if (options.isSet(options.keys.store) || options.isSet(options.keys.forget)) {
        return options.isSet(options.keys.store) && options.isSet(options.keys.forget)
                   ? QStringLiteral("Store a key or forget it, not both.")
                   : QString();
    }
    const bool comparing = options.isSet(options.comparing.compare);
    const bool reading = options.isSet(options.readings);
    if (comparing && reading) {
        return QStringLiteral("Compare or show readings, not both.");
    }
    // --json alone, or with only a direction, is refused.
    if (options.isSet(options.comparing.json) && !comparing && !reading &&
        !options.isSet(options.history.show)) {
        return QStringLiteral("--json goes with --compare, --readings or --history.");
    }
    // History modes follow their own rules and skip the direction check below.
    if (options.historyModesGiven() > 0) {
        return HistoryUsageProblem(options);
    }
    // Reached only without a history mode, so --limit without --history is refused here.
    if (options.isSet(options.history.limit)) {
        return QStringLiteral("--limit goes with --history.");
    }
    // Exactly one direction: none and two or three get different messages.
    if (const int given = options.directionsGiven(); given != 1) {
        return given == 0 ? QStringLiteral("Choose a direction: --ja2ch, --ch2ja or --auto.")
                          : QStringLiteral("Choose one direction only.");
    }
    // Reading aloud works offline, as its help says, so --service, --compare and --readings are
    // refused with it.
    if (options.speaks() && (comparing || reading || options.isSet(options.service))) {
        return QStringLiteral(
            "--speak only reads aloud: it takes no --compare, --readings or --service.");
    }
    // The suffix test ignores case: "out.WAV" passes and "out.mp3" fails.
    if (options.isSet(options.speaking.speakTo) &&
        !options.parser.value(options.speaking.speakTo)
             .endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive)) {
        return QStringLiteral(
            "--speak-to writes WAV only: the file's name ends in .wav (convert it with ffmpeg "
            "or sox for another form).");
    }
    return {};
}

// Writes the message as a line on errors and ends with the Usage status.
int UsageError(QIODevice &errors, const QString &message) {
    WriteLine(errors, message);
    return ExitStatus::Usage;
}

// --history, --export-history or --forget-history.
int RunHistoryMode(const CommandOptions &options, QIODevice &output, QIODevice &errors) {
    // UsageProblem has left only one mode, so the first one set is the one given; --history is the
    // case that remains.
    if (options.isSet(options.history.exportTo)) {
        return ExportHistory(options.parser.value(options.history.exportTo), output, errors);
    }
    if (options.isSet(options.history.forget)) {
        return ForgetHistory(output, errors);
    }
    // The dereference holds because HistoryUsageProblem refused a bad --limit, and an unset one
    // arrives as -1; with no words, the search text is empty.
    return PrintHistory(options.parser.positionalArguments().join(u' '),
                        *LimitOf(options.parser, options.history.limit),
                        options.isSet(options.comparing.json), output, errors);
}

// A translation, or with --compare the chain's answers side by side.
int TranslateWithOptions(const CommandOptions &options, QIODevice &input, QIODevice &output,
                         QIODevice &errors, const FetchContext &context) {
    // A settings problem is written first as a warning, and the run goes on if a chain was still
    // chosen.
    const ChosenChain chosen = ChosenServicesOf(options.parser, options.service);
    if (!chosen.settingsProblem.isEmpty()) {
        WriteLine(errors, chosen.settingsProblem);
    }
    if (!chosen.chain.chain) {
        return UsageError(errors, chosen.chain.error);
    }
    // Keys are added before standard input is read, so a missing key fails the run with its input
    // unread.
    const KeyedChain keyed = WithKeys(*chosen.chain.chain);
    if (!keyed.chain.chain) {
        WriteLine(errors, keyed.chain.error);
        return keyed.failureStatus;
    }
    const std::optional<QString> given = TextOf(options.parser, input);
    if (!given) {
        return RefuseBinaryInput(errors);
    }
    const QString &text = *given;
    // Nothing but spaces and line breaks is no text to translate either.
    if (text.trimmed().isEmpty()) {
        return UsageError(errors, EmptyInputMessage());
    }
    // The direction comes from the whole text, so --auto judges exactly what is sent.
    const TranslateDirection direction = options.directionOf(text);
    const JobSettings settings{context.limits, context.certificateAuthorities};
    // Opened while the services answer, and written when the run ends.
    std::optional<TerminalHistory> kept;
    // History is kept unless --no-history is given or ReadHistoryKeeping says no; otherwise `kept`
    // stays empty and `keeping` is null.
    if (!options.isSet(options.history.keepNone) && ReadHistoryKeeping()) {
        kept.emplace(errors);
    }
    History *const keeping = kept ? &kept->store() : nullptr;
    // --compare asks the whole chain and prints each answer; otherwise TranslateOnTerminal runs,
    // the only one of the two that is also given errors.
    if (options.isSet(options.comparing.compare)) {
        return CompareOnTerminal(text, direction, keyed, settings, options.answerForm(), output,
                                 keeping);
    }
    return TranslateOnTerminal(text, direction, keyed, settings, output, errors, keeping);
}

}  // namespace

int RunCommandLine(const QStringList &arguments, QIODevice &input, QIODevice &output,
                   QIODevice &errors, const FetchContext &context, const PlayAloud &play) {
    // Checks run in a fixed order, and help and version are answered before any usage rule, so
    // --help with conflicting options still prints the help.
    CommandOptions options;
    // A parse failure, such as an unknown option or a missing value, ends with the parser's own
    // message.
    if (!options.parser.parse(arguments)) {
        return UsageError(errors, options.parser.errorText());
    }
    if (options.isSet(options.help)) {
        output.write(options.parser.helpText().toUtf8());
        return ExitStatus::Translated;
    }
    if (options.isSet(options.version)) {
        WriteLine(output, QStringLiteral("Quorvane " QUORVANE_VERSION));
        return ExitStatus::Translated;
    }
    if (const QString problem = UsageProblem(options); !problem.isEmpty()) {
        return UsageError(errors, problem);
    }
    // Keys, then history modes, then translation: each branch returns, so only one of them runs.
    if (options.isSet(options.keys.store) || options.isSet(options.keys.forget)) {
        return ManageKey(options.parser, options.keys, input, output, errors);
    }
    if (options.historyModesGiven() > 0) {
        return RunHistoryMode(options, output, errors);
    }
    // Translation and comparison read their text inside TranslateWithOptions; reading aloud and
    // readings read it here.
    if (!options.speaks() && !options.isSet(options.readings)) {
        return TranslateWithOptions(options, input, output, errors, context);
    }
    const std::optional<QString> text = TextOf(options.parser, input);
    if (!text) {
        return RefuseBinaryInput(errors);
    }
    // Only the direction's source language matters here: as the options' help says, --ja2ch reads
    // Japanese and --ch2ja reads Chinese.
    const TextLanguage language = SourceLanguage(options.directionOf(*text));
    if (options.speaks()) {
        // The --speak-to value is empty when only --speak is given; `play` is handed on alongside
        // it.
        return SpeakOnTerminal(*text, language, options.parser.value(options.speaking.speakTo),
                               play, errors);
    }
    return ReadingsOnTerminal(*text, language, options.answerForm(), output, errors);
}

std::optional<WindowRun> WindowRunOf(const QStringList &arguments) {
    // A parser with the window's options only: a direction, --compare or any other option is
    // unknown to it and fails the parse.
    QCommandLineParser parser;
    const QCommandLineOption serviceOption = ServiceOption();
    const QCommandLineOption selection = SelectionOption();
    const QCommandLineOption screenArea = ScreenAreaOption();
    const QCommandLineOption services = ServicesOption();
    parser.addOptions({serviceOption, selection, screenArea, services});
    // Any text also means a run from the terminal.
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        return std::nullopt;
    }
    // Each request option maps to its WindowRequest; when none is set, the request stays Show.
    const std::pair<const QCommandLineOption *, WindowRequest> requests[] = {
        {&selection, WindowRequest::TranslateSelection},
        {&screenArea, WindowRequest::TranslateScreenArea},
        {&services, WindowRequest::ChooseServices}};
    WindowRequest request = WindowRequest::Show;
    int given = 0;
    for (const auto &[option, asked] : requests) {
        if (parser.isSet(*option)) {
            request = asked;
            ++given;
        }
    }
    // Two requests at once give no window run, so the arguments go to the terminal path, where
    // UsageProblem gives the refusal.
    if (given > 1) {
        return std::nullopt;
    }
    // The run is returned even when no chain was chosen, and main reports the chain's error; the
    // raw --service value, empty when unset, travels along for a hand-over to a running window.
    ChosenChain chosen = ChosenServicesOf(parser, serviceOption);
    return WindowRun{std::move(chosen.chain), request, std::move(chosen.settingsProblem),
                     chosen.origin, parser.value(serviceOption)};
}

bool MayHoldQtOptions(const QStringList &arguments) {
    // The first argument, the program's name, is skipped, so the list must hold at least one
    // element. An argument counts when it has more than two characters, a dash and then a letter:
    // "-platform" counts, while "--ja2ch" and "-x" do not.
    return std::any_of(arguments.cbegin() + 1, arguments.cend(), [](const QString &argument) {
        return argument.size() > 2 && argument[0] == u'-' && argument[1].isLetter();
    });
}

}  // namespace quorvane
