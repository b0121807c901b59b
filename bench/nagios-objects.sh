#!/bin/bash
# Object definitions for the Nagios sandbox (--objects) of the given size with
# a fixed number of problems: HOSTS hosts with SERVICES services each; the
# first HOSTS_DOWN hosts are DOWN, and SERVICE_PROBLEMS services of the hosts
# that are up report CRITICAL or WARNING. Every state is fixed: nothing
# changes while a benchmark measures, and nothing is checked again for an hour.
#
# Usage: bench/nagios-objects.sh HOSTS SERVICES HOSTS_DOWN SERVICE_PROBLEMS >objects.cfg
set -euo pipefail
hosts=${1:?hosts} services=${2:?services per host} down=${3:?hosts down} problems=${4:?service problems}
if (( down > hosts || problems > (hosts - down) * services )); then
    echo "nagios-objects.sh: more problems than objects" >&2
    exit 2
fi

# (A ";" would start a comment in a Nagios object file, hence the "&&".)
cat <<'END'
define command {
    command_name  fixed-state
    command_line  /bin/sh -c 'echo "fixed state $ARG1$" && exit $ARG1$'
}
END
left=$problems
for ((h = 0; h < hosts; h++)); do
    name=$(printf 'bench-%04d' "$h")
    state=0
    (( h < down )) && state=2
    printf 'define host {\n    use sandbox-host\n    host_name %s\n    address 198.51.%d.%d\n    check_command fixed-state!%d\n    check_interval 3600\n}\n' \
        "$name" $((h / 250)) $((h % 250 + 1)) "$state"
    for ((s = 0; s < services; s++)); do
        state=0
        if (( h >= down && left > 0 )); then
            state=$(( s % 2 ? 1 : 2 ))
            left=$((left - 1))
        fi
        printf 'define service {\n    use sandbox-service\n    host_name %s\n    service_description svc-%02d\n    check_command fixed-state!%d\n    check_interval 3600\n}\n' \
            "$name" "$s" "$state"
    done
done
