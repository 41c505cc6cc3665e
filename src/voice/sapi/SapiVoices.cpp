#include "voice/sapi/SapiVoices.h"

#include <sphelper.h>

#include <QStringList>

namespace quorvane::sapi {

namespace {

constexpr const wchar_t *VoiceCategories[] = {
    LR"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Speech\Voices)",
    LR"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Speech_OneCore\Voices)"};

// More voices than any system has: an enumeration that runs on past them is not followed.
constexpr int MostVoices = 1000;

// The language as SAPI's voices name it: its LANGID in hexadecimal.
QString LanguageId(TextLanguage language) {
    return language == TextLanguage::Japanese ? QStringLiteral("411") : QStringLiteral("804");
}

// Whether `voice` says that it reads `language`. The enumeration is asked for such voices, but not
// every SAPI keeps to what it is asked (Wine's gives its one default voice for any).
bool ReadsLanguage(ISpObjectToken &voice, TextLanguage language) {
    ComPtr<ISpDataKey> attributes;
    wchar_t *languages = nullptr;
    if (FAILED(voice.OpenKey(L"Attributes", attributes.GetAddressOf())) ||
        FAILED(attributes->GetStringValue(L"Language", &languages))) {
        return false;
    }
    const QString ids = QString::fromWCharArray(languages);
    CoTaskMemFree(languages);
    return ids.split(u';').contains(LanguageId(language), Qt::CaseInsensitive);
}

}  // namespace

QString EngineArgument(TextLanguage language) {
    return language == TextLanguage::Japanese ? QStringLiteral("ja") : QStringLiteral("zh");
}

std::optional<TextLanguage> LanguageOfEngineArgument(QStringView argument) {
    for (const TextLanguage language : {TextLanguage::Japanese, TextLanguage::Chinese}) {
        if (argument == EngineArgument(language)) {
            return language;
        }
    }
    return std::nullopt;
}

ComApartment::ComApartment() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    mOwned = SUCCEEDED(result);
    mReady = mOwned || result == RPC_E_CHANGED_MODE;
}

ComApartment::~ComApartment() {
    if (mOwned) {
        CoUninitialize();
    }
}

ComPtr<ISpObjectToken> InstalledVoice(TextLanguage language) {
    const QString wanted = QStringLiteral("Language=") + LanguageId(language);
    for (const wchar_t *category : VoiceCategories) {
        ComPtr<IEnumSpObjectTokens> voices;
        if (FAILED(SpEnumTokens(category, reinterpret_cast<const wchar_t *>(wanted.utf16()),
                                nullptr, voices.GetAddressOf()))) {
            continue;
        }
        ComPtr<ISpObjectToken> voice;
        for (int seen = 0;
             seen < MostVoices && voices->Next(1, voice.ReleaseAndGetAddressOf(), nullptr) == S_OK;
             ++seen) {
            if (ReadsLanguage(*voice.Get(), language)) {
                return voice;
            }
        }
    }
    return nullptr;
}

}  // namespace quorvane::sapi
