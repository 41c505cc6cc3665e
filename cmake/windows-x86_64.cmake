# Cross-builds for 64-bit Windows with Debian's MinGW-w64, POSIX thread model (std::thread needs
# it), against the Qt and libcurl that tools/windows/build-deps.sh builds into its prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# The prefix: QUORVANE_WINDOWS_PREFIX, else the last one build-deps.sh completed in its cache.
if(DEFINED ENV{QUORVANE_WINDOWS_PREFIX})
    set(quorvane_windows_prefix "$ENV{QUORVANE_WINDOWS_PREFIX}")
elseif(DEFINED ENV{QUORVANE_WINDOWS_CACHE})
    set(quorvane_windows_prefix "$ENV{QUORVANE_WINDOWS_CACHE}/current")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(quorvane_windows_prefix "$ENV{XDG_CACHE_HOME}/quorvane-windows/current")
else()
    set(quorvane_windows_prefix "$ENV{HOME}/.cache/quorvane-windows/current")
endif()

set(CMAKE_FIND_ROOT_PATH "${quorvane_windows_prefix}" /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# moc, rcc and uic come from Debian's own Qt of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
