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

# Recommended packages are not installed (--no-install-recommends): every
# package the build, the program or a test uses is named in one of these
# lists, even when another package would have recommended it.
run_packages=(
    cmake g++ make pkg-config ccache
    qt6-base-dev qt6-multimedia-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
    qt6-qpa-plugins libqt6svg6 libgl-dev fonts-dejavu-core
    qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus python3
)
x_session_packages=(xvfb trayer x11-utils)
package_packages=(dpkg-dev file)
test_packages=(
    x11-utils xdotool imagemagick procps
    pulseaudio pulseaudio-utils
    nagios4 nagios4-cgi lighttpd lighttpd-mod-openssl apache2-utils openssl curl
    # What nagios4 depends on, chosen so that no web or mail server comes
    # along: nagios4-cgi needs a PHP (the tests use none), php-cgi is the one
    # without Apache; nagios4-common needs a mailx, bsd-mailx a mail transport
    # agent, dma is one that runs no daemon.
    php-cgi bsd-mailx dma
    icinga2-bin icinga2-common
    prometheus-alertmanager
    clang libclang-rt-14-dev desktop-file-utils
    lintian appstream man-db
    debootstrap
    sway waybar mako-notifier xwayland qt6-wayland libnotify-bin
    dunst
)
# System services of those packages that the tests run privately instead:
# when this script installs one, it is neither started now nor at boot (the
# system's own lighttpd would listen on port 80, its Nagios would run).
services_kept_stopped=(lighttpd nagios4 icinga2 prometheus-alertmanager)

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
# Another install may hold apt's lock; wait for it instead of failing.
while pgrep -x apt-get >/dev/null || pgrep -x dpkg >/dev/null; do sleep 5; done
"${sudo_cmd[@]}" apt-get update -qq

# Those services do not start during the install (invoke-rc.d and
# deb-systemd-invoke ask policy-rc.d), unless the system has a policy of its own.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
    trap '"${sudo_cmd[@]}" rm -f "$policy"' EXIT
    refused=$(for service in "${services_kept_stopped[@]}"; do printf '%s|%s.service|' "$service" "$service"; done)
    printf '#!/bin/sh\n# Written by install-deps.sh of Vigitray for the time of its install.\ncase "$1" in %s) exit 101 ;; esac\nexit 0\n' \
        "${refused%|}" | "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 755 "$policy"
fi
new_services=()
for service in "${services_kept_stopped[@]}"; do
    [ -e "/lib/systemd/system/$service.service" ] || new_services+=("$service")
done

DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

for service in "${new_services[@]}"; do
    if [ -e "/lib/systemd/system/$service.service" ]; then
        "${sudo_cmd[@]}" systemctl disable --quiet "$service.service" 2>/dev/null || true
        echo "Installed $service; its system service is disabled (the tests run their own)."
    fi
done
