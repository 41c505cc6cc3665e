#pragma once

#include <QtGlobal>

// The session's one window where the platform keeps it: on the session bus, or behind a local
// socket where there is none.
#ifdef Q_OS_WIN
#include "platform/WindowOnSocket.h"
namespace quorvane {
using SessionWindow = WindowOnSocket;
}
#else
#include "platform/WindowOnBus.h"
namespace quorvane {
using SessionWindow = WindowOnBus;
}
#endif
