#!/usr/bin/env bash
# Installs the Debian 12 packages Vigitray needs to build and run it, and
# with an option more: --x-session a private X server with a tray host (for a
# machine without a desktop), --package what scripts/package.sh uses, --tests
# all of these and everything the whole test suite needs. Safe to run again.
set -euo pipefail

with_x=0 with_package=0 with_tests=0
for option in "$@"; do
    case "$option" in
        --x-session) with_x=1 ;;
        --package) with_package=1 ;;
        --tests) with_x=1 with_package=1 with_tests=1 ;;
        *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
    esac
done

run_packages=(
    cmake g++ make pkg-config ccache
    qt6-base-dev qt6-multimedia-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
    qt6-qpa-plugins libqt6svg6 libgl-dev
    qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus python3
)
x_session_packages=(xvfb trayer)
package_packages=(dpkg-dev file)
test_packages=(
    x11-utils xdotool imagemagick
    pulseaudio pulseaudio-utils
    nagios4 nagios4-cgi lighttpd lighttpd-mod-openssl apache2-utils openssl curl
    clang libclang-rt-14-dev desktop-file-utils
    lintian appstream
    sway waybar mako-notifier xwayland qt6-wayland libnotify-bin
)

packages=("${run_packages[@]}")
[ "$with_x" = 1 ] && packages+=("${x_session_packages[@]}")
[ "$with_package" = 1 ] && packages+=("${package_packages[@]}")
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
