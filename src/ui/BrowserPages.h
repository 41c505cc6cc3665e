#pragma once

class QUrl;

namespace quorvane {

class StatusLine;

// `page` in the user's browser; where no browser can open it, `status` gives its address.
void OpenInBrowser(const QUrl &page, StatusLine &status);

}  // namespace quorvane
