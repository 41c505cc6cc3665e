/*
 * Translates a text through a chain of services, splitting it into pieces that fit each service's
 * bounds and batching pieces into requests. ChainTranslation walks the chain: a batch a service
 * fails hands just that stretch of text to later services, while a refusal, a missing key or a
 * timeout passes the service over for the rest of the text. Ask tries a service's endpoints in
 * order within one deadline, skipping hosts that timed out and endpoints EndpointRests holds at
 * rest after a refusal. Translated text reaches the sink as it is joined, or as it streams in, and
 * the result carries an account of each service.
 */
#include "translation/TranslateRequest.h"

#include <QUrl>
#include <algorithm>

#include "translation/TextPieces.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

// The longest query value of one piece: what the longest request address leaves of the bound.
qsizetype PieceBudget(const ServiceChoice &service, TranslateDirection direction) {
    const qsizetype bound = service.service->maxAddressBytes;
    // A service without an address bound gives 0, which leaves the pieces unbounded by the
    // address.
    if (bound == 0) {
        return 0;
    }
    qsizetype longestEmpty = 0;
    for (const Endpoint &endpoint : service.service->endpoints) {
        // Each endpoint's address is built around one empty text, and the longest is kept so that
        // a piece fits every endpoint.
        const QString url = service.RequestOf(endpoint, {QString()}, direction).url;
        longestEmpty = std::max(longestEmpty, url.toUtf8().size());
    }
    // A bound of 2000 bytes and a longest empty address of 180 leave 1820; the result is at least
    // 1, so a long address never turns into 0, which would mean no bound.
    return std::max<qsizetype>(bound - longestEmpty, 1);
}

qsizetype CostOf(const QString &text, qsizetype (*cost)(char32_t)) {
    qsizetype total = 0;
    // Each code point counts once, so a surrogate pair is costed as one character.
    for (const char32_t c : text.toUcs4()) {
        total += cost(c);
    }
    return total;
}

TextPieces PiecesFor(const QString &text, const ServiceChoice &service,
                     TranslateDirection direction) {
    const BatchRule &batch = service.service->batch;
    if (batch.cost) {
        // A service with a cost function splits by that cost, leaving room for one piece's joining
        // cost: maxSize 5000 and costPerText 3 leave pieces of up to 4997.
        return SplitText(text, {batch.maxSize - batch.costPerText, batch.cost, batch.linePerText});
    }
    // Otherwise pieces are bounded by what the longest address leaves, measured in the service's
    // query encoding.
    return SplitText(text, PieceBudget(service, direction), service.service->encoding);
}

// Where the pieces that share a request with the piece `first` end.
qsizetype BatchEnd(const TextPieces &pieces, qsizetype first, const BatchRule &rule) {
    // The first piece always goes, even when it alone is over maxSize.
    qsizetype end = first + 1;
    const auto costOf = [&rule](const TextPiece &piece) {
        // Without a cost function each piece costs 0, so only maxTexts limits the batch.
        return rule.cost ? CostOf(piece.text, rule.cost) + rule.costPerText : 0;
    };
    qsizetype size = costOf(pieces.pieces[first]);
    // With maxTexts 3, maxSize 100 and pieces costing 40 each, the first two make 80 and a third
    // would make 120, so the batch ends at first + 2.
    while (end < pieces.pieces.size() && end - first < rule.maxTexts) {
        const qsizetype next = costOf(pieces.pieces[end]);
        if (rule.maxSize > 0 && size + next > rule.maxSize) {
            break;
        }
        size += next;
        ++end;
    }
    return end;
}

QString StatusReason(const HttpAnswer &answer) {
    const QString status = u"HTTP %1"_s.arg(answer.status);
    // A redirect names its target in place of the empty-answer note, as "HTTP 302 -> " followed by
    // the target.
    if (!answer.redirect.isEmpty()) {
        return status + u" -> "_s + answer.redirect;
    }
    return answer.body.isEmpty() ? status + u", empty answer"_s : status;
}

TranslateOutcome FailureOutcome(Refusal refusal, const HttpAnswer &answer) {
    switch (refusal) {
        case Refusal::ForNow:
            return TranslateOutcome::Refused;
        case Refusal::Key:
            return TranslateOutcome::KeyRefused;
        case Refusal::None:
            break;
    }
    // With no refusal, an empty body counts as no data, and a body that held no translation counts
    // as no translation.
    return answer.body.isEmpty() ? TranslateOutcome::NoData : TranslateOutcome::NoTranslation;
}

// What one request gave: its outcome, and on success one translation per text.
struct Answered {
    TranslateResult result;
    QStringList translations{};
    qsizetype streamed = 0;  // of the first translation, what the sink got while it arrived
};

Answered ReadAnswer(const Endpoint &endpoint, const HttpAnswer &answer, qsizetype texts) {
    Answered read;
    // A failed exchange leaves the outcome at TranslateResult's default and carries only the
    // fetch's failure text and its timeout flag.
    if (!answer.received) {
        read.result.reason = answer.failure;
        read.result.timedOut = answer.timedOut;
        return read;
    }
    read.result.page = answer.text;
    std::optional<QStringList> translations = endpoint.translations(answer);
    // A count mismatch is a failure even when a list was read: three texts answered with two
    // translations give the reason "2 translations of 3 texts".
    if (translations && translations->size() == texts) {
        read.result.outcome = TranslateOutcome::Translated;
        read.translations = *std::move(translations);
        return read;
    }
    TranslateResult &result = read.result;
    result.serviceError = endpoint.errorText(answer);
    // The reason prefers the service's own words, then a count mismatch, then the HTTP status.
    result.reason = !result.serviceError.isEmpty() ? result.serviceError
                    : translations
                        ? u"%1 translations of %2 texts"_s.arg(translations->size()).arg(texts)
                        : StatusReason(answer);
    result.outcome = FailureOutcome(endpoint.refusal(answer), answer);
    return read;
}

bool PassesOver(const TranslateResult &result) {
    // These outcomes skip the service for the rest of the text; any other failure only sends its
    // one batch elsewhere.
    return result.outcome == TranslateOutcome::Refused ||
           result.outcome == TranslateOutcome::KeyRefused ||
           result.outcome == TranslateOutcome::NoKey || result.timedOut;
}

// Where a request goes, without anything of the request itself: scheme, host and port.
QString AddressOf(const QString &url) {
    // User info, path, query and fragment are dropped, so a key or text carried in the URL stays
    // out of the result's asked address.
    return QUrl(url)
        .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                  QUrl::RemoveFragment)
        .toString();
}

QString HostOf(const QString &root) {
    return QUrl(root).authority();
}

const TranslateResult &Worse(const TranslateResult &one, const TranslateResult &other) {
    // The larger outcome in the enum's order wins, and a tie goes to `other`.
    return other.outcome >= one.outcome ? other : one;
}

// One press through the chain: what each service said, and which services are passed over.
class ChainTranslation {
public:
    ChainTranslation(const ServiceChain &chain, TranslateDirection direction,
                     const FetchContext &context, EndpointRests &rests, const TextSink &sink)
        : mChain(chain),
          mDirection(direction),
          mContext(context),
          mRests(rests),
          mSink(sink),
          mPassedOver(chain.size()),
          mAnswered(chain.size(), false),
          mReasons(chain.size()) {
        for (qsizetype s = 0; s < chain.size(); ++s) {
            // A service that needs a key and has none is passed over before any request, with a
            // NoKey result that From can report.
            if (NeedsKey(*chain[s].service) && chain[s].key.isEmpty()) {
                mPassedOver[s] = TranslateResult{.outcome = TranslateOutcome::NoKey,
                                                 .reason = u"no key"_s,
                                                 .service = chain[s].service->name.toString()};
                mReasons[s] = mPassedOver[s]->reason;
            }
        }
    }

    // `text` through the first service from `first` on that is not passed over, which hands on
    // what it does not translate.
    TranslateResult From(const QString &text, qsizetype first) {
        // With no service left to ask, the result is this NoKey, or the worst passed-over result
        // if that ranks higher.
        TranslateResult worst{.outcome = TranslateOutcome::NoKey};
        for (qsizetype s = first; s < mChain.size(); ++s) {
            if (mPassedOver[s]) {
                worst = Worse(worst, *mPassedOver[s]);
                continue;
            }
            TranslateResult through = Through(text, s);
            // Only the first service not passed over is tried here; Through hands its failed
            // stretches on to later services itself, so a failure is already the answer of the
            // rest of the chain and is only ranked against those passed over.
            return through.outcome == TranslateOutcome::Translated ? through
                                                                   : Worse(worst, through);
        }
        return worst;
    }

    QStringList Accounts() const {
        QStringList accounts;
        for (qsizetype s = 0; s < mChain.size(); ++s) {
            const QString name = mChain[s].service->name.toString();
            // A service that answered some batch is listed as answered, with its last failure
            // after "then" if a later batch failed, as "name: answered, then HTTP 503"; one with
            // neither an answer nor a reason is left out.
            if (mAnswered[s]) {
                accounts.append(mReasons[s].isEmpty()
                                    ? name + u": answered"_s
                                    : name + u": answered, then "_s + mReasons[s]);
            } else if (!mReasons[s].isEmpty()) {
                accounts.append(name + u": "_s + mReasons[s]);
            }
        }
        return accounts;
    }

    // Unlike Accounts, this lists only services with a failure reason, whether or not they also
    // answered.
    QStringList Fallbacks() const {
        QStringList fallbacks;
        for (qsizetype s = 0; s < mChain.size(); ++s) {
            if (!mReasons[s].isEmpty()) {
                fallbacks.append(mChain[s].service->name.toString() + u": "_s + mReasons[s]);
            }
        }
        return fallbacks;
    }

private:
    bool Cancelled() const { return mContext.cancellation && mContext.cancellation->IsCancelled(); }

    // Whether a later service of the chain may still be asked.
    bool LaterInPlay(qsizetype s) const {
        // A service is in play while it is not passed over; when none after `s` is, Ask has one
        // resting endpoint of `s` tried anyway.
        return std::any_of(mPassedOver.cbegin() + s + 1, mPassedOver.cend(),
                           [](const std::optional<TranslateResult> &over) { return !over; });
    }

    // `text` through the service `s`: a request that it does not translate goes on to the
    // later services. A failure that passes it over ends it, and the rest of the text goes on.
    TranslateResult Through(const QString &text, qsizetype s) {
        const TextPieces pieces = PiecesFor(text, mChain[s], mDirection);
        // The splitter's leading text goes into the translation and to the sink unchanged, before
        // any piece.
        TranslateResult whole{.outcome = TranslateOutcome::Translated,
                              .translation = pieces.leading};
        Emit(pieces.leading);
        // offset tracks where the next batch starts in the original text, so a failing batch can
        // hand exactly its stretch, or all that is left, to later services.
        qsizetype offset = pieces.leading.size();
        for (qsizetype first = 0; first < pieces.pieces.size();) {
            const qsizetype end = BatchEnd(pieces, first, mChain[s].service->batch);
            QStringList texts;
            qsizetype length = 0;
            for (qsizetype i = first; i < end; ++i) {
                texts.append(pieces.pieces[i].text);
                // The length spans the batch's texts and the separators between them but not the
                // last separator, which is counted when offset moves on.
                length += pieces.pieces[i].text.size() +
                          (i + 1 < end ? pieces.pieces[i].separator.size() : 0);
            }
            Answered answered = Ask(texts, s);
            if (answered.result.outcome != TranslateOutcome::Translated) {
                mReasons[s] = answered.result.reason;
                // After a cancellation the failure is returned at once and no later service is
                // asked.
                if (Cancelled()) {
                    return answered.result;
                }
                // Passing over records the failure, so later batches and later From calls skip
                // this service. The whole text from this batch on goes down the chain, and
                // translations already made stay in front.
                if (PassesOver(answered.result)) {
                    mPassedOver[s] = answered.result;
                    TranslateResult rest = From(text.mid(offset), s + 1);
                    return rest.outcome == TranslateOutcome::Translated
                               ? Joined(std::move(whole), rest)
                               : Worse(answered.result, rest);
                }
                // Any other failure sends only this batch's stretch on, and this service keeps the
                // batches after it.
                const TranslateResult elsewhere = From(text.mid(offset, length), s + 1);
                if (elsewhere.outcome != TranslateOutcome::Translated) {
                    return Worse(answered.result, elsewhere);
                }
                // The stretch handed on excluded the batch's last separator, so the source
                // separator is added after its translation.
                whole = Joined(std::move(whole), elsewhere);
                *whole.translation += pieces.pieces[end - 1].separator;
                Emit(pieces.pieces[end - 1].separator);
            } else {
                mAnswered[s] = true;
                for (qsizetype i = first; i < end; ++i) {
                    const QString translation = answered.translations[i - first];
                    *whole.translation += translation + pieces.pieces[i].separator;
                    // Part of the first translation already reached the sink while it streamed, so
                    // only the rest is emitted; streamed counts only the first translation.
                    Emit(translation.mid(i == first ? answered.streamed : 0) +
                         pieces.pieces[i].separator);
                }
                // The page of the latest answered batch is kept.
                whole.page = std::move(answered.result.page);
                if (whole.service.isEmpty()) {
                    whole.service = answered.result.service;
                }
            }
            // The stretch and its last separator are skipped in the source text, whichever branch
            // handled them.
            offset += length + pieces.pieces[end - 1].separator.size();
            first = end;
        }
        return whole;
    }

    static TranslateResult Joined(TranslateResult whole, const TranslateResult &rest) {
        *whole.translation += *rest.translation;
        whole.page = rest.page;
        if (whole.service.isEmpty()) {
            whole.service = rest.service;
        }
        return whole;
    }

    void Emit(const QString &arrived) {
        // Empty text never reaches the sink, and with no sink nothing is emitted.
        if (mSink && !arrived.isEmpty()) {
            mSink(arrived);
        }
    }

    // One exchange, whose translation goes to the sink as it arrives where the service streams.
    Answered Exchange(const Endpoint &endpoint, const ServiceChoice &service,
                      const QStringList &texts, std::chrono::milliseconds timeLeft) {
        FetchContext context = mContext;
        // An exchange may run up to the longer of the general bound and the service's own, but not
        // past what the deadline leaves: 30 s and 120 s with 45 s left give 45 s.
        context.limits.exchangeTimeout = std::min(
            std::max(context.limits.exchangeTimeout, service.service->longestExchange), timeLeft);
        qsizetype streamed = 0;
        StreamRead stream;
        if (mSink && service.service->arrivedText) {
            // Each call gets the body so far, and only the text beyond what was already emitted
            // goes to the sink; the callback holds locals by reference.
            context.onBody = [&](const QByteArray &bodySoFar) {
                const QString arrived = service.service->arrivedText(bodySoFar, stream);
                if (arrived.size() > streamed) {
                    Emit(arrived.mid(streamed));
                    streamed = arrived.size();
                }
            };
        }
        const HttpRequest request = service.RequestOf(endpoint, texts, mDirection);
        Answered answered = ReadAnswer(endpoint, Fetch(request, context), texts.size());
        answered.result.asked = AddressOf(request.url);
        answered.streamed = streamed;
        // The hint is added only when the service's own root was used, not a root the user gave.
        if (answered.result.outcome == TranslateOutcome::NoData && service.root.isEmpty() &&
            !service.service->noDataHint.isEmpty()) {
            answered.result.reason += u" ("_s + service.service->noDataHint.toString() + u')';
        }
        // A translation that streamed partly and then failed notes how many characters the user
        // already saw.
        if (streamed > 0 && answered.result.outcome != TranslateOutcome::Translated) {
            answered.result.reason +=
                u" (the translation was cut off after %1 characters)"_s.arg(streamed);
        }
        return answered;
    }

    // The first translation that an endpoint of the service gives; else a refusal if any refused
    // or rests; else the worst of the other answers. The endpoints share the service's time.
    Answered Ask(const QStringList &texts, qsizetype s) {
        using Clock = std::chrono::steady_clock;
        const ServiceChoice &service = mChain[s];
        const std::span<const Endpoint> endpoints = service.service->endpoints;
        // When no later service is in play, Standing releases the soonest-ending rest so that at
        // least one endpoint is asked.
        const QList<std::optional<TranslateResult>> standing =
            mRests.Standing(service, !LaterInPlay(s));
        // One deadline covers all endpoints of the service: the longer of the service timeout and
        // the service's longest exchange.
        const Clock::time_point deadline =
            Clock::now() +
            std::max(mContext.limits.serviceTimeout, service.service->longestExchange);
        QStringList silentHosts;
        Answered outcome;
        for (qsizetype i = 0; i < qsizetype(endpoints.size()) && !Cancelled(); ++i) {
            Answered answered;
            const auto timeLeft =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            const QString host = HostOf(service.RootOf(endpoints[i]));
            // An endpoint at rest answers with its recorded refusal without a request, and that
            // refusal is ranked like an answer.
            if (standing[i]) {
                answered.result = *standing[i];
            } else if (timeLeft.count() <= 0 || silentHosts.contains(host)) {
                continue;
            } else {
                answered = Exchange(endpoints[i], service, texts, timeLeft);
                // Each real exchange updates the endpoint's rest, so a refusal starts one and a
                // later success ends it.
                mRests.Record(service, endpoints[i], answered.result);
                if (answered.result.timedOut) {
                    silentHosts.append(host);
                }
            }
            answered.result.service = service.service->name.toString();
            if (answered.result.outcome == TranslateOutcome::Translated) {
                return answered;
            }
            // The highest-ranked failure is kept, the later one on a tie.
            if (answered.result.outcome >= outcome.result.outcome) {
                outcome = std::move(answered);
            }
        }
        // When cancelled before any endpoint, or with every endpoint skipped, this is a
        // default-constructed Answered.
        return outcome;
    }

    // These refer to the caller's objects, which must outlive the press; TranslateText keeps them
    // alive for the whole call.
    const ServiceChain &mChain;
    TranslateDirection mDirection;
    const FetchContext &mContext;
    EndpointRests &mRests;
    const TextSink &mSink;
    // These lists are indexed by position in the chain: an mPassedOver entry that is set skips the
    // service for the rest of the text, and mReasons holds its latest failure reason.
    QList<std::optional<TranslateResult>> mPassedOver;
    QList<bool> mAnswered;
    QStringList mReasons;
};

}  // namespace

EndpointRests::EndpointRests(Clock clock) : mClock(std::move(clock)) {}

QList<std::optional<TranslateResult>> EndpointRests::Standing(const ServiceChoice &service,
                                                              bool askOneWhenAllRest) const {
    // The mutex lets several presses share one EndpointRests.
    const std::lock_guard lock(mMutex);
    const auto now = mClock();
    QList<std::optional<TranslateResult>> standing;
    QList<std::chrono::steady_clock::time_point> restEnds;
    for (const Endpoint &endpoint : service.service->endpoints) {
        const auto rest = mRests.find({&endpoint, service.RootOf(endpoint)});
        // A rest is kept per endpoint and root, so the same endpoint under a user's root rests
        // apart; an expired rest counts as none.
        if (rest == mRests.end() || rest->second.end <= now) {
            standing.append(std::nullopt);
        } else {
            standing.append(rest->second.refusal);
            restEnds.append(rest->second.end);
        }
    }
    // This applies only when every endpoint rests: rests ending in 10 s and in 4 s release the
    // second.
    if (askOneWhenAllRest && restEnds.size() == standing.size()) {
        standing[std::min_element(restEnds.cbegin(), restEnds.cend()) - restEnds.cbegin()].reset();
    }
    return standing;
}

void EndpointRests::Record(const ServiceChoice &service, const Endpoint &endpoint,
                           const TranslateResult &result) {
    const std::lock_guard lock(mMutex);
    const Key key{&endpoint, service.RootOf(endpoint)};
    // A refusal starts or renews a rest of kRest; no data leaves any rest as it is, and every
    // other outcome, a translation included, ends it.
    if (result.outcome == TranslateOutcome::Refused) {
        mRests.insert_or_assign(key, Rest{mClock() + kRest, result});
    } else if (result.outcome != TranslateOutcome::NoData) {
        mRests.erase(key);
    }
}

TranslateResult TranslateText(const QString &text, TranslateDirection direction,
                              const ServiceChain &chain, const FetchContext &context,
                              EndpointRests *rests, const TextSink &sink) {
    // A connection cache and rests made here last only for this call when the caller gives none;
    // rests passed in carry refusals from one call to the next.
    std::optional<ConnectionCache> ownConnections;
    std::optional<EndpointRests> ownRests;
    FetchContext shared = context;
    if (!shared.connections) {
        shared.connections = &ownConnections.emplace();
    }
    ChainTranslation press(chain, direction, shared, rests ? *rests : ownRests.emplace(), sink);
    TranslateResult result = press.From(text, 0);
    // Accounts and fallbacks are read after the press, so they cover every batch and every service
    // it asked.
    result.accounts = press.Accounts();
    result.fallbacks = press.Fallbacks();
    return result;
}

TranslateResult TranslateText(const QString &text, TranslateDirection direction,
                              const ServiceChoice &service, const FetchContext &context,
                              EndpointRests *rests, const TextSink &sink) {
    // A single choice is translated as a chain of one, with the same rests, sink and accounts.
    return TranslateText(text, direction, ServiceChain{service}, context, rests, sink);
}

}  // namespace quorvane
