#!/usr/bin/env bash
# Installs the Debian package into a clean Debian 12 (bookworm) and starts the program there: the package's
# dependencies must be all it needs. Slow (debootstrap and the Qt runtime are downloaded) and needs root, so
# it is not part of scripts/test.sh; run it by hand after scripts/package.sh, or in CI where root is.
#   scripts/test-package-chroot.sh [PATH/TO/vornik_VERSION_amd64.deb]
# The program is started twice under Xvfb, each time with a fresh HOME: as a normal user made in the chroot,
# and as root (who may write to /usr/bin). Each time its main window must come up with the program's icon and the
# window class its desktop entry names (StartupWMClass), 文件 → 退出 → 是 must end it with exit status 0, and the
# store must be in the per-user data folder, never beside /usr/bin/vornik.
# VORNIK_CHROOT_KEEP=1 keeps the chroot folder (unmounted) for a look afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    echo "chroot test: needs root (debootstrap, chroot, mount)" >&2
    exit 1
fi
DEB="${1:-}"
if [ -z "$DEB" ]; then
    shopt -s nullglob
    found=(build-package/vornik_*_amd64.deb)
    shopt -u nullglob
    if [ ${#found[@]} -ne 1 ]; then
        echo "chroot test: name the package, or make one with scripts/package.sh" >&2
        exit 1
    fi
    DEB="${found[0]}"
fi
DEB="$(realpath "$DEB")"

scripts/install-deps.sh debootstrap

# The mirror apt uses here (deb822 .sources or one-line .list files), else Debian's own.
mirror_for() { # SUITE
    local suite="$1" files=() file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && files+=("$file")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    awk -v suite="$suite" '
        /^[[:space:]]*deb[[:space:]]/ {
            i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
            if ($(i + 1) == suite) { print $i; exit }
        }
        /^URIs:/ { uri = $2 }
        /^Suites:/ { for (j = 2; j <= NF; j++) if ($j == suite && uri != "") { print uri; exit } }
        /^[[:space:]]*$/ { uri = "" }
    ' "${files[@]}" 2>/dev/null | head -n 1
}
MIRROR="$(mirror_for bookworm)"
MIRROR="${MIRROR:-http://deb.debian.org/debian}"
SECURITY="$(mirror_for bookworm-security)"
SECURITY="${SECURITY:-http://deb.debian.org/debian-security}"

ROOT="$(mktemp -d /var/tmp/vornik-chroot.XXXXXX)"
chmod 0755 "$ROOT" # the chroot's /: apt's own user and the test user must reach everything below
MOUNTS=()
mount_in() { # TYPE SOURCE TARGET [OPTIONS]
    mkdir -p "$ROOT/$3"
    mount -t "$1" ${4:+-o "$4"} "$2" "$ROOT/$3"
    MOUNTS=("$ROOT/$3" "${MOUNTS[@]}")
}
cleanup() {
    local status=$?
    # Whatever still runs from the chroot (an Xvfb left by a failed check) is ended by its process id.
    local pid
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$ROOT" ] && kill -KILL "$pid" 2>/dev/null
    done
    sleep 1
    local target
    for target in "${MOUNTS[@]}"; do
        umount "$target" 2>/dev/null || umount -l "$target" || true
    done
    if grep -q " $ROOT/" /proc/mounts; then
        echo "chroot test: something is still mounted under $ROOT; not removing it" >&2
    elif [ "${VORNIK_CHROOT_KEEP:-}" = 1 ]; then
        echo "chroot test: kept $ROOT"
    else
        rm -rf --one-file-system "$ROOT"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "chroot test: debootstrap bookworm from $MIRROR into $ROOT"
debootstrap --variant=minbase bookworm "$ROOT" "$MIRROR" >"$ROOT.debootstrap.log" 2>&1 || {
    tail -n 30 "$ROOT.debootstrap.log" >&2
    exit 1
}
rm -f "$ROOT.debootstrap.log"
cat >"$ROOT/etc/apt/sources.list" <<EOF
deb $MIRROR bookworm main
deb $MIRROR bookworm-updates main
deb $SECURITY bookworm-security main
EOF
# No service starts inside the chroot.
printf '#!/bin/sh\nexit 101\n' >"$ROOT/usr/sbin/policy-rc.d"
chmod +x "$ROOT/usr/sbin/policy-rc.d"
mount_in proc proc /proc
mount_in sysfs sysfs /sys
mount_in devtmpfs devtmpfs /dev
mount_in devpts devpts /dev/pts newinstance,ptmxmode=0666
mount_in tmpfs tmpfs /dev/shm mode=1777
mount_in tmpfs tmpfs /tmp mode=1777
cp "$DEB" "$ROOT/tmp/"

in_chroot() {
    chroot "$ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
echo "chroot test: installing $(basename "$DEB") (its Depends only) and the check's tools"
in_chroot apt-get update -qq
# --no-install-recommends: the package's Depends alone must be enough to run.
in_chroot apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$DEB")" >"$ROOT/tmp/install.log" 2>&1 || {
    tail -n 30 "$ROOT/tmp/install.log" >&2
    exit 1
}
# xprop (x11-utils): the window's class and icon as the desktop sees them.
in_chroot apt-get install -y -qq --no-install-recommends xvfb xauth xdotool x11-utils >>"$ROOT/tmp/install.log" 2>&1 || {
    tail -n 30 "$ROOT/tmp/install.log" >&2
    exit 1
}

# The runtime pieces Qt loads by name, which no library dependency brings.
check_file() { # PATTERN WHAT
    if ! in_chroot sh -c "ls $1" >/dev/null 2>&1; then
        echo "chroot test: FAIL: $2 is missing ($1)" >&2
        exit 1
    fi
    echo "chroot test: ok: $2"
}
check_file /usr/lib/x86_64-linux-gnu/qt6/plugins/sqldrivers/libqsqlite.so "Qt's SQLite driver"
check_file /usr/lib/qt6/libexec/QtWebEngineProcess "the WebEngine process"
check_file /usr/share/qt6/resources/qtwebengine_resources.pak "the WebEngine resources"
check_file /usr/share/qt6/translations/qtbase_zh_CN.qm "Qt's Chinese translations"
DESKTOP_ENTRY=/usr/share/applications/example.vornik.Vornik.desktop
check_file "$DESKTOP_ENTRY" "the desktop entry"
check_file /usr/share/icons/hicolor/48x48/apps/vornik.png "the icon for the desktop entry"
WM_CLASS_WANTED="$(sed -n 's/^StartupWMClass=//p' "$ROOT$DESKTOP_ENTRY")"
if [ -z "$WM_CLASS_WANTED" ]; then
    echo "chroot test: FAIL: the desktop entry names no StartupWMClass" >&2
    exit 1
fi
if [ -z "$(in_chroot fc-list :lang=zh-cn family)" ]; then
    echo "chroot test: FAIL: no font for Chinese text" >&2
    exit 1
fi
echo "chroot test: ok: a font for Chinese text"

# Starts the program as USER with a fresh HOME under Xvfb, waits for its main window, ends it through its
# menu (文件 → 退出 → 是) and prints its exit status. The Chromium sandbox of Qt WebEngine cannot run in a
# chroot (the kernel refuses new user namespaces to a chrooted process, and Debian ships no setuid sandbox
# helper), hence QTWEBENGINE_DISABLE_SANDBOX=1; the program starts no web page before a login anyway.
cat >"$ROOT/tmp/start-and-quit.sh" <<'EOF'
#!/bin/sh
set -u
vornik >/tmp/vornik-$(id -un).log 2>&1 &
pid=$!
# Without a system keychain (no session bus here) the first start says so once, before the main window:
# answered as a user would.
window=""
noticed=""
for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name '^Vornik V[0-9]' | head -n 1)
    [ -n "$window" ] && break
    box=$(xdotool search --onlyvisible --name '^提示$' | head -n 1)
    if [ -n "$box" ] && [ -z "$noticed" ]; then
        echo "notice at start (no system keychain here), answered"
        xdotool windowfocus --sync "$box"
        xdotool key Return
        noticed=1
    fi
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "no main window; windows seen:"
    for w in $(xdotool search --name '.'); do xdotool getwindowname "$w"; done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
    else
        wait "$pid"
        echo "the program ended by itself, status $?"
    fi
    exit 1
fi
echo "main window: $(xdotool getwindowname "$window")"
# What a task bar reads of it: the class it matches to the desktop entry, and the icon's first size.
echo "window class: $(xprop -id "$window" WM_CLASS)"
echo "window icon: $(xprop -id "$window" -len 16 -notype -f _NET_WM_ICON 32c '=$0x$1\n' _NET_WM_ICON)"
sleep 3 # the first load of the lists
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers alt+f
sleep 1
xdotool key x
box=$(timeout 30 xdotool search --sync --onlyvisible --name '^提示$' | head -n 1)
if [ -z "$box" ]; then
    echo "no question whether to quit"
    kill "$pid"
    exit 1
fi
xdotool windowfocus --sync "$box"
xdotool key Return
timeout 30 sh -c "while kill -0 $pid 2>/dev/null; do sleep 0.2; done"
wait "$pid"
echo "exit status: $?"
EOF
chmod +x "$ROOT/tmp/start-and-quit.sh"
in_chroot useradd --create-home --shell /bin/sh seller

# An X display number no server on this machine holds. The chroot has its own /tmp but shares the abstract
# socket names X servers listen on, so xvfb-run -a inside it would take a number a server outside already has
# (the program then reaches that server and is refused).
free_display() {
    local n
    for n in $(seq 150 400); do
        [ -e "/tmp/.X$n-lock" ] && continue
        grep -q "@/tmp/\.X11-unix/X$n\$" /proc/net/unix && continue
        echo "$n"
        return 0
    done
    echo "chroot test: no free X display number" >&2
    return 1
}

run_as() { # USER HOME
    echo "chroot test: starting vornik as $1 with HOME=$2"
    local out display
    display="$(free_display)"
    out="$(in_chroot runuser -u "$1" -- env HOME="$2" QTWEBENGINE_DISABLE_SANDBOX=1 \
        xvfb-run -n "$display" -s "-screen 0 1280x800x24" /tmp/start-and-quit.sh)" || true
    echo "$out" | sed 's/^/    /'
    if ! grep -qx "exit status: 0" <<<"$out"; then
        echo "chroot test: FAIL: the program did not start and end cleanly as $1; its output:" >&2
        sed 's/^/    /' "$ROOT/tmp/vornik-$1.log" >&2
        exit 1
    fi
    # WM_CLASS(STRING) = "vornik", "Vornik": the entry's StartupWMClass is the class, the second string.
    if ! grep -qxF "window class: WM_CLASS(STRING) = \"vornik\", \"$WM_CLASS_WANTED\"" <<<"$out"; then
        echo "chroot test: FAIL: the main window's class is not the desktop entry's StartupWMClass=$WM_CLASS_WANTED" >&2
        exit 1
    fi
    if ! grep -qE "^window icon: _NET_WM_ICON=[1-9][0-9]*x[1-9][0-9]*$" <<<"$out"; then
        echo "chroot test: FAIL: the main window has no icon" >&2
        exit 1
    fi
    echo "chroot test: ok: the main window has the icon and the class $WM_CLASS_WANTED of the desktop entry"
    if [ ! -s "$ROOT$2/.local/share/Vornik/TBData/TBData.db" ]; then
        echo "chroot test: FAIL: no store in $2/.local/share/Vornik/TBData" >&2
        exit 1
    fi
    echo "chroot test: ok: the store is $2/.local/share/Vornik/TBData/TBData.db"
}
run_as seller /home/seller
in_chroot mkdir -m 0700 /root/fresh-home
run_as root /root/fresh-home
if [ -e "$ROOT/usr/bin/TBData" ]; then
    echo "chroot test: FAIL: a store was made beside /usr/bin/vornik" >&2
    exit 1
fi
echo "chroot test: ok: nothing was written beside /usr/bin/vornik"
echo "chroot test: passed"
