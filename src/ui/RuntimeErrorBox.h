#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace quorvane {

// Runs the work of an event handler or slot. A runtime error that it raises goes no further: it
// is shown in the standard error box with its number and description, and the program then ends
// with a failure status.
void RunReportingErrors(const std::function<void()> &work);

// A runtime error in the standard error box's words: its number and description.
QString RuntimeErrorText(const std::exception_ptr &error);

}  // namespace quorvane
