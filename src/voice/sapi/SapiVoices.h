#pragma once

// Windows' own voices, through SAPI: those of its desktop speech and those of its newer (OneCore)
// speech, which Windows' settings add per language.
#include <windows.h>
// After windows.h, which it needs.
#include <sapi.h>
#include <wrl/client.h>

#include <QString>
#include <optional>

#include "translation/TranslateDirection.h"

namespace quorvane::sapi {

template <typename Interface>
using ComPtr = Microsoft::WRL::ComPtr<Interface>;

// COM on the calling thread while this lives, in the apartment the thread already has, or in a
// single-threaded one of its own.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;
    bool ready() const { return mReady; }

private:
    bool mReady = false;
    bool mOwned = false;  // this one initialized COM, and ends it
};

// How quorvane-sapi's one argument names `language`, and back.
QString EngineArgument(TextLanguage language);
std::optional<TextLanguage> LanguageOfEngineArgument(QStringView argument);

// The installed voice that reads `language`, the desktop's before the newer ones; null when
// Windows has none. Needs a COM apartment.
ComPtr<ISpObjectToken> InstalledVoice(TextLanguage language);

}  // namespace quorvane::sapi
