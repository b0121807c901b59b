#!/usr/bin/env bash
# Builds the Debian package dist/vigitray_<version>_<arch>.deb: a Release
# build of the program alone (no tests) with Debian's hardening flags, packed
# by CPack's DEB generator, which takes the dependencies from the binary.
#
# Usage: scripts/package.sh [--build-dir DIR] [--out DIR]
#   --build-dir  where to build (default: build-package)
#   --out        where to put the .deb (default: dist)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

build=build-package
out=dist
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build=${2:?--build-dir needs a directory}; shift 2 ;;
        --out) out=${2:?--out needs a directory}; shift 2 ;;
        -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "Unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
done

bash scripts/install-deps.sh --package >/dev/null

# Debian's build flags with every hardening feature (bindnow included).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVIGITRAY_TESTS=OFF -DVIGITRAY_BENCH=OFF -DVIGITRAY_FUZZ=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --target vigitray vigitray_documents -j"$(nproc)"
rm -f "$build"/cpack/*.deb
(cd "$build" && cpack -G DEB >/dev/null)

debs=("$build"/cpack/*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || { echo "package.sh: CPack made no single .deb" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/vigitray_*.deb
cp "${debs[0]}" "$out/"
echo "$out/$(basename "${debs[0]}")"
