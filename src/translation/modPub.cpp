/*
 * Runs one HTTP exchange through libcurl, which is loaded on first use, and returns the answer's
 * bytes, UTF-8 text, status and redirect target. Fetch checks the address and libcurl, configures
 * an easy handle from the request and the context, and may join that handle to a ConnectionCache's
 * share handle so that connections, name lookups and TLS sessions carry over. It then runs the
 * handle on a private multi handle in Perform. ExchangeInProgress lends that multi handle to a
 * FetchCancellation under its mutex, so that Cancel on another thread can wake the wait. Transport
 * failures come back as a failure text in the answer; an address libcurl cannot parse throws.
 */
#include "translation/modPub.h"

#include <curl/curl.h>
#include <QFile>
#include <QStringDecoder>
#include <memory>

#include "common/BuildInfo.h"
#include "common/LibraryFunctions.h"
#include "common/RuntimeError.h"

namespace quorvane {

namespace {

// libcurl, loaded at the first exchange: a window's start neither loads nor relocates it and the
// TLS, Kerberos and LDAP libraries under it. Its functions keep their names without "curl_".
struct CurlLibrary {
    // Each member has the exact type of the libcurl function of the same name, so calls through
    // these pointers keep their checked signatures.
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_share_setopt) share_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url) url;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_share_init) share_init;
    decltype(&::curl_share_cleanup) share_cleanup;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
};

// libcurl's major version, the one its interface has had since 2006.
constexpr int kCurlVersion = 4;

// The library, loaded once; every function null where it cannot be.
const CurlLibrary &Curl() {
    // A function-local static is built once even when several threads call Curl() at the same
    // time.
    static const CurlLibrary library = [] {
        LibraryFunctions file(QStringLiteral("curl"), kCurlVersion);
        CurlLibrary library{};
        file.LookUp(library.easy_setopt, "curl_easy_setopt");
        file.LookUp(library.share_setopt, "curl_share_setopt");
        file.LookUp(library.easy_getinfo, "curl_easy_getinfo");
        file.LookUp(library.url_set, "curl_url_set");
        file.LookUp(library.url_cleanup, "curl_url_cleanup");
        file.LookUp(library.url, "curl_url");
        file.LookUp(library.slist_free_all, "curl_slist_free_all");
        file.LookUp(library.slist_append, "curl_slist_append");
        file.LookUp(library.share_init, "curl_share_init");
        file.LookUp(library.share_cleanup, "curl_share_cleanup");
        file.LookUp(library.multi_wakeup, "curl_multi_wakeup");
        file.LookUp(library.multi_remove_handle, "curl_multi_remove_handle");
        file.LookUp(library.multi_poll, "curl_multi_poll");
        file.LookUp(library.multi_perform, "curl_multi_perform");
        file.LookUp(library.multi_init, "curl_multi_init");
        file.LookUp(library.multi_info_read, "curl_multi_info_read");
        file.LookUp(library.multi_cleanup, "curl_multi_cleanup");
        file.LookUp(library.multi_add_handle, "curl_multi_add_handle");
        file.LookUp(library.global_init, "curl_global_init");
        file.LookUp(library.easy_strerror, "curl_easy_strerror");
        file.LookUp(library.easy_init, "curl_easy_init");
        file.LookUp(library.easy_cleanup, "curl_easy_cleanup");
        // If any lookup fails, the table is value-initialized, so every pointer is null and
        // CurlReady's test of global_init stands for the whole set.
        return file.allFound() ? library : CurlLibrary{};
    }();
    return library;
}

// libcurl takes no longer string (CURL_MAX_INPUT_LENGTH). A longer address, from a very long
// text, is an exchange that cannot be made, not a malformed address.
constexpr qsizetype kLongestAddress = 8'000'000;

// std::unique_ptr calls a deleter only for a non-null handle, so a failed init needs no cleanup of
// its own.
struct CurlEasyDeleter {
    void operator()(CURL *handle) const { Curl().easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlMultiDeleter {
    void operator()(CURLM *multi) const { Curl().multi_cleanup(multi); }
};

struct CurlUrlDeleter {
    void operator()(CURLU *url) const { Curl().url_cleanup(url); }
};

// Whether libcurl is there, set up once.
bool CurlReady() {
    // global_init runs once, before any share or easy handle is made; ready is true whenever the
    // function was found.
    static const bool ready =
        Curl().global_init != nullptr && (Curl().global_init(CURL_GLOBAL_DEFAULT), true);
    return ready;
}

// Parsing with libcurl's own URL parser finds an address it would refuse before any option is set.
bool IsParsableUrl(const QByteArray &url) {
    std::unique_ptr<CURLU, CurlUrlDeleter> parsed(Curl().url());
    return parsed && Curl().url_set(parsed.get(), CURLUPART_URL, url.constData(), 0) == CURLUE_OK;
}

struct BodySink {
    QByteArray bytes;
    qsizetype cap;
    // A reference to the context's callback; Fetch's context outlives the sink.
    const std::function<void(const QByteArray &)> &onBody;
};

// A return value other than the size handed in makes libcurl abort the transfer.
size_t AppendToBody(char *data, size_t size, size_t count, void *userData) {
    auto *sink = static_cast<BodySink *>(userData);
    const size_t length = size * count;
    // This compares against the room left instead of adding, so the sum cannot overflow. For
    // example, with cap 100, 90 bytes held and a 20-byte chunk, 20 > 10 returns 0 and libcurl ends
    // the exchange with a write error.
    if (qsizetype(length) > sink->cap - sink->bytes.size()) {
        return 0;
    }
    sink->bytes.append(data, qsizetype(length));
    if (sink->onBody) {
        // The callback gets the whole body so far each time, not only the new chunk.
        sink->onBody(sink->bytes);
    }
    return length;
}

struct CurlListDeleter {
    void operator()(curl_slist *list) const { Curl().slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// The request's own header lines, and the body's type when it has one; libcurl reads them
// while the exchange lasts.
CurlList HeaderLines(const HttpRequest &request) {
    CurlList lines;
    const auto append = [&lines](const QByteArray &line) {
        curl_slist *longer = Curl().slist_append(lines.get(), line.constData());
        if (longer) {
            (void)lines.release();
            lines.reset(longer);
        }
    };
    // Content-Type goes first, and only when there is a body.
    if (!request.body.isEmpty()) {
        append("Content-Type: " + request.contentType);
    }
    for (const QByteArray &line : request.headers) {
        append(line);
    }
    return lines;
}

void ConfigureRequest(CURL *curl, const HttpRequest &request, const QByteArray &url,
                      curl_slist *headers) {
    Curl().easy_setopt(curl, CURLOPT_URL, url.constData());
    // An empty body makes a GET; any body makes a POST through COPYPOSTFIELDS.
    if (request.body.isEmpty()) {
        Curl().easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        // The size is set before the copy, so libcurl copies that many bytes and a body containing
        // zero bytes is sent whole.
        Curl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        Curl().easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request.body.constData());
    }
    // libcurl reads this list during the exchange; Fetch keeps it alive in `headers` until it
    // returns.
    Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    Curl().easy_setopt(
        curl, CURLOPT_USERAGENT,
        request.userAgent.isEmpty() ? "Quorvane/" QUORVANE_VERSION : request.userAgent.constData());
    // When redirects are not followed, the 3xx answer is returned and Fetch reads its target back.
    Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, long(request.followRedirects));
}

void ConfigureExchange(CURL *curl, BodySink &sink, const FetchContext &context, char *errorText) {
    const FetchLimits &limits = context.limits;
    // No signals for time-outs, as jobs run exchanges on several threads.
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // An abandoned exchange leaves a name lookup in progress to its thread instead of waiting
    // for it.
    Curl().easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    // The buffer must hold CURL_ERROR_SIZE bytes and live through the exchange; Fetch's zeroed
    // array does both.
    Curl().easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Only http and https are allowed, both for the first request and for every redirect.
    Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeout.count()));
    Curl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits.exchangeTimeout.count()));
    // A body whose declared size is too large is refused at once; AppendToBody's cap covers bodies
    // with no declared size.
    Curl().easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBodyBytes));
    // An empty string offers every encoding libcurl can decode, so the body and its cap count
    // decoded bytes.
    Curl().easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendToBody);
    Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (!context.certificateAuthorities.isEmpty()) {
        // When this path is empty, libcurl's default authorities stay in place.
        Curl().easy_setopt(curl, CURLOPT_CAINFO,
                           QFile::encodeName(context.certificateAuthorities).constData());
    }
}

QString FailureText(CURLcode result, const char *errorText) {
    // libcurl's detailed message when it filled the buffer, or else the generic text for the code.
    // Perform's own codes never fill the buffer.
    return QString::fromUtf8(errorText[0] != '\0' ? errorText : Curl().easy_strerror(result));
}

// The WHATWG "UTF-8 decode": a leading byte-order mark is dropped, and every broken or cut-off
// sequence becomes one U+FFFD per maximal subpart, as browsers show the same page. QtCore's
// decoder gives one U+FFFD per byte instead.
QString DecodeUtf8AsBrowsersDo(const QByteArray &bytes) {
    QString text;
    text.reserve(bytes.size());
    // A byte-order mark is skipped only at the very start.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto byteAt = [&bytes](qsizetype at) { return static_cast<unsigned char>(bytes[at]); };
    while (i < bytes.size()) {
        const unsigned char lead = byteAt(i++);
        if (lead < 0x80) {
            text.append(QLatin1Char(char(lead)));
            continue;
        }
        // 80..BF cannot start a sequence, C0 and C1 could only start overlong forms, and F5 and
        // above would pass U+10FFFF; each becomes one U+FFFD.
        if (lead < 0xC2 || lead > 0xF4) {
            text.append(QChar::ReplacementCharacter);
            continue;
        }
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        char32_t codePoint = lead & (0xFF >> (length + 1));
        // The second byte's range excludes overlong forms, surrogates and code points past
        // U+10FFFF; every later one is 80..BF.
        unsigned char lower = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        // Worked example: E2 82 AC gives 0x2, then (0x2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C =
        // 0x20AC. By contrast, E2 41 gives one U+FFFD, and 41 is then read as 'A'.
        unsigned char upper = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        int needed = length - 1;
        // A byte out of range ends the subpart and is read again as a lead.
        for (; needed > 0 && i < bytes.size() && byteAt(i) >= lower && byteAt(i) <= upper;
             --needed, ++i) {
            codePoint = (codePoint << 6) | (byteAt(i) & 0x3F);
            // Only the second byte has the narrowed range.
            lower = 0x80;
            upper = 0xBF;
        }
        // A cut-off sequence at the end of the bytes also yields one U+FFFD.
        if (needed == 0) {
            text.append(QChar::fromUcs4(codePoint));
        } else {
            text.append(QChar::ReplacementCharacter);
        }
    }
    return text;
}

}  // namespace

// Makes a cancellation wake the exchange's multi handle while the exchange lasts.
class ExchangeInProgress {
public:
    ExchangeInProgress(FetchCancellation *cancellation, CURLM *multi)
        : mCancellation(cancellation) {
        // With no cancellation there is nothing to set, and the exchange can only end by itself.
        Set(multi);
    }
    ~ExchangeInProgress() { Set(nullptr); }
    ExchangeInProgress(const ExchangeInProgress &) = delete;
    ExchangeInProgress &operator=(const ExchangeInProgress &) = delete;

private:
    void Set(CURLM *multi) {
        if (mCancellation) {
            // Cancel takes this same mutex around its wakeup, so the handle cannot be cleared
            // while being woken.
            const std::lock_guard lock(mCancellation->mMutex);
            mCancellation->mMulti = multi;
        }
    }

    FetchCancellation *mCancellation;
};

namespace {

// Runs the exchange on a multi handle of its own, so that a cancellation from another thread
// wakes its wait at once. libcurl decides every wait's length by its own time-outs.
CURLcode Perform(CURL *curl, FetchCancellation *cancellation) {
    std::unique_ptr<CURLM, CurlMultiDeleter> multi(Curl().multi_init());
    if (!multi || Curl().multi_add_handle(multi.get(), curl) != CURLM_OK) {
        return CURLE_OUT_OF_MEMORY;
    }
    // Declared after `multi`, so it is destroyed first and clears the pointer before multi_cleanup
    // frees the handle.
    const ExchangeInProgress inProgress(cancellation, multi.get());
    int running = 1;
    CURLMcode status = CURLM_OK;
    bool cancelled = false;
    while (status == CURLM_OK) {
        status = Curl().multi_perform(multi.get(), &running);
        // The flag is checked after each perform, so a cancellation that came before the wait
        // still stops the loop.
        cancelled = cancellation && cancellation->IsCancelled();
        if (running == 0 || cancelled || status != CURLM_OK) {
            break;
        }
        // The wait ends on socket activity, on libcurl's own timer or on multi_wakeup; 1000 ms is
        // only its upper bound.
        status = Curl().multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
    // CURLE_RECV_ERROR stands for a loop that stopped without a done message, for example on a
    // multi error.
    CURLcode result = cancelled ? CURLE_ABORTED_BY_CALLBACK : CURLE_RECV_ERROR;
    int queued = 0;
    while (const CURLMsg *message = Curl().multi_info_read(multi.get(), &queued)) {
        // After a cancellation, done messages are ignored so that the abort stays the outcome.
        if (message->msg == CURLMSG_DONE && !cancelled) {
            result = message->data.result;
        }
    }
    // The easy handle is detached here but still belongs to Fetch, which frees it.
    Curl().multi_remove_handle(multi.get(), curl);
    return result;
}

}  // namespace

QString DecodeBytes(const QByteArray &bytes, const QString &charset) {
    // The name is compared case-insensitively, so "utf-8" also takes the browser-style path.
    if (charset.compare(u"UTF-8", Qt::CaseInsensitive) == 0) {
        return DecodeUtf8AsBrowsersDo(bytes);
    }
    // Stateless: each call starts fresh and carries nothing over from earlier bytes. An unknown
    // name gives an invalid decoder, which throws below.
    QStringDecoder decoder(charset.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) {
        throw RuntimeError(ErrorNumber::InvalidArgument, QStringLiteral("DecodeBytes"),
                           QStringLiteral("不支持的字符集: ") + charset);
    }
    return decoder.decode(bytes);
}

struct ConnectionCache::Share {
    // CurlReady runs global_init before share_init. A null handle leaves the cache without
    // sharing.
    Share() : handle(CurlReady() ? Curl().share_init() : nullptr) {
        if (!handle) {
            return;
        }
        Curl().share_setopt(handle, CURLSHOPT_LOCKFUNC, Lock);
        Curl().share_setopt(handle, CURLSHOPT_UNLOCKFUNC, Unlock);
        // The callbacks get `this`; the Share lives behind ConnectionCache's unique_ptr, so its
        // address does not change.
        Curl().share_setopt(handle, CURLSHOPT_USERDATA, this);
        for (const curl_lock_data data :
             {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
            Curl().share_setopt(handle, CURLSHOPT_SHARE, data);
        }
    }
    ~Share() {
        if (handle) {
            Curl().share_cleanup(handle);
        }
    }

    // One mutex per kind of data, indexed by curl_lock_data. The access kind is ignored, so shared
    // access is also exclusive.
    static void Lock(CURL *, curl_lock_data data, curl_lock_access, void *share) {
        static_cast<Share *>(share)->locks[data].lock();
    }
    static void Unlock(CURL *, curl_lock_data data, void *share) {
        static_cast<Share *>(share)->locks[data].unlock();
    }

    CURLSH *handle;
    std::mutex locks[CURL_LOCK_DATA_LAST];
};

ConnectionCache::ConnectionCache() : mShare(std::make_unique<Share>()) {}

ConnectionCache::~ConnectionCache() = default;

void FetchCancellation::Cancel() {
    // The flag is set before the lock, so a Perform loop sees it at its next check even when it is
    // not waiting.
    mCancelled = true;
    const std::lock_guard lock(mMutex);
    // With no exchange in progress, only the flag is set, and the next Perform stops after its
    // first perform call.
    if (mMulti) {
        Curl().multi_wakeup(mMulti);
    }
}

HttpAnswer Fetch(const HttpRequest &request, const FetchContext &context) {
    const QByteArray address = request.url.toUtf8();
    // Checked before libcurl is loaded, so a too-long address is a failure answer and not an
    // exception.
    if (address.size() > kLongestAddress) {
        return {.failure = QStringLiteral("the request address is too long to send")};
    }
    if (!CurlReady()) {
        return {.failure =
                    QStringLiteral("libcurl (%1) cannot be loaded")
                        .arg(LibraryFunctions::FileName(QStringLiteral("curl"), kCurlVersion))};
    }
    CurlEasy curl(Curl().easy_init());
    if (!curl || !IsParsableUrl(address)) {
        throw RuntimeError(ErrorNumber::InvalidUrl, QStringLiteral("FetchPage"),
                           QStringLiteral("无法打开请求地址: ") + request.url);
    }

    BodySink sink{{}, context.limits.maxBodyBytes, context.onBody};
    char errorText[CURL_ERROR_SIZE] = {};
    const CurlList headers = HeaderLines(request);
    ConfigureRequest(curl.get(), request, address, headers.get());
    ConfigureExchange(curl.get(), sink, context, errorText);
    // Without a cache, the handle uses only its own connections, which close with it.
    if (context.connections) {
        Curl().easy_setopt(curl.get(), CURLOPT_SHARE, context.connections->mShare->handle);
    }
    if (const CURLcode result = Perform(curl.get(), context.cancellation); result != CURLE_OK) {
        // Only libcurl's time-out sets timedOut; a cancellation reports
        // CURLE_ABORTED_BY_CALLBACK's text.
        return {.failure = FailureText(result, errorText),
                .timedOut = result == CURLE_OPERATION_TIMEDOUT};
    }
    // received is true for any HTTP status, including error statuses; the status is read next.
    HttpAnswer answer{.received = true, .body = std::move(sink.bytes)};
    answer.text = DecodeBytes(answer.body, QStringLiteral("UTF-8"));
    Curl().easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    const char *location = nullptr;
    // REDIRECT_URL gives the target libcurl would have followed; it is read only when following
    // was off.
    if (!request.followRedirects &&
        Curl().easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
        answer.redirect = QString::fromUtf8(location);
    }
    return answer;
}

QString FetchPage(const QString &url, const FetchContext &context) {
    // Only the text is kept, so the status, redirect and failure text are dropped; a thrown error
    // still reaches the caller.
    return Fetch({.url = url}, context).text;
}

}  // namespace quorvane
