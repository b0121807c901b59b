#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built, from outside, as
# a user's system would meet it. One check per call, so that each shows in
# CTest's summary on its own.
#
# Usage: scripts/check-package.sh DEB CHECK
#   contents   the files a desktop needs are there, and nothing outside /usr
#   depends    every library the program links is in Depends, with versions
#              computed from the binary, and apt knows every package named
#   lintian    no error (warnings and the rest are printed)
#   metadata   appstreamcli, desktop-file-validate and man accept the
#              AppStream file, the desktop entry and the manual page, and
#              these and the changelog give this version the same date
#   version    the unpacked program prints its version without any display
set -euo pipefail

deb=${1:?usage: check-package.sh DEB CHECK}
check=${2:?usage: check-package.sh DEB CHECK}
[ -f "$deb" ] || { echo "FAIL: no package at $deb" >&2; exit 1; }
version=$(dpkg-deb -f "$deb" Version)

fail() { echo "FAIL: $*" >&2; exit 1; }

unpacked=""
unpack() {
    unpacked=$(mktemp -d "${TMPDIR:-/tmp}/vigitray-deb-XXXXXX")
    trap 'rm -rf "$unpacked"' EXIT
    dpkg-deb -x "$deb" "$unpacked"
}

case "$check" in
contents)
    listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
    echo "$listing"
    for path in /usr/bin/vigitray \
                /usr/share/applications/vigitray.desktop \
                /usr/share/icons/hicolor/48x48/apps/vigitray.png \
                /usr/share/icons/hicolor/scalable/apps/vigitray.svg \
                /usr/share/metainfo/org.morrowick.vigitray.metainfo.xml \
                /usr/share/man/man1/vigitray.1.gz \
                /usr/share/doc/vigitray/copyright \
                /usr/share/doc/vigitray/changelog.gz; do
        grep -qx "$path" <<<"$listing" || fail "$path is missing"
    done
    outside=$(grep -v '^/usr/' <<<"$listing" | grep -vx '/' || true)
    [ -z "$outside" ] || fail "files outside /usr: $outside"
    unpack
    file -b "$unpacked/usr/share/icons/hicolor/48x48/apps/vigitray.png" | grep -q '^PNG image data, 48 x 48' \
        || fail "the 48x48 icon is not a 48 x 48 PNG"
    file -b "$unpacked/usr/share/icons/hicolor/scalable/apps/vigitray.svg" | grep -q '^SVG' \
        || fail "the scalable icon is not an SVG"
    file -b "$unpacked/usr/bin/vigitray" | grep -q 'ELF 64-bit.*, stripped' || fail "the program is not a stripped ELF"
    ;;
depends)
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | sort -u)
    # Versioned entries are what dpkg-shlibdeps writes; a hand-written list has none.
    grep -q 'libqt6core6 (>= ' <<<"$depends" || fail "no versioned Qt dependency: not computed from the binary"
    grep -qx 'libsecret-1-0' <<<"$names" || fail "libsecret-1-0 (loaded by QtKeychain at run time) is missing"
    unpack
    # Every library the program links comes from a package in Depends. Only
    # the libraries of the program's own architecture count: a 32-bit copy
    # (libc6-i386, which the sanitizer build's packages bring) is no owner.
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    for soname in $(readelf -d "$unpacked/usr/bin/vigitray" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        owner=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | head -1 | cut -d: -f1) || true
        [ -n "$owner" ] || fail "no installed package provides $soname"
        grep -qx "$owner" <<<"$names" || fail "$soname comes from $owner, which is not in Depends"
        echo "$soname: $owner"
    done
    for name in $names; do
        apt-cache show "$name" >/dev/null 2>&1 || fail "apt knows no package $name"
    done
    ;;
lintian)
    # lintian warns when run as root; that line is not about the package.
    set +e
    output=$(lintian --fail-on error --display-info "$deb" 2>&1)
    status=$?
    set -e
    grep -v 'running with root privileges' <<<"$output" || true
    [ "$status" = 0 ] || fail "lintian reports errors"
    echo "lintian: no errors ($(grep -c '^W:' <<<"$output" || true) warnings)"
    ;;
metadata)
    unpack
    appstreamcli validate --no-net --explain "$unpacked/usr/share/metainfo/org.morrowick.vigitray.metainfo.xml" \
        || fail "appstreamcli rejects the metainfo file"
    # The metainfo file together with the desktop entry and the icons it names.
    appstreamcli validate-tree --no-net "$unpacked" || fail "appstreamcli rejects the installed tree"
    desktop=$(desktop-file-validate "$unpacked/usr/share/applications/vigitray.desktop" 2>&1) \
        || fail "desktop-file-validate: $desktop"
    [ -z "$desktop" ] || fail "desktop-file-validate: $desktop"
    echo "desktop-file-validate: no remarks"
    grep -qx 'Icon=vigitray' "$unpacked/usr/share/applications/vigitray.desktop" || fail "the desktop entry names another icon"
    man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$unpacked/usr/share/man/man1/vigitray.1.gz" 2>&1 >/dev/null)
    [ -z "$man_warnings" ] || fail "man: $man_warnings"
    echo "man: no warnings"
    # One release date for this version everywhere: the changelog's entry,
    # the AppStream release and the manual page's header.
    changelog_date=$(zcat "$unpacked/usr/share/doc/vigitray/changelog.gz" \
        | awk -v v="vigitray ($version)" 'index($0, v) == 1 { on = 1 } on && /^ -- / { sub(/^ -- .*>  /, ""); print; exit }')
    [ -n "$changelog_date" ] || fail "the changelog has no dated entry for $version"
    changelog_date=$(date -u -d "$changelog_date" +%F)
    metainfo_date=$(grep -o "<release version=\"$version\" date=\"[0-9-]*\"" \
        "$unpacked/usr/share/metainfo/org.morrowick.vigitray.metainfo.xml" | sed 's/.*date="//; s/"//')
    man_header=$(zcat "$unpacked/usr/share/man/man1/vigitray.1.gz" | grep -m1 '^\.TH')
    man_date=$(sed -n 's/^\.TH [^ ]* [0-9] "\([^"]*\)".*/\1/p' <<<"$man_header")
    [ "$metainfo_date" = "$changelog_date" ] \
        || fail "the AppStream release of $version is dated \"$metainfo_date\", the changelog $changelog_date"
    [ "$man_date" = "$changelog_date" ] || fail "the manual page is dated \"$man_date\", the changelog $changelog_date"
    grep -qF "\"Vigitray $version\"" <<<"$man_header" || fail "the manual page is not of version $version: $man_header"
    echo "release date of $version: $changelog_date (changelog, AppStream, manual page)"
    ;;
version)
    unpack
    set +e
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$unpacked/usr/bin/vigitray" --version 2>&1)
    status=$?
    set -e
    echo "$output"
    [ "$status" = 0 ] || fail "vigitray --version exited with $status"
    [ "$output" = "Vigitray $version" ] || fail "vigitray --version printed \"$output\", not \"Vigitray $version\""
    ;;
*)
    fail "unknown check $check"
    ;;
esac
