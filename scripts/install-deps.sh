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
    icinga2-bin icinga2-common
    clang libclang-rt-14-dev desktop-file-utils
    lintian appstream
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

# The icinga2 packages start the system's own Icinga 2 from their postinst.
# The tests run private instances and never want that one, so its start is
# refused while they are installed (unless a policy-rc.d is there already, as
# in containers), and whatever started or was enabled anyway is stopped and
# disabled afterwards. Only done when this run installs them: an Icinga 2 that
# was there before is left as it is.
installs_icinga=0
for p in "${missing[@]}"; do
    case "$p" in icinga2-bin|icinga2-common) installs_icinga=1 ;; esac
done
policy=/usr/sbin/policy-rc.d
own_policy=0
remove_own_policy() {
    if [ "$own_policy" = 1 ]; then
        "${sudo_cmd[@]}" rm -f "$policy"
        own_policy=0
    fi
}
if [ "$installs_icinga" = 1 ] && [ ! -e "$policy" ]; then
    trap remove_own_policy EXIT
    own_policy=1
    "${sudo_cmd[@]}" tee "$policy" >/dev/null <<'POLICY'
#!/bin/sh
# Written by Vigitray's install-deps.sh for the time of one install.
case "$1" in icinga2|icinga2.service) exit 101 ;; esac
exit 0
POLICY
    "${sudo_cmd[@]}" chmod 755 "$policy"
fi

echo "Installing: ${missing[*]}"
# Another install may hold apt's lock; wait for it instead of failing.
while pgrep -x apt-get >/dev/null || pgrep -x dpkg >/dev/null; do sleep 5; done
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
remove_own_policy

if [ "$installs_icinga" = 1 ]; then
    if [ -d /run/systemd/system ] && command -v systemctl >/dev/null; then
        "${sudo_cmd[@]}" systemctl disable --now icinga2.service >/dev/null 2>&1 || true
    else
        if command -v service >/dev/null && [ -x /etc/init.d/icinga2 ]; then
            "${sudo_cmd[@]}" service icinga2 stop >/dev/null 2>&1 || true
        fi
        if command -v update-rc.d >/dev/null && [ -e /etc/init.d/icinga2 ]; then
            "${sudo_cmd[@]}" update-rc.d icinga2 disable >/dev/null 2>&1 || true
        fi
    fi
fi
