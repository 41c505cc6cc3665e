#!/usr/bin/env bash
# Builds what Quorvane's Windows build links against, from Debian's own source packages, into a
# prefix that cmake/windows-x86_64.cmake finds: Qt's base modules with SQLite and libcurl over
# Schannel, cross-compiled with MinGW-w64. Nothing is downloaded but Debian's packages and sources.
#
# The prefix is kept in a cache directory under a key made of the sources' versions and the build
# flags, so a second run finds it at once; "current" in the cache points at the last one completed.
# Heavy builds run at the lowest priority: the machine stays usable meanwhile.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
toolchain="$root/cmake/windows-x86_64.cmake"
cache="${QUORVANE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvane-windows}"
jobs="${QUORVANE_WINDOWS_JOBS:-2}"
triple=x86_64-w64-mingw32

# Only the modules and plug-ins Quorvane uses: Core, Gui, Widgets, Network, Sql with SQLite, Test,
# and the windows and offscreen platforms. OpenGL is off at its input (the feature alone leaves
# dynamic GL on, which the windows platform does not compile without); Direct2D stays on, as the
# DirectWrite font database links against it; FreeType is for the offscreen platform; Debian's
# source has no Wintab header, so no tablet events; the third-party libraries are Qt's own. That
# source leaves out Qt's copy of SQLite too: Debian's sqlite3 source makes it. PCRE2 has no JIT:
# the stack that QRegularExpression keeps for it in each thread is, under MinGW's thread-local
# storage, destroyed after that storage was freed when the thread ends; a thread that matched a
# pattern then crashed in pcre2_jit_stack_free, or under Wine left the process's exit hanging.
qt_flags=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DINPUT_opengl=no -DFEATURE_opengl=OFF
  -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_sql=ON -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=OFF
  -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF
  -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF
  -DFEATURE_testlib=ON -DFEATURE_network=ON -DFEATURE_widgets=ON -DFEATURE_gui=ON
  -DFEATURE_direct2d=ON -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF
  -DFEATURE_fontconfig=OFF -DFEATURE_tabletevent=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_openssl=OFF
  -DFEATURE_androiddeployqt=OFF
  -DCMAKE_C_FLAGS=-DPCRE2_DISABLE_JIT
)
# HTTP and HTTPS only, TLS through Windows' own Schannel and certificate store, zlib for
# compressed answers.
curl_flags=(
  --host="$triple" --enable-shared --disable-static
  --with-schannel --without-openssl --enable-sspi --with-zlib="/usr/$triple"
  --disable-ftp --disable-file --disable-ldap --disable-ldaps --disable-rtsp --disable-dict
  --disable-telnet --disable-tftp --disable-pop3 --disable-imap --disable-smb --disable-smtp
  --disable-gopher --disable-mqtt --disable-manual --disable-docs
  --without-libpsl --without-brotli --without-zstd --without-nghttp2 --without-libidn2
  --without-librtmp --without-libssh2
)

say() { echo "build-deps: $*"; }

# source_version PACKAGE: the newest version of a source package the archive offers.
source_version() {
  apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# stage NAME WHAT COMMAND...: runs COMMAND with its output in NAME's log; says how long it took,
# or where the log of its failure is.
stage() {
  local name=$1 log="$logs/$key-$1.log" started=$SECONDS
  shift
  say "$name: $1 (log: $log)"
  shift
  # In the background, so that errexit holds within COMMAND's functions.
  "$@" >"$log" 2>&1 &
  if ! wait $!; then
    say "$name failed after $((SECONDS - started)) s; its log: $log" >&2
    exit 1
  fi
  say "$name: done in $((SECONDS - started)) s"
}

# fetch PACKAGE VERSION: the unpacked source, with Debian's patches, in work/PACKAGE. Where the
# archive lacks the package's Debian part but has its original tarball, that tarball, unpatched.
fetch() {
  rm -rf "${work:?}/$1" "$work/$1.get"
  mkdir -p "$work/$1.get"
  if ! (cd "$work/$1.get" && apt-get source --only-source "$1=$2"); then
    local original
    original=$(find "$work/$1.get" -maxdepth 1 -name "$1_*.orig.tar.*" | head -n 1)
    [ -n "$original" ] || return 1
    say "$1: no Debian part in the archive; building its original source, unpatched" >&2
    tar -xf "$original" -C "$work/$1.get"
  fi
  mv "$(find "$work/$1.get" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$work/$1"
  rm -rf "$work/$1.get"
}

say "packages (apt)"
bash "$root/tools/install-deps.sh" --windows >/dev/null

# The libraries that the readings and text recognition load at run time, in a prefix of their
# own under a key of their own, so that Qt's stays as it is: bzip2 for Unihan's packed readings,
# MeCab for Japanese, Tesseract with Leptonica for text on the screen. Each is built with
# libtool's Windows names (libbz2-1.dll, libmecab-2.dll, libtesseract-5.dll), which the program
# loads; Leptonica reads no picture files, as Tesseract is given the pixels. "features-current"
# points at the last one completed.

# The compilers of the POSIX thread model, as Qt's: their C++ run-time DLL is the one packaged.
cross_compilers=(CC="$triple-gcc-posix" CXX="$triple-g++-posix")
mecab_flags=(
  --host="$triple" "${cross_compilers[@]}" --enable-shared --disable-static --with-charset=utf8
)
leptonica_flags=(
  --host="$triple" "${cross_compilers[@]}" --enable-shared --disable-static --disable-programs
  --without-zlib --without-libpng --without-jpeg --without-giflib --without-libtiff
  --without-libwebp --without-libwebpmux --without-libopenjpeg
)
tesseract_flags=(
  --host="$triple" "${cross_compilers[@]}" --enable-shared --disable-static --disable-openmp
  --disable-graphics --disable-doc --without-archive --without-curl
)

# bzip2_build: the library alone, which bzip2's makefiles build only for Linux.
bzip2_build() {
  cd "$work/bzip2"
  nice -n 19 "$triple-gcc-posix" -O2 -Wall -DBZ_EXPORT -shared -o libbz2-1.dll \
    blocksort.c huffman.c crctable.c randtable.c compress.c decompress.c bzlib.c \
    -Wl,--out-implib,libbz2.dll.a
  install -D -m 644 bzlib.h "$prefix/include/bzlib.h"
  install -D -m 755 libbz2-1.dll "$prefix/bin/libbz2-1.dll"
  install -D -m 644 libbz2.dll.a "$prefix/lib/libbz2.dll.a"
}

mecab_build() {
  cd "$work/mecab"
  nice -n 19 ./configure --prefix="$prefix" "${mecab_flags[@]}"
  nice -n 19 make -j"$jobs" -C src
  make -C src install
}

# leptonlib_build: the library and its pkg-config file; the build files made anew, as Debian's
# patches change their sources.
leptonlib_build() {
  cd "$work/leptonlib"
  autoreconf --force --install
  nice -n 19 ./configure --prefix="$prefix" "${leptonica_flags[@]}"
  nice -n 19 make -j"$jobs" -C src
  make -C src install && make install-pkgconfigDATA
}

# tesseract_build: the library, without the training tools; Leptonica found by pkg-config in
# this prefix alone.
tesseract_build() {
  cd "$work/tesseract"
  ./autogen.sh
  PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" nice -n 19 ./configure --prefix="$prefix" \
    "${tesseract_flags[@]}"
  nice -n 19 make -j"$jobs" libtesseract.la
  make install-libLTLIBRARIES install-pkgincludeHEADERS install-pkgconfigDATA
}

# features_build: the libraries' prefix, built unless it is in the cache. The names key, prefix
# and work are local here, and so are what stage and fetch use while it runs.
features_build() {
  local versions=() package
  for package in bzip2 mecab leptonlib tesseract; do
    versions+=("$package-$(source_version "$package")")
  done
  local hash
  hash=$(printf '%s\n' "${mecab_flags[@]}" "${leptonica_flags[@]}" "${tesseract_flags[@]}" \
    "$compiler_version" | cat - <(declare -f bzip2_build mecab_build leptonlib_build \
    tesseract_build) | sha256sum | cut -c1-12)
  local key
  key="features-$(IFS=-; echo "${versions[*]}")-$hash"
  local prefix="$cache/$key" work="$cache/work-$key"
  exec 8>"$cache/.lock-features"
  flock 8
  if [ ! -f "$prefix/.complete" ]; then
    mkdir -p "$work"
    local name version
    for package in "${versions[@]}"; do
      name=${package%%-*} version=${package#*-}
      stage "$name-source" "$name $version source" fetch "$name" "$version"
      stage "$name-build" "$name build" "${name}_build"
    done
    touch "$prefix/.complete"
    rm -rf "${work:?}"
    say "features prefix: $prefix ($(du -sh "$prefix" | cut -f1))"
  fi
  ln -sfn "$key" "$cache/features-current"
  say "features: $prefix"
  exec 8>&-
}

compiler_version=$(dpkg-query -W -f='${Version}' "g++-mingw-w64-x86-64-posix")
logs="$cache/logs"
mkdir -p "$cache" "$logs"
features_build

qt_version=$(source_version qt6-base)
sqlite_version=$(source_version sqlite3)
curl_version=$(source_version curl)
flags_hash=$(printf '%s\n' "${qt_flags[@]}" "${curl_flags[@]}" "$compiler_version" |
  cat - "$toolchain" | sha256sum | cut -c1-12)
key="qtbase-$qt_version-sqlite-$sqlite_version-curl-$curl_version-$flags_hash"
prefix="$cache/$key"
work="$cache/work-$key"

exec 9>"$cache/.lock"
flock 9

if [ -f "$prefix/.complete" ]; then
  ln -sfn "$key" "$cache/current"
  say "cached: $prefix"
  exit 0
fi

# sqlite_into_qt: SQLite's single-file form, made by its own build on this machine, where Qt's
# SQLite driver looks for it.
sqlite_into_qt() {
  fetch sqlite3 "$sqlite_version"
  cd "$work/sqlite3"
  ./configure --disable-tcl
  make sqlite3.c
  mkdir -p "$work/qt6-base/src/3rdparty/sqlite"
  cp sqlite3.c sqlite3.h sqlite3ext.h "$work/qt6-base/src/3rdparty/sqlite/"
}

qt_configure() {
  QUORVANE_WINDOWS_PREFIX="$prefix" nice -n 19 cmake -G Ninja -S "$work/qt6-base" \
    -B "$work/qt6-base-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${qt_flags[@]}"
}

curl_build() {
  cd "$work/curl"
  nice -n 19 ./configure --prefix="$prefix" "${curl_flags[@]}"
  nice -n 19 make -j"$jobs" -C lib
  make -C lib install && make -C include install && make install-pkgconfigDATA
}

mkdir -p "$work"
if [ ! -f "$prefix/.qtbase.done" ]; then
  stage qtbase-source "qtbase $qt_version source" fetch qt6-base "$qt_version"
  stage sqlite "SQLite $sqlite_version for Qt" sqlite_into_qt
  stage qtbase-configure "qtbase configure" qt_configure
  stage qtbase-build "qtbase build" nice -n 19 cmake --build "$work/qt6-base-build" -j"$jobs"
  stage qtbase-install "qtbase install" cmake --install "$work/qt6-base-build"
  touch "$prefix/.qtbase.done"
fi
if [ ! -f "$prefix/.curl.done" ]; then
  stage curl-source "curl $curl_version source" fetch curl "$curl_version"
  stage curl-build "curl build" curl_build
  touch "$prefix/.curl.done"
fi

touch "$prefix/.complete"
ln -sfn "$key" "$cache/current"
rm -rf "${work:?}"
say "prefix: $prefix ($(du -sh "$prefix" | cut -f1))"
