#pragma once

#include <QTextEdit>

class QLabel;

namespace quorvane {

// The one-line status box: read-only plain text on its own ground, and at its right end the
// service that gave the translation shown. A line too long for the room left of the service ends
// in an ellipsis, and its tooltip holds it whole. To a screen reader it is a status bar whose name
// is its whole line and that service, and every new line is announced.
class StatusLine : public QTextEdit {
    Q_OBJECT

public:
    StatusLine(const QString &name, QRect geometry, const QColor &ground, QWidget *parent);

    // A new line, without the cause of an earlier one.
    void setLine(const QString &text);
    // The line as given, whether or not it is shown whole.
    const QString &line() const { return mLine; }
    // Why the line's failure happened, in the words of the exchange or the service: its tooltip.
    void setCause(const QString &cause);
    // `service` as the window names it, "" for none; `fallback`, why the services before it in
    // the chain gave no translation, is its tooltip.
    void setService(const QString &service, const QString &fallback);
    QString service() const;
    // What a screen reader says of the line.
    QString spokenLine() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Announce();
    // Shows the line in the room there is, and the tooltip: the line when it is cut, the cause.
    void ShowLine();

    QLabel *mService;
    QString mLine;
    QString mCause;
};

}  // namespace quorvane
