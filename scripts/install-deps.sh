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
    qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus python3 procps
)
x_session_packages=(xvfb trayer x11-utils)
package_packages=(dpkg-dev file)
test_packages=(
    x11-utils xdotool imagemagick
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
# when this script installs one, it is not enabled at boot either (the
# system's own lighttpd would listen on port 80, its Nagios would run). No
# service at all is started while this script installs.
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
as_root() { "${sudo_cmd[@]}" "$@"; }

# apt's and dpkg's progress goes to this log; its errors are shown here too.
log=/var/log/vigitray-install-deps.log
echo "Installing (apt's output in $log): ${missing[*]}"
as_root sh -c 'printf "\n== %s: install-deps.sh %s\n" "$(date)" "$2" >>"$1"' log "$log" "$*"

# Runs an apt command as root with its output in the log; when it fails,
# shows its errors and the log's last lines, and stops.
apt_logged() {
    local from
    from=$(($(wc -l <"$log") + 1))
    if ! as_root sh -c '"$@" >>"$0" 2>&1 </dev/null' "$log" env DEBIAN_FRONTEND=noninteractive "$@"; then
        echo "install-deps.sh: $* failed; its errors, then the last lines of $log:" >&2
        tail -n "+$from" "$log" | grep -E '^(E|W): ' | tail -n 20 >&2 || true
        echo "---" >&2
        tail -n 25 "$log" >&2
        exit 1
    fi
}

# Another install may hold apt's lock; wait for it instead of failing. Read
# from /proc: this runs before procps (pgrep, ps) may be installed.
apt_running() {
    local comm name
    for comm in /proc/[0-9]*/comm; do
        read -r name <"$comm" 2>/dev/null || continue
        case "$name" in apt|apt-get|aptitude|dpkg|unattended-upgr) return 0 ;; esac
    done
    return 1
}
if apt_running; then
    echo "Waiting for another package installation to finish..."
    while apt_running; do sleep 5; done
fi
apt_logged apt-get update

# No service starts during the install (invoke-rc.d and deb-systemd-invoke
# ask policy-rc.d; 101 is "not allowed"): the system's services are left as
# they were, as a plain apt install in a container or chroot leaves them.
# A policy the system has of its own is kept as it is, and this one goes
# when the script ends.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
    trap 'as_root rm -f "$policy"' EXIT
    printf '#!/bin/sh\n# Written by install-deps.sh of Vigitray for the time of its install.\nexit 101\n' \
        | as_root tee "$policy" >/dev/null
    as_root chmod 755 "$policy"
fi
new_services=()
for service in "${services_kept_stopped[@]}"; do
    [ -e "/lib/systemd/system/$service.service" ] || new_services+=("$service")
done

apt_logged apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "Installed ${#missing[@]} named packages and what they depend on."

for service in "${new_services[@]}"; do
    if [ -e "/lib/systemd/system/$service.service" ]; then
        as_root systemctl disable --quiet "$service.service" 2>/dev/null || true
        echo "Installed $service; its system service is disabled (the tests run their own)."
    fi
done
