#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need (locales: the tests build a
# decimal-comma locale with its localedef).
# Idempotent: asks apt only for what is missing, in one call.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6sql6-sqlite qt6-webengine-dev qt6-translations-l10n
    libssl-dev libxkbcommon-dev libsqlite3-dev
    # The system keychain (QtKeychain loads libsecret at run time); the keychain test runs its own
    # session bus (dbus-daemon) with an unlocked gnome-keyring.
    qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus-daemon
    xvfb xauth xdotool imagemagick fonts-wqy-microhei
    # rsvg-convert renders the program's icon to the PNGs of its window icon.
    librsvg2-bin
    python3
    locales
)

# Packages named on the command line too: the packaging scripts' tools.
PACKAGES+=("$@")
missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
