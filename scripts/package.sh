#!/usr/bin/env bash
# Builds the program in Release and makes the Debian package build-package/vornik_<version>_amd64.deb, then
# checks the desktop entry and the AppStream metainfo as the package holds them (and runs lintian on the
# package when it is installed).
# VORNIK_PACKAGE_BUILD_DIR: another build folder; VORNIK_BUILD_JOBS: parallel compile jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VORNIK_PACKAGE_BUILD_DIR:-build-package}"

# dpkg-shlibdeps (dpkg-dev, file) computes the dependencies; rsvg-convert renders the PNG icons.
scripts/install-deps.sh dpkg-dev file librsvg2-bin desktop-file-utils appstream

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$BUILD_DIR" --target vornik vornik_icons vornik_manual -j "${VORNIK_BUILD_JOBS:-$(nproc)}"
rm -f "$BUILD_DIR"/vornik_*.deb
(cd "$BUILD_DIR" && cpack -G DEB)

shopt -s nullglob
debs=("$BUILD_DIR"/vornik_*_amd64.deb)
if [ ${#debs[@]} -ne 1 ]; then
    echo "package: expected one vornik_*_amd64.deb in $BUILD_DIR" >&2
    exit 1
fi
deb="${debs[0]}"

contents="$(mktemp -d)"
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
desktop-file-validate "$contents"/usr/share/applications/*.desktop
# --no-net: the check must not depend on the web site being reachable.
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml
for needed in usr/bin/vornik usr/share/icons/hicolor/scalable/apps/vornik.svg \
    usr/share/icons/hicolor/256x256/apps/vornik.png usr/share/doc/vornik/README.md \
    "usr/share/doc/vornik/用户指南.md" usr/share/doc/vornik/images/main-window.png; do
    if [ ! -e "$contents/$needed" ]; then
        echo "package: /$needed is missing from $deb" >&2
        exit 1
    fi
done
if command -v lintian >/dev/null; then
    lintian "$deb" || true
fi

echo
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
echo "package: $deb"
