#!/usr/bin/env bash
# Installs the Debian 12 packages Vigitray needs: to build and run it, or
# (with --tests) also to run its whole test suite. Safe to run again.
set -euo pipefail

with_tests=0
[ "${1:-}" = "--tests" ] && with_tests=1

run_packages=(
    cmake g++ make pkg-config ccache
    qt6-base-dev qt6-multimedia-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
    qt6-qpa-plugins libqt6svg6 libgl-dev
    qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus python3
)
test_packages=(
    xvfb trayer x11-utils xdotool imagemagick
    pulseaudio pulseaudio-utils
    nagios4 nagios4-cgi lighttpd lighttpd-mod-openssl apache2-utils openssl curl
    clang libclang-rt-14-dev desktop-file-utils
)

packages=("${run_packages[@]}")
[ "$with_tests" = 1 ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -eq 0 ]; then
    echo "All needed packages are installed."
    exit 0
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
