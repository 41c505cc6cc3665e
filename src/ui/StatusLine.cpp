/*
 * Keeps a read-only, unwrapped one-line text box whose shown text is the stored line cut to fit,
 * with the service name in a label laid over its right end. setLine, setCause and setService store
 * their part and call ShowLine, which cuts the line again and rebuilds the tooltip. A resize does
 * the same. Line and service changes also send a name-change event for screen readers.
 */
#include "ui/StatusLine.h"

#include <QAccessible>
#include <QLabel>
#include <QtMath>

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

constexpr int kServicePadding = 6;

// The services' own words, as they stand: a tooltip would take markup as rich text.
QString PlainToolTip(const QString &text) {
    // An empty text gives a null string, so the tooltip is removed rather than shown blank.
    return text.isEmpty() ? QString()
                          : u"<p style='white-space:pre'>%1</p>"_s.arg(text.toHtmlEscaped());
}

}  // namespace

StatusLine::StatusLine(const QString &name, QRect geometry, const QColor &ground, QWidget *parent)
    : QTextEdit(parent), mService(new QLabel(this)) {
    setObjectName(name);
    setGeometry(geometry);
    setAcceptRichText(false);
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ground);
    colours.setColor(QPalette::Window, ground);
    setPalette(colours);
    setAccessibleDescription(u"状态"_s);

    mService->setObjectName(u"lblService"_s);
    mService->setTextFormat(Qt::PlainText);
    mService->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mService->setAutoFillBackground(true);
    mService->hide();
}

// The name's change is what tells a screen reader to speak the line.
void StatusLine::setLine(const QString &text) {
    mLine = text;
    mCause.clear();
    ShowLine();
    Announce();
}

void StatusLine::setCause(const QString &cause) {
    mCause = cause;
    ShowLine();
}

void StatusLine::ShowLine() {
    const qreal room = viewport()->width() - 2 * document()->documentMargin();
    const QString shown = fontMetrics().elidedText(mLine, Qt::ElideRight, qFloor(room));
    // The text is replaced only when the cut line differs, so calls that change nothing leave the
    // document untouched.
    if (shown != toPlainText()) {
        setPlainText(shown);
    }
    QStringList tip;
    if (shown != mLine) {
        tip.append(mLine);
    }
    if (!mCause.isEmpty()) {
        tip.append(mCause);
    }
    setToolTip(PlainToolTip(tip.join(u'\n')));
}

void StatusLine::resizeEvent(QResizeEvent *event) {
    QTextEdit::resizeEvent(event);
    ShowLine();
}

// The service takes the line's right end, and the line's text keeps to the rest.
void StatusLine::setService(const QString &service, const QString &fallback) {
    mService->setText(service);
    mService->setToolTip(PlainToolTip(fallback));
    // For a service 40 pixels wide, the label is 46 wide at the right edge, and the viewport
    // margin keeps the line's text out of those 46 pixels.
    const int width = service.isEmpty()
                          ? 0
                          : mService->fontMetrics().horizontalAdvance(service) + kServicePadding;
    mService->setGeometry(this->width() - width, 0, width, height());
    mService->setVisible(!service.isEmpty());
    setViewportMargins(0, 0, width, 0);
    // The viewport has just narrowed or widened, so the line is cut again for the new room.
    ShowLine();
    setAccessibleDescription(fallback.isEmpty() ? u"状态"_s : u"状态。"_s + fallback);
    Announce();
}

QString StatusLine::service() const {
    return mService->text();
}

QString StatusLine::spokenLine() const {
    return service().isEmpty() ? mLine : u"%1（%2）"_s.arg(mLine, service());
}

void StatusLine::Announce() {
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace quorvane
