/*
 * Opens a page in the browser, or else puts the page's address in the status line for the user.
 */
#include "ui/BrowserPages.h"

#include <QDesktopServices>
#include <QUrl>

#include "ui/StatusLine.h"

namespace quorvane {

void OpenInBrowser(const QUrl &page, StatusLine &status) {
    if (!QDesktopServices::openUrl(page)) {
        status.setLine(QStringLiteral("错误:没有可以打开网页的浏览器，请在浏览器中打开 %1")
                           .arg(page.toString()));
    }
}

}  // namespace quorvane
