#!/usr/bin/env bash
# A fresh Debian 12 root (debootstrap) for trying the scripts as a newcomer
# would, made once into a cache directory and reused; every use runs on a
# throw-away overlay of it, so the cache is never changed by a use.
#
#   fresh-root.sh prepare [--with LIST]
#       makes the cached root if missing (several minutes: debootstrap, then
#       `scripts/install-deps.sh --x-session` inside, plus the packages of
#       the comma-separated LIST, e.g. tools a test drives the root with).
#   fresh-root.sh run [--with LIST] [--copy FILE DEST]... -- COMMAND...
#       runs COMMAND as root inside an overlay of the prepared root, in a PID
#       and mount namespace of its own (whatever is left when it ends is
#       killed with the namespace). The source tree is at /src, read-only;
#       --copy puts FILE at DEST in the overlay first.
#   fresh-root.sh count-install [--copy FILE DEST]... -- COMMAND...
#       runs COMMAND inside an overlay of the bare debootstrap root (no
#       packages added) and prints how many packages it installed, and which
#       of them start a system service.
#
# The cache lives in $VIGITRAY_ROOT_CACHE; the tests put it under their
# build directory (build-tests/fresh-roots, about 2.1 GB once prepared). A
# preparation that fails removes what it made.
#
# Needs root, debootstrap, the Debian mirror of this machine's own apt
# sources, and what a plain chroot or container may lack: mount and PID
# namespaces with mounts of their own (unshare) and the overlay file system.
# Each is checked first; a missing one is named.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
cache=${VIGITRAY_ROOT_CACHE:-$src/build-tests/fresh-roots}
suite=bookworm

die() { echo "fresh-root: $*" >&2; exit 1; }
# Its arguments, quoted for eval (nothing for none).
quoted() { [ $# -eq 0 ] || printf '%q ' "$@"; }
[ "$(id -u)" = 0 ] || die "needs root (debootstrap, chroot, mounts)"

# The address this machine's apt sources give for SUITE (the first one of
# type deb; one-line .list files and deb822 .sources files alike), or none.
apt_uri() {
    local wanted=$1 file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -r "$file" ] || continue
        awk -v wanted="$wanted" '
            /^[[:space:]]*deb[[:space:]]/ {
                sub(/^[[:space:]]*deb[[:space:]]+/, "")
                if ($0 ~ /^\[/) sub(/^\[[^]]*\][[:space:]]*/, "")
                if ($2 == wanted) { print $1; exit }
            }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -r "$file" ] || continue
        awk -v wanted="$wanted" '
            function check() {
                if (!found && enabled != "no" && (" " types " ") ~ / deb / && (" " suites " ") ~ (" " wanted " ")) {
                    split(uris, uri, " "); print uri[1]; found = 1
                }
                types = uris = suites = ""; enabled = "yes"
            }
            BEGIN { enabled = "yes" }
            /^[[:space:]]*#/ { next }
            /^[[:space:]]*$/ { check(); next }
            {
                key = tolower($1); $1 = ""; sub(/^[[:space:]]+/, "")
                if (key == "types:") types = $0
                else if (key == "uris:") uris = $0
                else if (key == "suites:") suites = $0
                else if (key == "enabled:") enabled = tolower($0)
            }
            END { check() }' "$file"
    done | head -n 1
}

mirror() {
    local uri
    uri=$(apt_uri "$suite")
    [ -n "$uri" ] || die "no Debian mirror for $suite in this machine's apt sources (/etc/apt/sources.list, /etc/apt/sources.list.d)"
    echo "$uri"
}

# What the roots need of the kernel, tried in a throw-away namespace before
# anything is made.
check_namespaces() {
    local probe out
    command -v unshare >/dev/null || die "unshare is not installed (util-linux)"
    probe=$(mktemp -d "${TMPDIR:-/tmp}/fresh-root-probe-XXXXXX")
    if ! out=$(unshare --pid --fork --mount --propagation private true 2>&1); then
        rmdir "$probe"
        die "needs mount and PID namespaces with mounts of their own, which this system does not give
  (unshare --pid --fork --mount --propagation private: ${out:-failed}).
  A plain chroot whose / is not a mount point, or a container without the
  capability to mount, cannot run these tests; run them on the host or in a
  virtual machine."
    fi
    if ! out=$(unshare --pid --fork --mount --propagation private bash -c '
            set -e
            mount -t tmpfs tmpfs "$1"
            mkdir "$1/lower" "$1/upper" "$1/work" "$1/merged"
            mount -t overlay overlay -o "lowerdir=$1/lower,upperdir=$1/upper,workdir=$1/work" "$1/merged"' \
            probe "$probe" 2>&1); then
        rmdir "$probe"
        die "needs the overlay file system, which cannot be mounted here (${out:-failed})"
    fi
    rmdir "$probe"
}

# What this run made, removed again should it fail.
made=()
remove_made() {
    local status=$? path
    [ "$status" = 0 ] && return 0
    for path in "${made[@]}"; do
        [ -e "$path" ] || continue
        echo "fresh-root: removing $path (the preparation failed)" >&2
        # Nothing may stay mounted inside (the namespaces' mounts went with them).
        rm -rf --one-file-system "$path"
    done
    return "$status"
}
trap remove_made EXIT

# Sets base to the bare debootstrap root, made if missing.
base_root() {
    local root=$cache/$suite-base
    base=$root
    if [ ! -e "$root/.complete" ]; then
        command -v debootstrap >/dev/null || die "debootstrap is not installed (scripts/install-deps.sh --tests)"
        local m
        m=$(mirror)
        echo "fresh-root: debootstrap $suite from $m into $root (takes minutes, done once)" >&2
        [ -e "$cache" ] || made+=("$cache")
        made+=("$root.tmp")
        rm -rf "$root.tmp"
        mkdir -p "$cache"
        debootstrap --arch="$(dpkg --print-architecture)" "$suite" "$root.tmp" "$m" >"$cache/debootstrap.log" 2>&1 \
            || { tail -20 "$cache/debootstrap.log" >&2; die "debootstrap failed (its last lines above)"; }
        # The root takes the same sources as this machine has for the suite.
        local part uri
        for part in "$suite" "$suite-updates" "$suite-security"; do
            uri=$(apt_uri "$part")
            [ -z "$uri" ] || echo "deb ${uri%/} $part main"
        done >"$root.tmp/etc/apt/sources.list"
        rm -f "$root.tmp/var/cache/apt/archives/"*.deb
        touch "$root.tmp/.complete"
        rm -rf "$root"
        mv "$root.tmp" "$root"
        made+=("$root")
    fi
}

# in_overlay LOWER WORK SCRIPT: runs SCRIPT (bash) in new PID and mount
# namespaces, with an overlay of LOWER (changes kept in WORK) at $ROOT and
# the source tree at $ROOT/src. The caller's environment is passed on.
in_overlay() {
    local lower=$1 work=$2; shift 2
    mkdir -p "$work/upper" "$work/ovl" "$work/root"
    [ -e "$cache/archives" ] || made+=("$cache/archives")
    mkdir -p "$cache/archives/partial"
    unshare --pid --fork --mount --propagation private -- bash -c '
        set -e
        lower=$1 work=$2 src=$3 cache_dir=$4; shift 4
        root=$work/root
        mount -t overlay overlay -o "lowerdir=$lower,upperdir=$work/upper,workdir=$work/ovl" "$root"
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount -t sysfs sysfs "$root/sys"
        mount -t tmpfs tmpfs "$root/tmp"
        mount -t tmpfs tmpfs "$root/run"
        mkdir -p "$root/src"
        mount --bind "$src" "$root/src"
        mount -o remount,bind,ro "$root/src"
        cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
        # Downloaded packages are kept between uses.
        mount --bind "$cache_dir/archives" "$root/var/cache/apt/archives"
        export ROOT=$root
        # The files of --copy (FILE DEST pairs in $COPIES) go into the root.
        copy_in() {
            eval "set -- ${COPIES:-}"
            while [ $# -gt 0 ]; do
                mkdir -p "$ROOT/$(dirname "$2")"
                cp -L "$1" "$ROOT/$2"
                shift 2
            done
        }
        eval "$1"
    ' fresh-root "$lower" "$work" "$src" "$cache" "$1"
}

# Sets prepared to the root with install-deps.sh --x-session and the
# packages of the list WITH, made if missing.
prepared_root() {
    local with=$1
    local root=$cache/$suite-x-session${with:+-${with//,/-}}
    prepared=$root
    if [ ! -e "$root/.complete" ]; then
        base_root
        echo "fresh-root: preparing $root (install-deps.sh --x-session${with:+ and $with}; done once)" >&2
        rm -rf "$root" "$root.tmp" "$root.work"
        made+=("$root.tmp" "$root.work")
        # Installed on an overlay of the base; the merged tree becomes the root.
        EXTRA=${with//,/ } DEST=$root.tmp in_overlay "$base" "$root.work" '
            chroot "$ROOT" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive EXTRA="$EXTRA" \
                bash -c "set -e; cd /src; bash scripts/install-deps.sh --x-session
                         [ -z \"\$EXTRA\" ] || apt-get install -y -qq --no-install-recommends \$EXTRA
                         true" >&2
            umount "$ROOT/var/cache/apt/archives"
            mkdir -p "$DEST"
            for entry in "$ROOT"/*; do
                case "${entry##*/}" in proc|dev|sys|tmp|run|src) mkdir -p "$DEST/${entry##*/}" ;; *) cp -a "$entry" "$DEST/" ;; esac
            done
            chmod 1777 "$DEST/tmp"
        ' || die "preparing the root failed"
        rm -rf "$root.work"
        touch "$root.tmp/.complete"
        mv "$root.tmp" "$root"
        made+=("$root")
    fi
}

command=${1:-}
[ -n "$command" ] || die "usage: fresh-root.sh prepare|run|count-install ... (see the head of this file)"
shift
check_namespaces
with="" copies=()
while [ $# -gt 0 ]; do
    case "$1" in
        --with) with=$2; shift 2 ;;
        --copy) copies+=("$2" "$3"); shift 3 ;;
        --) shift; break ;;
        *) die "unknown option $1" ;;
    esac
done

case "$command" in
    prepare)
        prepared_root "$with"
        echo "fresh-root: ready ($cache)"
        ;;
    run)
        [ $# -gt 0 ] || die "run needs a command after --"
        prepared_root "$with"
        # Prepared: what follows is a use, whose overlay goes whatever it gives.
        made=()
        work=$(mktemp -d "${TMPDIR:-/tmp}/fresh-root-XXXXXX")
        trap 'status=$?; rm -rf --one-file-system "$work"; exit $status' EXIT
        COPIES=$(quoted "${copies[@]}") COMMAND=$(printf '%q ' "$@") in_overlay "$prepared" "$work" '
            copy_in
            eval "chroot \"\$ROOT\" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb LANG=C.UTF-8 $COMMAND"
        '
        ;;
    count-install)
        [ $# -gt 0 ] || die "count-install needs a command after --"
        base_root
        # Prepared: what follows is a use, whose overlay goes whatever it gives.
        made=()
        work=$(mktemp -d "${TMPDIR:-/tmp}/fresh-root-XXXXXX")
        trap 'status=$?; rm -rf --one-file-system "$work"; exit $status' EXIT
        OUT=$work COPIES=$(quoted "${copies[@]}") COMMAND=$(printf '%q ' "$@") in_overlay "$base" "$work" '
            copy_in
            packages() { chroot "$ROOT" dpkg-query -W -f="\${db:Status-Abbrev} \${Package}\n" | awk "/^ii/ {print \$2}" | sort; }
            packages >"$OUT/before"
            eval "chroot \"\$ROOT\" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive $COMMAND" \
                >"$OUT/install.log" 2>&1 || { tail -30 "$OUT/install.log" >&2; exit 1; }
            packages >"$OUT/after"
            comm -13 "$OUT/before" "$OUT/after" >"$OUT/added"
            echo "packages installed: $(wc -l <"$OUT/added")"
            echo "web, mail or PHP packages among them: $(grep -E "^(apache2|exim4|postfix|nginx|php|libapache2)" "$OUT/added" | tr "\n" " ")"
            echo "system services (systemd units or init scripts) of those packages:"
            for unit in "$ROOT"/lib/systemd/system/*.service "$ROOT"/etc/init.d/*; do
                [ -e "$unit" ] || continue
                owner=$(chroot "$ROOT" dpkg -S "${unit#"$ROOT"}" 2>/dev/null | cut -d: -f1) || continue
                grep -qx "$owner" "$OUT/added" && echo "  $owner: ${unit#"$ROOT"}"
            done | sort -u
            echo "all packages installed:"
            tr "\n" " " <"$OUT/added"; echo
        '
        ;;
    *) die "unknown command $command" ;;
esac
