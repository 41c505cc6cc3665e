#!/usr/bin/env bash
# Packs the Windows build: <build>/dist/Quorvane-VERSION-x64.zip, a folder that runs from anywhere,
# and <build>/dist/Quorvane-VERSION-x64-setup.exe, its installer. The DLLs that go in are those the
# program's files import, found by reading each file's import table, from the dependencies'
# prefix the build was configured with and the MinGW runtime; Windows' own are left out. Every
# file is stripped.
# usage: tools/windows/package.sh <build folder>
set -euo pipefail
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
host=x86_64-w64-mingw32

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
qt_package=$(sed -n 's/^Qt6_DIR:PATH=//p' "$build/CMakeCache.txt")
[ -n "$version" ] && [ -n "$qt_package" ] ||
    { echo "package.sh: $build is not a configured Windows build" >&2; exit 1; }
prefix=$(realpath "$qt_package/../../..")
stage=$build/stage
app=$stage/Quorvane
dist=$build/dist
rm -rf "$stage" && mkdir -p "$app" "$dist"

# Where an imported DLL may come from: the prefix, then the compiler's runtime.
search=("$prefix/bin" "$(dirname "$($host-g++-posix -print-libgcc-file-name)")"
        "/usr/$host/lib")

# The program, and of the plug-ins that Qt loads from beside it those it asks for: the windows
# platform and its style, SQLite for the history, and JPEG and ICO for the skin's pictures and
# the window's icon. Qt's other platforms (Direct2D's, minimal, offscreen) and image formats stay
# out: nothing loads them.
cmake --install "$build" --prefix "$stage/installed" >/dev/null
cp -a "$stage/installed/bin/." "$app/"
for plugin in platforms/qwindows styles/qwindowsvistastyle sqldrivers/qsqlite \
    imageformats/qjpeg imageformats/qico; do
    [ -f "$prefix/plugins/$plugin.dll" ] ||
        { echo "package.sh: Qt's prefix has no plug-in $plugin.dll" >&2; exit 1; }
    install -D -m 644 "$prefix/plugins/$plugin.dll" "$app/$plugin.dll"
done

# The libraries the program loads by name at their first use, and so does not import, with what
# they import found below with the rest: libcurl from Qt's prefix; the readings' and text
# recognition's from the build's prefix of theirs (build-deps.sh). Their data goes in share/
# beside the program (tools/windows/data.sh).
features=$(sed -n 's/^QUORVANE_WINDOWS_FEATURES_PREFIX:PATH=//p' "$build/CMakeCache.txt")
search+=("$(realpath "$features")/bin")
cp "$prefix/bin/libcurl-4.dll" "$features"/bin/{libbz2-1,libmecab-2,libtesseract-5}.dll "$app/"
bash "$here/data.sh" "$app"

# Quorvane's licence, and those of the libraries that go in as Debian's packages of their sources
# give them: Qt with what it bundles, SQLite, curl, zlib, MeCab, bzip2, Leptonica, Tesseract, and
# the compiler's run-time libraries (libstdc++, libgcc, winpthreads).
cp "$here/../../LICENSE" "$app/LICENSE.txt"
for package in libqt6core6 libsqlite3-0 libcurl4 libz-mingw-w64 libmecab2 libbz2-1.0 liblept5 \
    libtesseract5 gcc-mingw-w64-base mingw-w64-x86-64-dev; do
    install -D -m 644 "/usr/share/doc/$package/copyright" "$app/share/licenses/$package/copyright"
done

# imports FILE: the names of the DLLs that FILE imports.
imports() {
    $host-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'
}

# found NAME: the path of DLL NAME in the search folders, whatever its case; nothing for Windows'.
found() {
    local folder
    for folder in "${search[@]}"; do
        find "$folder" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null
    done | head -n 1
}

# Until no file imports a DLL that is not yet beside the program.
while :; do
    added=0
    while read -r name; do
        [ -e "$app/$name" ] && continue
        path=$(found "$name")
        [ -n "$path" ] || continue
        cp "$path" "$app/$name"
        added=1
    done < <(find "$app" -iname '*.exe' -o -iname '*.dll' | while read -r file; do imports "$file"; done |
             sort -fu)
    [ "$added" = 1 ] || break
done

unstripped=$(du -sk "$app" | cut -f1)
find "$app" \( -iname '*.exe' -o -iname '*.dll' \) -exec $host-strip --strip-unneeded {} +
stripped=$(du -sk "$app" | cut -f1)
echo "package.sh: $(find "$app" -type f | wc -l) files, $((unstripped / 1024)) MB before stripping, $((stripped / 1024)) MB after"

zip=$dist/Quorvane-$version-x64.zip
rm -f "$zip"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip Quorvane)

# The uninstaller removes the files it installed, one by one, and the folders they leave empty.
list=$stage/uninstall-files.nsh
(cd "$app" && find . -type f | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|'
 cd "$app" && find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|') >"$list"
setup=$dist/Quorvane-$version-x64-setup.exe
installed_kib=$(du -sk --apparent-size "$app" | cut -f1)
makensis -V2 -INPUTCHARSET UTF8 "-DVERSION=$version" "-DAPPDIR=$app" "-DOUTFILE=$setup" \
    "-DFILELIST=$list" "-DINSTALLED_KIB=$installed_kib" "$here/installer.nsi"
echo "package.sh: $(du -k "$zip" | cut -f1) KB $zip"
echo "package.sh: $(du -k "$setup" | cut -f1) KB $setup"
