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
# The cache lives in $VIGITRAY_ROOT_CACHE (default /var/cache/vigitray-roots).
# Needs root, debootstrap, and the Debian mirror of apt's own sources.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
cache=${VIGITRAY_ROOT_CACHE:-/var/cache/vigitray-roots}
suite=bookworm

die() { echo "fresh-root: $*" >&2; exit 1; }
# Its arguments, quoted for eval (nothing for none).
quoted() { [ $# -eq 0 ] || printf '%q ' "$@"; }
[ "$(id -u)" = 0 ] || die "needs root (debootstrap, chroot, mounts)"

# The mirror apt already uses on this machine.
mirror() {
    local uri
    uri=$(grep -hsE '^(URIs:|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
              /etc/apt/sources.list.d/*.sources 2>/dev/null \
          | grep -oE 'https?://[^ ]+/debian/?( |$)' | head -n1 | tr -d ' ')
    echo "${uri:-http://deb.debian.org/debian}"
}

base_root() {
    local root=$cache/$suite-base
    if [ ! -e "$root/.complete" ]; then
        command -v debootstrap >/dev/null || die "debootstrap is not installed (scripts/install-deps.sh --tests)"
        local m
        m=$(mirror)
        echo "fresh-root: debootstrap $suite from $m into $root (takes minutes, done once)" >&2
        rm -rf "$root.tmp"
        mkdir -p "$cache"
        debootstrap --arch="$(dpkg --print-architecture)" "$suite" "$root.tmp" "$m" >"$cache/debootstrap.log" 2>&1 \
            || { tail -20 "$cache/debootstrap.log" >&2; die "debootstrap failed (log: $cache/debootstrap.log)"; }
        cat >"$root.tmp/etc/apt/sources.list" <<EOF
deb ${m%/} $suite main
deb ${m%/} $suite-updates main
deb ${m%/}-security $suite-security main
EOF
        rm -f "$root.tmp/var/cache/apt/archives/"*.deb
        touch "$root.tmp/.complete"
        rm -rf "$root"
        mv "$root.tmp" "$root"
    fi
    echo "$root"
}

# in_overlay LOWER WORK SCRIPT: runs SCRIPT (bash) in new PID and mount
# namespaces, with an overlay of LOWER (changes kept in WORK) at $ROOT and
# the source tree at $ROOT/src. The caller's environment is passed on.
in_overlay() {
    local lower=$1 work=$2; shift 2
    mkdir -p "$work/upper" "$work/ovl" "$work/root"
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
        mkdir -p "$cache_dir/archives/partial"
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

prepared_root() {
    local with=$1
    local root=$cache/$suite-x-session${with:+-${with//,/-}}
    if [ ! -e "$root/.complete" ]; then
        local base
        base=$(base_root)
        echo "fresh-root: preparing $root (install-deps.sh --x-session${with:+ and $with}; done once)" >&2
        rm -rf "$root" "$root.tmp" "$root.work"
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
    fi
    echo "$root"
}

command=${1:-}
[ -n "$command" ] || die "usage: fresh-root.sh prepare|run|count-install ... (see the head of this file)"
shift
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
        prepared_root "$with" >/dev/null
        echo "fresh-root: ready ($cache)"
        ;;
    run)
        [ $# -gt 0 ] || die "run needs a command after --"
        root=$(prepared_root "$with")
        work=$(mktemp -d /tmp/fresh-root-XXXXXX)
        trap 'rm -rf "$work"' EXIT
        COPIES=$(quoted "${copies[@]}") COMMAND=$(printf '%q ' "$@") in_overlay "$root" "$work" '
            copy_in
            eval "chroot \"\$ROOT\" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb LANG=C.UTF-8 $COMMAND"
        '
        ;;
    count-install)
        [ $# -gt 0 ] || die "count-install needs a command after --"
        base=$(base_root)
        work=$(mktemp -d /tmp/fresh-root-XXXXXX)
        trap 'rm -rf "$work"' EXIT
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
