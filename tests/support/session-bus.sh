# Sourced by the scripts that start a desktop for tests
# (wayland/wayland-session.sh, x11/dunst-session.sh).
#
# write_bus_config FILE ADDRESS writes the configuration of a private session
# bus listening on ADDRESS. Every local user may connect (a desktop may run
# as another user than the test), and nothing is started on demand: there
# is no service directory (a keyring daemon would ask for a password on the
# display).
write_bus_config() {
    cat > "$1" <<XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
XML
}

# How long a desktop part may take to come up: generous, since a loaded
# machine starts sway or a bus many times slower than an idle one.
ready_seconds=${VIGITRAY_DESKTOP_READY_SECONDS:-90}

# name_on_bus ADDRESS NAME: whether NAME has an owner on the bus at ADDRESS.
# Asked of the bus itself, which needs nothing else (`busctl --user status`
# also reads the owner's credentials, which fails without the cgroup
# filesystem).
name_on_bus() {
    DBUS_SESSION_BUS_ADDRESS=$1 dbus-send --session --reply-timeout=10000 --print-reply \
        --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner \
        "string:$2" >/dev/null 2>&1
}

# wait_until SECONDS COMMAND...: polls COMMAND every tenth of a second until
# it succeeds (0) or SECONDS have passed (1).
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    while :; do
        "$@" && return 0
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# log_tails DIR: the last lines of each part's log in DIR, for a message
# saying why the desktop did not come up.
log_tails() {
    local log
    for log in "$1"/*.log; do
        [ -e "$log" ] || continue
        echo "--- last lines of $log:"
        tail -n 15 "$log"
    done
}
