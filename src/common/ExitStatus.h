#pragma once

namespace quorvane {

// The statuses of a run, as BSD's sysexits names them.
namespace ExitStatus {
constexpr int Translated = 0;
constexpr int Usage = 64;
constexpr int NoTranslation = 65;
constexpr int Unavailable = 69;
constexpr int RuntimeFailure = 70;
constexpr int CannotCreate = 73;
constexpr int Refused = 75;
constexpr int KeyRefused = 77;
constexpr int NoKey = 78;  // also a key that cannot be one
}  // namespace ExitStatus

}  // namespace quorvane
