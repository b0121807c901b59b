#!/usr/bin/env bash
# The polling layer knows no kind of server: no file under src/polling
# includes a header of a kind's own folder. The kinds reach it through the
# registry in src/kinds. Usage: check-polling-includes.sh SOURCE-DIR
set -euo pipefail
src=${1:?usage: check-polling-includes.sh SOURCE-DIR}/src
kind_folders=(nagios icinga2 alertmanager)

status=0
while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/.*#include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"${line#*:}")
    for folder in "${kind_folders[@]}"; do
        if [ -e "$src/$folder/$(basename "$header")" ]; then
            echo "check-polling-includes: ${file#"$src"/} includes $header of src/$folder" >&2
            status=1
        fi
    done
done < <(grep -H -E '^[[:space:]]*#[[:space:]]*include' "$src"/polling/*.h "$src"/polling/*.cpp)
[ "$status" = 0 ] && echo "check-polling-includes: src/polling includes no kind's header"
exit "$status"
