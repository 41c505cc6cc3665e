#pragma once

namespace quorvane {

// The languages Quorvane's texts are in.
enum class TextLanguage { Japanese, Chinese };

}  // namespace quorvane
