#pragma once

#include <QtGlobal>

// The most memory this process has held at once so far, in mebibytes: its peak resident set, on
// Windows its peak working set.
qint64 PeakMemoryMiB();
