/*
 * Builds the Chinese status lines and messages that tell a window or terminal user why a
 * translation failed. WordsOf maps a result's outcome to its status, message and brief line. It
 * calls the builders here for no data, a missing key, a refused key and a refusal, and every other
 * outcome falls to the no-translation words. The builders differ by reader: a window's message
 * points to its buttons, a terminal's to command-line options, environment variables and help
 * pages.
 */
#include "translation/Messages.h"

#include <algorithm>

namespace quorvane {

using namespace Qt::StringLiterals;

QString FailureMessage(const QString &serviceRoot, MessageReader reader, const QString &helpPage) {
    const QString failed =
        u"从\""_s + serviceRoot +
        u"\"获取数据失败，请检查代理设置是否正确或者尝试减少一次性翻译的文字的数量。"_s;
    // A window points to its help button instead, so helpPage is not used for it.
    if (reader == MessageReader::Window) {
        return failed + u"如果还不能解决问题，请点帮助。"_s;
    }
    // A terminal's message names the help page only when the service has one; with an empty page
    // the base message stands alone.
    return helpPage.isEmpty() ? failed : failed + u"翻译服务的帮助：%1"_s.arg(helpPage);
}

QString RefusalMessage(const QString &reason, MessageReader reader) {
    // An empty reason adds no empty brackets; a non-empty one is wrapped in full-width
    // parentheses.
    const QString because = reason.isEmpty() ? QString() : u"（"_s + reason + u"）"_s;
    const QString choose =
        reader == MessageReader::Terminal ? u"用 --service 选择"_s : u"点“服务”选择"_s;
    return u"翻译服务暂时拒绝了请求"_s + because + u"。请稍后再试，或者"_s + choose +
           u"其他翻译服务。"_s;
}

namespace {

// The program a terminal runs: on Windows the window's program has no console.
QString TerminalProgram() {
#ifdef Q_OS_WIN
    return u"quorvane-cli"_s;
#else
    return u"quorvane"_s;
#endif
}

}  // namespace

QString KeyRefusedMessage(const QString &service, const QString &reason, MessageReader reader) {
    const QString because = reason.isEmpty() ? QString() : u"（"_s + reason + u"）"_s;
    const QString store =
        reader == MessageReader::Terminal
            ? u"用 %1 --store-key %2 保存正确的密钥"_s.arg(TerminalProgram(), service)
            : u"点“服务”检查密钥"_s;
    // The service name goes into the message, and the optional reason follows it in brackets.
    return u"翻译服务 %1 拒绝了密钥"_s.arg(service) + because + u"。请"_s + store +
           u"，或者选择其他翻译服务。"_s;
}

QString NoKeyMessage(const ServiceChain &chain, MessageReader reader) {
    QStringList names;
    QStringList keys;
    for (const ServiceChoice &choice : chain) {
        const QString name = choice.service->name.toString();
        // A service that needs a key is listed once even when the chain names it several times,
        // for instance under two roots; services whose key is optional or absent are left out.
        if (NeedsKey(*choice.service) && !names.contains(name)) {
            names.append(name);
            // Each entry gives the name, the key's shape as the user writes it, and the
            // environment variable that supplies it.
            keys.append(u"%1（%2，环境变量 %3）"_s.arg(
                choice.service->name, choice.service->key.shape, KeyVariable(*choice.service)));
        }
    }
    const QString give =
        reader == MessageReader::Terminal
            ? u"请用环境变量给出密钥，或者用 %1 --store-key NAME "
              u"从标准输入读入密钥并保存到%2。"_s.arg(TerminalProgram(), KeyStoreWords())
            : u"请点“服务”输入密钥，它保存在%1中。"_s.arg(KeyStoreWords());
    return u"翻译服务需要您自己的密钥：%1。"_s.arg(keys.join(u"、"_s)) + give;
}

QString KeyStoreWords() {
#ifdef Q_OS_WIN
    return u"Windows 凭据管理器"_s;
#else
    return u"桌面的密钥环"_s;
#endif
}

QString FailureCause(const TranslateResult &result, const ServiceChain &chain) {
    // A chain of more than one service gives its accounts, one line per service; a single service
    // gives its own reason.
    return chain.size() > 1 ? result.accounts.join(u'\n') : result.reason;
}

namespace {

QString Because(const QString &reason) {
    return reason.isEmpty() ? QString() : u"：%1"_s.arg(reason);
}

QString HelpPageOf(const QString &name, const ServiceChain &chain) {
    const auto choice = std::find_if(chain.cbegin(), chain.cend(), [&name](const ServiceChoice &c) {
        return c.service->name == name;
    });
    return choice == chain.cend() ? QString() : choice->HelpPage();
}

}  // namespace

OutcomeWords WordsOf(const TranslateResult &result, const ServiceChain &chain,
                     MessageReader reader) {
    // The service's own words where it gave some, else the exchange's.
    const QString reason = result.serviceError.isEmpty() ? result.reason : result.serviceError;
    const bool window = reader == MessageReader::Window;
    switch (result.outcome) {
        case TranslateOutcome::NoData: {
            // The asked address is scheme, host and port, so the user sees where the request went
            // without its path or query.
            const QString noData = u"没有从 %1 收到数据"_s.arg(result.asked);
            return {u"翻译失败："_s + noData,
                    FailureMessage(result.asked, reader, HelpPageOf(result.service, chain)),
                    noData + Because(reason)};
        }
        case TranslateOutcome::NoKey:
            return {NoKeyStatus(), NoKeyMessage(chain, reader), u"这个翻译服务需要密钥。"_s};
        case TranslateOutcome::KeyRefused:
            // The message gets only the service's own error, never the exchange's reason, while
            // the brief line uses the combined reason.
            return {KeyRefusedStatus(),
                    KeyRefusedMessage(result.service, result.serviceError, reader),
                    u"翻译服务拒绝了密钥"_s + Because(reason)};
        case TranslateOutcome::Refused:
            // Only a window's message quotes the exchange's reason; a terminal's message carries
            // none, and the brief line holds the reason for both readers.
            return {RefusalStatus(), RefusalMessage(window ? result.reason : QString(), reader),
                    u"翻译服务暂时拒绝了请求"_s + Because(reason)};
        case TranslateOutcome::NoTranslation:
        case TranslateOutcome::Translated:
            break;
    }
    // NoTranslation and Translated both end here. The status appends the service's own error after
    // a space when there is one. A terminal gets the bare message as its first line, while a
    // window gets an empty message because its status already says it.
    return {result.serviceError.isEmpty() ? NoTranslationMessage()
                                          : NoTranslationMessage() + u' ' + result.serviceError,
            window ? QString() : NoTranslationMessage(), u"回答中找不到译文"_s + Because(reason)};
}

QString BusyStatus() {
    return u"翻译中 ..."_s;
}

QString CancelledStatus() {
    return u"已取消"_s;
}

QString RefusalStatus() {
    return u"错误:翻译服务暂时拒绝了请求"_s;
}

QString KeyRefusedStatus() {
    return u"错误:翻译服务拒绝了密钥"_s;
}

QString NoKeyStatus() {
    return u"错误:翻译服务需要密钥"_s;
}

QString EmptyInputMessage() {
    return QStringLiteral("错误:要翻译内容不能为空");
}

QString NoTranslationMessage() {
    return QStringLiteral("错误:返回的页面中找不到译文");
}

}  // namespace quorvane
