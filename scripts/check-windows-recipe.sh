#!/usr/bin/env bash
# Checks the Windows recipe as far as Linux can. The install folder is staged by the Windows install rules
# themselves (packaging/windows/InstallRules.cmake, run in the stand-in project scripts/windows-stand-in over
# stand-ins for the program, QtKeychain's DLL, windeployqt's Qt pieces, the compiler runtime and vcpkg's DLLs);
# makensis (Debian's nsis) builds the installer from it with warnings as errors, and 7z (which reads NSIS
# installers) shows that the installer holds exactly the staged files, among them the keychain DLL beside the
# program and the guide in docs/ where 帮助 → 用户指南 looks. It also checks the list of installed files that
# the installer writes (made by packaging/windows/install-list.cmake), that the program and the installer
# name that list alike, that CMake reads CMakePresets.json and that the Windows workflow is valid YAML.
#   --wine  also runs the installer and the uninstaller under Wine (Debian's wine64, installed on first use):
#           install, install over an earlier version, a refused folder, uninstall. Debian's wine64 runs 64-bit
#           programs only, so this uses the same script built for amd64; the installer the workflow makes is
#           the x86 one.
# The Windows build itself runs only on Windows (.github/workflows/windows.yml).
set -euo pipefail
cd "$(dirname "$0")/.."
run_wine=0
case "${1:-}" in
    "") ;;
    --wine) run_wine=1 ;;
    *)
        echo "usage: $0 [--wine]" >&2
        exit 2
        ;;
esac
deps=(nsis p7zip-full python3-yaml)
if [ "$run_wine" = 1 ]; then
    deps+=(wine64)
fi
scripts/install-deps.sh "${deps[@]}"

VERSION="$(sed -n 's/^project(vornik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
if [ -z "$VERSION" ]; then
    echo "windows recipe: no version in CMakeLists.txt's project()" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
cmake -S scripts/windows-stand-in -B "$work/build" -G Ninja >"$work/stand-in.log" 2>&1 &&
    cmake --build "$work/build" >>"$work/stand-in.log" 2>&1 &&
    cmake --install "$work/build" --prefix "$stage" >>"$work/stand-in.log" 2>&1 || {
    cat "$work/stand-in.log" >&2
    echo "windows recipe: the Windows install rules failed in the stand-in project" >&2
    exit 1
}
(cd "$stage" && find . -mindepth 1 -type f -printf '%P\n' | LC_ALL=C sort) >"$work/staged.txt"
echo "windows recipe: the Windows install rules staged $(wc -l <"$work/staged.txt") files"

installer="$work/vornik-$VERSION-setup.exe"
makensis -V2 -WX -DSTAGE_DIR="$stage" -DVERSION="$VERSION" -DOUTFILE="$installer" packaging/windows/vornik.nsi
if [ ! -s "$installer" ]; then
    echo "windows recipe: makensis made no installer" >&2
    exit 1
fi
echo "windows recipe: makensis built vornik-$VERSION-setup.exe ($(stat -c %s "$installer") bytes)"

# What the installer puts into the install folder, as 7z lists it (its own plug-ins under $PLUGINSDIR and the
# uninstaller it writes are not part of the install folder's staged files).
7z l -ba -slt "$installer" | sed -n 's/^Path = //p' | grep -v '^\$PLUGINSDIR' | grep -vx 'uninstall\.exe' |
    tr '\\' '/' | LC_ALL=C sort >"$work/installer.txt"
if ! diff -u "$work/staged.txt" "$work/installer.txt" >"$work/installer.diff"; then
    cat "$work/installer.diff" >&2
    echo "windows recipe: the installer does not hold exactly the staged files (- staged only, + installer only)" >&2
    exit 1
fi
for file in vornik.exe qt6keychain.dll docs/用户指南.md docs/images/main-window.png platforms/qwindows.dll; do
    if ! grep -qx "$file" "$work/installer.txt"; then
        echo "windows recipe: the installer has no $file" >&2
        exit 1
    fi
done
echo "windows recipe: the installer holds the $(wc -l <"$work/installer.txt") staged files, among them:"
grep -x -e 'vornik.exe' -e 'qt6keychain.dll' -e 'docs/.*' "$work/installer.txt" | sed 's/^/    /'

# The list of installed files, as the installer writes it: every staged file, then every staged folder, each
# folder after everything in it, so the uninstaller's folder removal (only when empty) finds them emptied.
cmake -DSTAGE_DIR="$stage" -DOUTPUT="$work/install-list.nsh" -P packaging/windows/install-list.cmake
python3 - "$work/install-list.nsh" "$stage" <<'PY'
import os, re, sys
entries = [re.sub(r'\$\$', '$', m) for m in re.findall(r'FileWriteUTF16LE \$\{HANDLE\} "(.*)\$\\r\$\\n"', open(sys.argv[1], encoding='utf-8').read())]
stage = sys.argv[2]
files, folders = set(), set()
for root, dirs, names in os.walk(stage):
    rel = os.path.relpath(root, stage)
    for name in names:
        files.add(os.path.normpath(os.path.join(rel, name)).replace('/', '\\'))
    for name in dirs:
        folders.add(os.path.normpath(os.path.join(rel, name)).replace('/', '\\') + '\\')
problems = []
if len(entries) != len(set(entries)) or set(entries) != files | folders:
    problems.append('the list does not name each staged file and folder once')
position = {entry: i for i, entry in enumerate(entries)}
first_folder = min((i for entry, i in position.items() if entry.endswith('\\')), default=len(entries))
for entry, i in position.items():
    parent = entry.rstrip('\\').rpartition('\\')[0]
    if parent and position.get(parent + '\\', -1) < i:
        problems.append(f'{entry} does not come before its folder')
    if not entry.endswith('\\') and i > first_folder:
        problems.append(f'{entry} comes after a folder')
if problems:
    sys.exit('windows recipe: install list: ' + '; '.join(problems[:5]))
print(f'windows recipe: the install list names the {len(files)} files, then the {len(folders)} folders deepest first')
PY

# The program takes a folder with this list for an installed copy (AppPaths); both must name the same file.
nsis_list="$(sed -n 's/^!define INSTALL_LIST "\(.*\)"/\1/p' packaging/windows/vornik.nsi)"
program_list="$(sed -n 's/.*InstallerListName\[\] = u"\(.*\)";/\1/p' src/common/AppPaths.h)"
if [ -z "$nsis_list" ] || [ "$nsis_list" != "$program_list" ]; then
    echo "windows recipe: the installer writes '$nsis_list', the program looks for '$program_list'" >&2
    exit 1
fi
echo "windows recipe: the installer and the program both name the install list $nsis_list"

# Every preset is read (those for another host are listed as unavailable, not skipped unread).
cmake --list-presets=all >/dev/null
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' CMakePresets.json
python3 -c 'import sys, yaml; yaml.safe_load(open(sys.argv[1]))' .github/workflows/windows.yml
echo "windows recipe: CMakePresets.json and .github/workflows/windows.yml read"

if [ "$run_wine" = 0 ]; then
    exit 0
fi

# The installer's logic under Wine, silent (/S), with no display. An earlier version's installer is made from
# the stage with two pieces more, which the current one no longer has.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEPREFIX="$work/wine" WINEDEBUG=-all
unset DISPLAY
drive="$WINEPREFIX/drive_c"
fail() {
    echo "windows recipe (wine): $*" >&2
    exit 1
}
# Runs a Windows program and waits until Wine is done with it (an uninstaller goes on in a copy of itself).
run() {
    local status=0
    "$wine" "$@" || status=$?
    "$wineserver" -w
    return "$status"
}
files_in() {
    (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort)
}

cp -r "$stage" "$work/stage-earlier"
printf 'stand-in\n' >"$work/stage-earlier/earlier-only.dll"
mkdir "$work/stage-earlier/earlier-only"
printf 'stand-in\n' >"$work/stage-earlier/earlier-only/plugin.dll"
for build in earlier current; do
    from="$stage"
    if [ "$build" = earlier ]; then
        from="$work/stage-earlier"
    fi
    makensis -V2 -WX "-XTarget amd64-unicode" -DSTAGE_DIR="$from" -DVERSION="$VERSION" \
        -DOUTFILE="$work/vornik-$build-setup.exe" packaging/windows/vornik.nsi
done
run wineboot --init >"$work/wineboot.log" 2>&1 || {
    cat "$work/wineboot.log" >&2
    fail "wineboot failed"
}

run "$work/vornik-earlier-setup.exe" /S '/D=C:\Vornik' || fail "the earlier installer failed"
[ -f "$drive/Vornik/earlier-only/plugin.dll" ] && [ -f "$drive/Vornik/uninstall.lst" ] ||
    fail "the earlier installer did not install its files and list"
# What a user and an older copy run with administrator rights leave in the install folder.
mkdir -p "$drive/Vornik/TBData"
for file in TBData/TBData.db VNKTips.txt mine.txt docs/my-notes.txt; do
    printf 'kept\n' >"$drive/Vornik/$file"
done
run "$work/vornik-current-setup.exe" /S '/D=C:\Vornik' || fail "installing over the earlier install failed"
[ ! -e "$drive/Vornik/earlier-only.dll" ] && [ ! -e "$drive/Vornik/earlier-only" ] ||
    fail "installing over the earlier install left the earlier version's own files"
files_in "$drive/Vornik" | grep -vx -e uninstall.exe -e uninstall.lst -e TBData/TBData.db -e VNKTips.txt \
    -e mine.txt -e docs/my-notes.txt >"$work/installed.txt" || true
diff -u "$work/staged.txt" "$work/installed.txt" >&2 || fail "the install folder does not hold the staged files"
echo "windows recipe (wine): installed over an earlier version: its own files went, the user's stayed"

mkdir -p "$drive/Other"
printf 'kept\n' >"$drive/Other/keep.txt"
if run "$work/vornik-current-setup.exe" /S '/D=C:\Other'; then
    fail "the installer took a folder with other files in it"
fi
[ "$(files_in "$drive/Other")" = keep.txt ] || fail "the refused folder was changed"
echo "windows recipe (wine): a folder with other files in it was refused and left as it was"

# A list edited to reach beyond the install folder, or into a user's files, is not followed.
printf 'kept\n' >"$drive/outside.txt"
printf '%s\r\n' '..\outside.txt' 'C:\outside.txt' '\outside.txt' '*.txt' 'docs\..\mine.txt' 'docs/my-notes.txt' |
    iconv -f UTF-8 -t UTF-16LE >>"$drive/Vornik/uninstall.lst"
run 'C:\Vornik\uninstall.exe' /S || fail "the uninstaller failed"
left="$(files_in "$drive/Vornik" | tr '\n' ' ')"
[ "$left" = "TBData/TBData.db VNKTips.txt docs/my-notes.txt mine.txt " ] ||
    fail "the uninstaller left other than the user's files: $left"
[ -f "$drive/outside.txt" ] || fail "the uninstaller followed an entry outside the install folder"
if grep -q -e '^\[Software\\\\Vornik\]' -e 'Uninstall\\\\Vornik\]' "$WINEPREFIX/system.reg"; then
    fail "the uninstaller left its registry keys"
fi
if find "$drive" -name '*.lnk' | grep -q Vornik; then
    fail "the uninstaller left shortcuts"
fi
echo "windows recipe (wine): the uninstaller removed what was installed, its shortcuts and registry keys;" \
    "the user's files, the store and the tips file stayed"

run "$work/vornik-current-setup.exe" /S '/D=C:\Fresh' || fail "installing into a new folder failed"
run 'C:\Fresh\uninstall.exe' /S || fail "the uninstaller failed"
[ ! -e "$drive/Fresh" ] || fail "uninstalling left the folder of an install that nothing was added to"
echo "windows recipe (wine): an install nothing was added to is removed with its folder"
