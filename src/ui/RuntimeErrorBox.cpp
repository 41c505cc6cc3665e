/*
 * Turns an exception into the text of the standard error box. For work run through
 * RunReportingErrors, it shows that text and ends the program with a failure status. A
 * RuntimeError keeps its own number and description; any other exception is reported under
 * kInternalError.
 */
#include "ui/RuntimeErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>

#include "common/RuntimeError.h"

namespace quorvane {

namespace {

constexpr qint32 kInternalError = 51;

QString ErrorText(qint32 number, const QString &description) {
    return QStringLiteral("运行时错误 '%1':\n\n%2").arg(number).arg(description);
}

void EndAfterError(const QString &text) {
    QMessageBox::critical(nullptr, QStringLiteral("Quorvane"), text);
    // Closing the windows must not start a quit of its own, so the exit that follows is the one
    // that sets the failure status.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::closeAllWindows();
    QCoreApplication::exit(EXIT_FAILURE);
}

}  // namespace

QString RuntimeErrorText(const std::exception_ptr &error) {
    try {
        // Rethrowing lets the catch clauses sort the error by type. RuntimeError is tried first,
        // so its own number is kept.
        std::rethrow_exception(error);
    } catch (const RuntimeError &raised) {
        return ErrorText(raised.number(), raised.description());
    } catch (const std::exception &raised) {
        return ErrorText(kInternalError, QString::fromLocal8Bit(raised.what()));
    } catch (...) {
        return ErrorText(kInternalError, QStringLiteral("未知错误"));
    }
}

void RunReportingErrors(const std::function<void()> &work) {
    try {
        work();
    } catch (const std::exception &) {
        EndAfterError(RuntimeErrorText(std::current_exception()));
    }
}

}  // namespace quorvane
