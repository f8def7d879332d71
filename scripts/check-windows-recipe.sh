#!/usr/bin/env bash
# Checks the Windows recipe as far as Linux can: makensis (Debian's nsis) builds the installer from
# packaging/windows/vornik.nsi over a dummy staged install folder, CMakePresets.json is read by CMake, and
# the Windows workflow is valid YAML. The Windows build itself runs only on Windows
# (.github/workflows/windows.yml).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh nsis python3-yaml

VERSION="$(sed -n 's/^project(vornik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
if [ -z "$VERSION" ]; then
    echo "windows recipe: no version in CMakeLists.txt's project()" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# What cmake --install and windeployqt put into the install folder, as empty stand-ins.
stage="$work/stage"
mkdir -p "$stage/doc" "$stage/platforms" "$stage/sqldrivers" "$stage/translations"
for file in vornik.exe Qt6Core.dll Qt6WebEngineCore.dll QtWebEngineProcess.exe libcrypto-3-x64.dll \
    platforms/qwindows.dll sqldrivers/qsqlite.dll translations/qtbase_zh_CN.qm; do
    printf 'stand-in\n' >"$stage/$file"
done
cp README.md "$stage/doc/"
if [ -d docs ]; then
    cp -r docs/. "$stage/doc/"
fi

makensis -V2 -WX -DSTAGE_DIR="$stage" -DVERSION="$VERSION" -DOUTFILE="$work/vornik-$VERSION-setup.exe" \
    packaging/windows/vornik.nsi
if [ ! -s "$work/vornik-$VERSION-setup.exe" ]; then
    echo "windows recipe: makensis made no installer" >&2
    exit 1
fi
echo "windows recipe: makensis built vornik-$VERSION-setup.exe ($(stat -c %s "$work/vornik-$VERSION-setup.exe") bytes)"

# Every preset is read (those for another host are listed as unavailable, not skipped unread).
cmake --list-presets=all >/dev/null
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' CMakePresets.json
python3 -c 'import sys, yaml; yaml.safe_load(open(sys.argv[1]))' .github/workflows/windows.yml
echo "windows recipe: CMakePresets.json and .github/workflows/windows.yml read"
