/*
 * Runs a translation, or a comparison of services, from the command line and turns the result into
 * output text and an exit status. TranslateOnTerminal starts a TranslationJob, writes each new
 * stretch of the translation as the job's arrived signal brings it, and waits in a local event
 * loop for finished before it reports a failure on the error device. CompareOnTerminal runs a
 * Comparison, turns each finished service into an Answer, writes it as a text card or a JSON line,
 * and feeds it to a Tally whose status the run returns once done is emitted. Both add successful
 * translations to the history when one is given.
 */
#include "cli/TerminalTranslation.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <optional>

#include "common/ExitStatus.h"
#include "common/RuntimeError.h"
#include "translation/Comparison.h"
#include "translation/Messages.h"

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {

// Runs an event loop until `sender` emits `signal`.
template <typename Sender, typename Signal>
void WaitFor(const Sender &sender, Signal signal) {
    QEventLoop loop;
    // The connection is made before exec starts, and the loop returns at the first emission after
    // that.
    QObject::connect(&sender, signal, &loop, &QEventLoop::quit);
    loop.exec();
}

// The terminal's words for a result without a translation: the message, then why, a line each.
QStringList FailureLines(const TranslateResult &result, const ServiceChain &chain,
                         const QString &keyStoreError) {
    QStringList lines{WordsOf(result, chain, MessageReader::Terminal).message};
    // A missing key is explained by the key store's error, which may be empty; an empty cause adds
    // no second line.
    const QString why =
        result.outcome == TranslateOutcome::NoKey ? keyStoreError : FailureCause(result, chain);
    if (!why.isEmpty()) {
        lines.append(why);
    }
    return lines;
}

// Maps each outcome to its sysexits status. NoTranslation breaks out of the switch to the final
// return, 65.
int StatusOf(TranslateOutcome outcome) {
    switch (outcome) {
        case TranslateOutcome::Translated:
            return ExitStatus::Translated;
        case TranslateOutcome::NoKey:
            return ExitStatus::NoKey;
        case TranslateOutcome::NoData:
            return ExitStatus::Unavailable;
        case TranslateOutcome::Refused:
            return ExitStatus::Refused;
        case TranslateOutcome::KeyRefused:
            return ExitStatus::KeyRefused;
        case TranslateOutcome::NoTranslation:
            break;
    }
    return ExitStatus::NoTranslation;
}

// The words of the outcome for a program that reads the answers.
QString OutcomeName(TranslateOutcome outcome) {
    // Translated maps to "no-translation" too, but AnswerOf sets an outcome only when it is not
    // Translated, so JsonLine never names it.
    switch (outcome) {
        case TranslateOutcome::NoKey:
            return u"no-key"_s;
        case TranslateOutcome::NoData:
            return u"no-data"_s;
        case TranslateOutcome::KeyRefused:
            return u"key-refused"_s;
        case TranslateOutcome::Refused:
            return u"refused"_s;
        case TranslateOutcome::Translated:
        case TranslateOutcome::NoTranslation:
            break;
    }
    return u"no-translation"_s;
}

// The runtime error that ended a job, as the terminal reports it.
QString RuntimeErrorMessage(const std::exception_ptr &error) {
    // Rethrows to get the RuntimeError back, then fills its number and description into the
    // terminal's message.
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeError &runtimeError) {
        return u"运行时错误 '%1': %2"_s.arg(runtimeError.number()).arg(runtimeError.description());
    }
}

// One service's answer in a comparison.
struct Answer {
    // Filled by ChainNames on a chain of this one service, so it reads like a --service value.
    QString service;  // as --service writes it
    qint64 milliSeconds = 0;
    // Set only for a Translated result. An answer with neither a translation nor an outcome is a
    // runtime error, and Tally counts it as one.
    std::optional<QString> translation{};
    // Without a translation: what happened (none for a runtime error), the terminal's words on
    // it, a line each, and the cause alone.
    std::optional<TranslateOutcome> outcome{};
    QStringList why{};
    QString reason{};
};

Answer AnswerOf(const Comparison &comparison, qsizetype index, const QString &keyStoreError) {
    // A chain of this service alone, so that its name and failure words speak of this service and
    // not the whole chain.
    const ServiceChain alone{comparison.service(index)};
    Answer answer{.service = ChainNames(alone), .milliSeconds = comparison.milliSeconds(index)};
    // A runtime error is checked first, and the result is not read at all in that case.
    if (const std::exception_ptr error = comparison.error(index)) {
        answer.why = {RuntimeErrorMessage(error)};
        answer.reason = answer.why.front();
        return answer;
    }
    const TranslateResult &result = comparison.result(index);
    if (result.outcome == TranslateOutcome::Translated) {
        // A Translated result with no text still counts as a translation, with an empty string.
        answer.translation = result.translation.value_or(QString());
        return answer;
    }
    answer.outcome = result.outcome;
    answer.why = FailureLines(result, alone, keyStoreError);
    // The reason is the result's own where it has one, else the first failure line, which is the
    // message.
    answer.reason = result.reason.isEmpty() ? answer.why.front() : result.reason;
    return answer;
}

double Seconds(const Answer &answer) {
    // For example, 1234 ms gives 1.234; the text card prints it as "1.23", while JSON keeps the
    // full double.
    return double(answer.milliSeconds) / 1000.0;
}

QByteArray TextCard(const Answer &answer) {
    if (answer.translation) {
        return u"== %1 (%2 s)\n%3\n"_s
            .arg(answer.service, QString::number(Seconds(answer), 'f', 2), *answer.translation)
            .toUtf8();
    }
    // A failure card has no time: "== NAME: " followed by the message and any cause, a line each.
    return (u"== "_s + answer.service + u": "_s + answer.why.join(u'\n') + u'\n').toUtf8();
}

QByteArray JsonLine(const Answer &answer) {
    QJsonObject object{{u"service"_s, answer.service}, {u"seconds"_s, Seconds(answer)}};
    if (answer.translation) {
        object.insert(u"translation"_s, *answer.translation);
    } else {
        object.insert(u"outcome"_s,
                      answer.outcome ? OutcomeName(*answer.outcome) : u"runtime-error"_s);
        object.insert(u"reason"_s, answer.reason);
    }
    // Compact JSON has no line end, so one is added to put each answer on a line of its own.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The run's status from the answers so far: a translation wins; else a runtime error, else the
// worst outcome, as a chain of these services would report it.
class Tally {
public:
    void Add(const Answer &answer) {
        mTranslated = mTranslated || answer.translation.has_value();
        mRuntimeFailure = mRuntimeFailure || (!answer.translation && !answer.outcome);
        if (answer.outcome) {
            // The worst outcome is the greatest in the declared order of TranslateOutcome.
            mWorst = std::max(mWorst, *answer.outcome);
        }
    }
    // Precedence example: one service translated and another hit a runtime error gives 0. A
    // runtime error with only refusals gives 70.
    int Status() const {
        return mTranslated       ? ExitStatus::Translated
               : mRuntimeFailure ? ExitStatus::RuntimeFailure
                                 : StatusOf(mWorst);
    }

private:
    bool mTranslated = false;
    bool mRuntimeFailure = false;
    // With no answer added, Status gives NoKey's status, 78.
    TranslateOutcome mWorst = TranslateOutcome::NoKey;
};

}  // namespace

void WriteLine(QIODevice &device, const QString &text) {
    device.write((text + u'\n').toUtf8());
}

int TranslateOnTerminal(const QString &text, TranslateDirection direction, const KeyedChain &keyed,
                        const JobSettings &settings, QIODevice &output, QIODevice &errors,
                        History *history) {
    // Dereferenced without a check, so the caller must pass a KeyedChain whose chain holds a
    // value.
    const ServiceChain &chain = *keyed.chain.chain;
    const TranslationJob job(text, direction, chain, settings);
    // The translation goes out as it arrives; a failure after a beginning ends its line.
    qsizetype written = 0;
    // Each arrival carries the whole text so far, and only the part after `written` is sent. For
    // example, "你" and then "你好" write "你" and then "好". The count is in UTF-16 units.
    QObject::connect(&job, &TranslationJob::arrived, [&](const QString &soFar) {
        output.write(QStringView(soFar).sliced(written).toUtf8());
        written = soFar.size();
    });
    WaitFor(job, &TranslationJob::finished);
    const TranslateResult &result = job.result();
    if (job.error() || result.outcome != TranslateOutcome::Translated) {
        // Ends a partly streamed translation so that the error output does not run on from it.
        if (written > 0) {
            output.write("\n");
        }
        // A runtime error wins over the result and gives 70.
        if (job.error()) {
            WriteLine(errors, RuntimeErrorMessage(job.error()));
            return ExitStatus::RuntimeFailure;
        }
        WriteLine(errors, FailureLines(result, chain, keyed.keyStoreError).join(u'\n'));
        return StatusOf(result.outcome);
    }
    const QString translation = result.translation.value_or(QString());
    // A chain whose services do not stream gives its translation whole.
    if (written == 0) {
        output.write(translation.toUtf8());
    }
    output.write("\n");
    if (history) {
        history->Add(EntryOfNow(direction, result.service, text, translation));
    }
    // Only a chain of several services writes the result's accounts to errors, a line each.
    if (chain.size() > 1) {
        WriteLine(errors, result.accounts.join(u'\n'));
    }
    return ExitStatus::Translated;
}

int CompareOnTerminal(const QString &text, TranslateDirection direction, const KeyedChain &keyed,
                      const JobSettings &settings, AnswerForm form, QIODevice &output,
                      History *history) {
    const Comparison comparison(text, direction, *keyed.chain.chain, settings);
    Tally tally;
    // Each finished signal carries the index of one service, and its answer is written at once, in
    // the order the signals come.
    QObject::connect(&comparison, &Comparison::finished, [&](qsizetype index) {
        const Answer answer = AnswerOf(comparison, index, keyed.keyStoreError);
        tally.Add(answer);
        if (history && answer.translation) {
            // The history records the service's bare name, while the answer shows the --service
            // spelling.
            history->Add(EntryOfNow(direction, comparison.service(index).service->name.toString(),
                                    text, *answer.translation));
        }
        output.write(form == AnswerForm::Json ? JsonLine(answer) : TextCard(answer));
    });
    WaitFor(comparison, &Comparison::done);
    return tally.Status();
}

}  // namespace quorvane
