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
