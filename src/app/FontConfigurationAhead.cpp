/*
 * Starts fontconfig's initialisation on a thread of its own when built with fontconfig; otherwise
 * returns a deferred future that does nothing.
 */
#include "app/FontConfigurationAhead.h"

#ifdef QUORVANE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace quorvane {

std::future<void> ReadFontConfigurationAhead() {
#ifdef QUORVANE_FONTCONFIG
    return std::async(std::launch::async, [] { FcInit(); });
#else
    return std::async(std::launch::deferred, [] {});
#endif
}

}  // namespace quorvane
