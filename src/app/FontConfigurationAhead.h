#pragma once

#include <future>

namespace quorvane {

// Fontconfig reads its configuration and caches, a hundred files and more, when Qt first asks for
// a font. Started on a thread of its own before the application connects to the display, that
// reading is done by the time the window looks for its font. The result is to be waited for
// before the first font: two readings at once would each do the whole work. A build without
// fontconfig reads nothing ahead.
std::future<void> ReadFontConfigurationAhead();

}  // namespace quorvane
