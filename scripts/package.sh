#!/usr/bin/env bash
# Builds the program in Release and makes the Debian package build-package/vornik_<version>_amd64.deb, then
# checks the desktop entry, the AppStream metainfo and the documents as the package holds them, and runs lintian
# on the package: it fails on any error lintian finds.
# VORNIK_PACKAGE_BUILD_DIR: another build folder; VORNIK_BUILD_JOBS: parallel compile jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VORNIK_PACKAGE_BUILD_DIR:-build-package}"

# dpkg-shlibdeps (dpkg-dev, file) computes the dependencies; rsvg-convert renders the PNG icons.
scripts/install-deps.sh dpkg-dev file librsvg2-bin desktop-file-utils appstream lintian

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$BUILD_DIR" --target vornik vornik_icons vornik_manual vornik_docs -j "${VORNIK_BUILD_JOBS:-$(nproc)}"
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
for needed in usr/bin/vornik usr/share/applications/example.vornik.Vornik.desktop \
    usr/share/icons/hicolor/scalable/apps/vornik.svg usr/share/icons/hicolor/256x256/apps/vornik.png \
    usr/share/doc/vornik/README.md "usr/share/doc/vornik/用户指南.md" usr/share/doc/vornik/images/main-window.png \
    usr/share/doc/vornik/copyright usr/share/doc/vornik/changelog.gz; do
    if [ ! -e "$contents/$needed" ]; then
        echo "package: /$needed is missing from $deb" >&2
        exit 1
    fi
done
# The changelog, as dpkg reads it, and the metainfo's newest release are of the packaged version.
version="$(dpkg-deb --field "$deb" Version)"
changelog_version="$(dpkg-parsechangelog -l packaging/changelog -S Version)"
if [ "$changelog_version" != "$version" ]; then
    echo "package: packaging/changelog's newest entry is $changelog_version, the package's version $version" >&2
    exit 1
fi
if ! grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\"" \
    "$contents"/usr/share/metainfo/*.metainfo.xml; then
    echo "package: the metainfo has no release $version with its date" >&2
    exit 1
fi
# The installed documents' links to each other and to their pictures resolve inside the documents folder.
docdir="$contents/usr/share/doc/vornik"
broken=0
for doc in "$docdir"/*.md; do
    while IFS= read -r target; do
        case "$target" in
        http://* | https://* | mailto:* | '#'*) continue ;;
        esac
        if [ ! -e "$docdir/${target%%#*}" ]; then
            echo "package: $(basename "$doc") links to $target, which is not in /usr/share/doc/vornik" >&2
            broken=1
        fi
    done < <(grep -oP '\]\(\K[^)\s]+' "$doc" || true)
done
[ "$broken" -eq 0 ] || exit 1

echo "package: lintian"
lintian --fail-on error "$deb"

echo
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
echo "package: $deb"
