/*
 * Builds and shows the window's two modal message boxes, an information box with the maker's
 * details and a warning with its cause as details; each runs its own event loop until closed.
 */
#include "ui/MessageBoxes.h"

#include <QMessageBox>
#include <QStringList>

#include "ui/MakerInfo.h"

namespace quorvane {

namespace {

QString AboutText() {
    // The lines are joined with CRLF, the empty strings making blank lines between the groups.
    return QStringList{QStringLiteral("Quorvanev1.0"),
                       QString(),
                       QStringLiteral("作者:") + QString::fromUtf16(maker::kAuthor),
                       QStringLiteral("邮箱:") + QString::fromUtf16(maker::kEmail),
                       QStringLiteral("QQ:") + QString::fromUtf16(maker::kQQ),
                       QString::fromUtf16(maker::kHomePage),
                       QString(),
                       QStringLiteral("2010-11-11")}
        .join(QStringLiteral("\r\n"));
}

}  // namespace

void ShowAboutBox(QWidget *parent) {
    QMessageBox about(QMessageBox::Information, QStringLiteral("Quorvane"), AboutText(),
                      QMessageBox::Ok, parent);
    about.exec();
}

void ShowFailureBox(QWidget *parent, const QString &text, const QString &cause) {
    QMessageBox failure(QMessageBox::Warning, QStringLiteral("Quorvane"), text, QMessageBox::Ok,
                        parent);
    // Plain text, so a failure text from a service is never read as markup; the cause goes in the
    // expandable details.
    failure.setTextFormat(Qt::PlainText);
    failure.setDetailedText(cause);
    failure.exec();
}

}  // namespace quorvane
