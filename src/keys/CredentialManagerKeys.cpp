// Keys in Windows' Credential Manager: a generic credential per service, kept for this user on
// this machine.
#include <windows.h>
// After windows.h, whose types it uses.
#include <wincred.h>

#include <string>

#include "keys/SecretKeys.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

// Windows' bound on a credential's secret (CRED_MAX_CREDENTIAL_BLOB_SIZE, 5 × 512 bytes); MinGW's
// header still has the 512 of older versions.
constexpr qsizetype kLongestSecret = 5 * 512;

std::wstring TargetOf(const QString &service) {
    return (u"quorvane/"_s + service).toStdWString();
}

QString ErrorOf(DWORD code) {
    return u"Windows' Credential Manager failed: "_s + qt_error_string(int(code));
}

}  // namespace

QString KeyStoreName() {
    return u"Windows' Credential Manager"_s;
}

// The Credential Manager is a part of Windows.
bool SecretServiceRuns() {
    return true;
}

QString NoSecretServiceMessage() {
    return u"Windows' Credential Manager cannot be reached. The key is written nowhere else."_s;
}

StoredKey ReadStoredKey(const QString &service) {
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(TargetOf(service).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        const DWORD code = GetLastError();
        return code == ERROR_NOT_FOUND ? StoredKey{} : StoredKey{std::nullopt, ErrorOf(code)};
    }
    const QString key =
        QString::fromUtf8(reinterpret_cast<const char *>(credential->CredentialBlob),
                          qsizetype(credential->CredentialBlobSize));
    CredFree(credential);
    return {key};
}

QString StoreKey(const QString &service, const QString &key) {
    QByteArray secret = key.toUtf8();
    if (secret.size() > kLongestSecret) {
        return u"Windows' Credential Manager keeps keys of %1 bytes at most."_s.arg(kLongestSecret);
    }
    std::wstring target = TargetOf(service);
    std::wstring user = L"quorvane";
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = DWORD(secret.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(secret.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const bool stored = CredWriteW(&credential, 0);
    const DWORD code = GetLastError();
    SecureZeroMemory(secret.data(), size_t(secret.size()));
    return stored ? QString() : ErrorOf(code);
}

QString ForgetKey(const QString &service) {
    if (CredDeleteW(TargetOf(service).c_str(), CRED_TYPE_GENERIC, 0)) {
        return {};
    }
    const DWORD code = GetLastError();
    return code == ERROR_NOT_FOUND ? QString() : ErrorOf(code);
}

}  // namespace quorvane
