#!/bin/bash
# A private, real Nagios 4 on loopback for tests, demos and soak runs: Debian's
# nagios4 daemon and its CGIs behind lighttpd, with every file, pipe, socket and
# port inside one directory, so several sandboxes can run side by side and none
# of them touches the system's own Nagios, web server or /etc.
#
# Usage:
#   nagios-sandbox.sh start DIR --port P [--https-port Q] [--user U --password W]
#                           [--extra-user V --extra-password X]
#                           [--objects FILE] [--owner-pid PID] [--timeout S]
#   nagios-sandbox.sh stop DIR
#   nagios-sandbox.sh set-host DIR HOST UP|DOWN
#   nagios-sandbox.sh set-service DIR HOST SERVICE OK|WARNING|CRITICAL|UNKNOWN [OUTPUT]
#   nagios-sandbox.sh wait-status DIR HOST [SERVICE] EXPECTED [TIMEOUT]
#   nagios-sandbox.sh show DIR            (every object with its current state)
#   nagios-sandbox.sh command DIR 'NAME;ARG;...'   (one external command)
#   nagios-sandbox.sh status-data DIR off|on
#   nagios-sandbox.sh web DIR stop|start|pause|resume
#
# start    creates DIR (it must be empty or absent; its path may hold only
#          letters, digits and . _ + / -), writes the configuration, starts
#          nagios4 and lighttpd on 127.0.0.1 and returns once status.cgi answers
#          and every host and service has its first check result. The CGIs are
#          served under http://127.0.0.1:P/nagios/cgi-bin/ (and https on port Q
#          with a self-signed certificate for 127.0.0.1/localhost), the Nagios
#          web files under /nagios/. With --user every URL needs basic
#          authentication and that user may see and command everything; without
#          it the CGIs show everything to anybody. --extra-user (with --user)
#          adds a second login that the CGIs know but authorize for nothing: it
#          sees no object and may send no command. cmd.cgi may write the command
#          pipe, so commands sent through the web interface reach Nagios.
#          --owner-pid starts a watchdog
#          that stops the sandbox and removes DIR once that process has gone (a
#          test that crashes leaves no daemon behind). Run as root, Nagios drops
#          to the user nagios and lighttpd to www-data; run as another user,
#          both keep that user.
# stop     stops both daemons (and the watchdog) and waits until they are gone.
#          Stopping a sandbox that does not run is not an error.
# set-host / set-service
#          write the state that the object's check reports from now on, then
#          force an immediate check through the external command file. A
#          service's check prints OUTPUT (one line) when given, else a fixed
#          text for its state.
# wait-status
#          waits until status.dat (which is what status.cgi reads) shows the
#          state: UP, DOWN, UNREACHABLE for a host; OK, WARNING, CRITICAL,
#          UNKNOWN for a service. TIMEOUT in seconds, 60 by default. Exits 1 on
#          timeout. With three arguments after DIR the last one is taken as a
#          timeout when it is a number and the one before it a host state.
# command  writes one external command to Nagios's command pipe, with the
#          current time in front, e.g.
#          'ACKNOWLEDGE_SVC_PROBLEM;web01;HTTP;2;1;0;admin;looking into it'.
# status-data off
#          makes the CGIs unable to read the status data, as while Nagios
#          restarts: they answer "Error: Could not read host and service status
#          information!". Nagios itself goes on checking. `on` undoes it.
# web      stops or starts the web server alone (connections are refused
#          meanwhile), or pauses it with SIGSTOP (connections are taken but
#          never answered, so requests time out) and resumes it. Nagios itself
#          goes on checking.
#
# Objects file (--objects FILE): plain Nagios object definitions. Two templates
# are defined for it: sandbox-host (its check reports the state set with
# set-host, UP at first) and sandbox-service (likewise with set-service, OK at
# first); both use max_check_attempts 1, so every problem is a hard state at
# once. Hosts need an address; parents make UNREACHABLE possible (a host whose
# own check fails while all its parents are down). Example:
#
#   define host {
#       use         sandbox-host
#       host_name   Mail Server
#       address     192.0.2.25
#       parents     Core Switch
#   }
#   define service {
#       use                  sandbox-service
#       host_name            Mail Server
#       service_description  Disk Usage
#   }
#
# Without --objects the default objects below are used (see default_objects).
# Names follow the rules of Nagios's stock nagios.cfg: illegal_object_name_chars
# is set as there, which rejects ` ~ ! $ % ^ & * | ' " < > ? , ( ) =  in host and service
# names, so a name like "R&D Lab" is refused by a stock Nagios; "R+D Lab" is
# used instead (its link carries R%2BD+Lab).
#
# Layout of DIR: etc/ (nagios.cfg, cgi.cfg, base.cfg, objects.cfg, resource.cfg,
# lighttpd.conf, htpasswd, server.pem), var/ (owned by the Nagios user:
# status.dat, objects.cache, nagios.log, rw/nagios.cmd, rw/nagios.qh,
# spool/checkresults), state/ (the states set), bin/check-state, log/ (lighttpd
# and daemon output, access.log with each request's User-Agent), www/, nagios.pid, lighttpd.pid, watchdog.pid, ports.

set -euo pipefail
export PATH="/usr/sbin:/usr/bin:/sbin:/bin:${PATH:-}"
umask 022

NAGIOS_BIN=${NAGIOS_BIN:-/usr/sbin/nagios4}
LIGHTTPD_BIN=${LIGHTTPD_BIN:-/usr/sbin/lighttpd}
CGI_DIR=/usr/lib/cgi-bin/nagios4
HTDOCS_DIR=/usr/share/nagios4/htdocs
MARKER=.nagios-sandbox

me=${0##*/}

# die, help_text, usage, is_our_process, read_pid, terminate, watch_owner
# shellcheck source=../sandbox-common.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../sandbox-common.sh"

# --- helpers -----------------------------------------------------------------

# The file name under state/ for a host or service name: "/" and "%" escaped,
# a leading dot too, everything else kept.
encode_name() {
    local s=${1//%/%25}
    s=${s//\//%2F}
    [[ $s == .* ]] && s="%2E${s:1}"
    printf '%s' "$s"
}

# Processes whose session id is SID (Nagios's check workers live in the
# session of the daemon).
session_members() {
    local sid=$1 stat line rest p
    for stat in /proc/[0-9]*/stat; do
        { read -r line <"$stat"; } 2>/dev/null || continue
        # The command name in field 2 may hold blanks: split after its ")".
        rest=${line##*) }
        read -r _ _ _ p <<<"$rest"
        if [[ $p == "$sid" ]]; then
            p=${stat#/proc/}
            echo "${p%/stat}"
        fi
    done
    return 0
}

# Absolute, normalised path of a sandbox directory, as its daemons' command
# lines and configuration name it.
sandbox_path() {
    realpath -m -- "$1"
}

require_sandbox() {
    [[ -d $1 && -f $1/$MARKER ]] || die "$1 is not a Nagios sandbox directory"
}

as_user() {
    local user=$1
    shift
    if [[ $EUID -eq 0 && $user != root ]]; then
        runuser -u "$user" -- "$@"
    else
        "$@"
    fi
}

# --- state queries -----------------------------------------------------------

# Prints "HAS_BEEN_CHECKED CURRENT_STATE" of one object from status.dat, or
# nothing when it is not there (yet).
object_status() {
    local dir=$1 host=$2 service=${3:-}
    [[ -r $dir/var/status.dat ]] || return 0
    SB_HOST=$host SB_SERVICE=$service SB_KIND=$([[ -n $service ]] && echo servicestatus || echo hoststatus) \
        awk '
        /^[a-z]+ \{$/ { block = $1; hn = ""; sd = ""; st = ""; chk = ""; next }
        /^\t\}$/ {
            if (block == ENVIRON["SB_KIND"] && hn == ENVIRON["SB_HOST"] &&
                (block == "hoststatus" || sd == ENVIRON["SB_SERVICE"])) { print chk " " st; exit }
            block = ""; next
        }
        block != "" {
            line = substr($0, 2); eq = index(line, "=")
            key = substr(line, 1, eq - 1); value = substr(line, eq + 1)
            if (key == "host_name") hn = value
            else if (key == "service_description") sd = value
            else if (key == "current_state") st = value
            else if (key == "has_been_checked") chk = value
        }' "$dir/var/status.dat"
}

# Counts of objects in status.dat: "TOTAL UNCHECKED".
status_counts() {
    local dir=$1
    [[ -r $dir/var/status.dat ]] || { echo "0 0"; return 0; }
    awk '
        /^(hoststatus|servicestatus) \{$/ { inside = 1; total++; next }
        /^\t\}$/ { inside = 0; next }
        inside && $0 == "\thas_been_checked=0" { unchecked++ }
        END { print total + 0, unchecked + 0 }' "$dir/var/status.dat"
}

# Number of hosts and services defined, from the object cache.
defined_count() {
    local dir=$1
    awk '/^define (host|service) \{/ { n++ } END { print n + 0 }' "$dir/var/objects.cache" 2>/dev/null || echo 0
}

object_defined() {
    local dir=$1 host=$2 service=${3:-}
    [[ -r $dir/var/objects.cache ]] || return 1
    SB_HOST=$host SB_SERVICE=$service awk '
        /^define (host|service) \{/ { block = $2; hn = ""; sd = ""; next }
        /^\t\}/ {
            if (ENVIRON["SB_SERVICE"] == "" && block == "host" && hn == ENVIRON["SB_HOST"]) found = 1
            if (ENVIRON["SB_SERVICE"] != "" && block == "service" && hn == ENVIRON["SB_HOST"] &&
                sd == ENVIRON["SB_SERVICE"]) found = 1
            block = ""; next
        }
        block != "" {
            line = substr($0, 2); tab = index(line, "\t")
            key = substr(line, 1, tab - 1); value = substr(line, tab + 1)
            sub(/^\t+/, "", value)
            if (key == "host_name") hn = value
            else if (key == "service_description") sd = value
        }
        END { exit found ? 0 : 1 }' "$dir/var/objects.cache"
}

host_state_name() {
    case $1 in 0) echo UP ;; 1) echo DOWN ;; 2) echo UNREACHABLE ;; *) echo "?$1" ;; esac
}

service_state_name() {
    case $1 in 0) echo OK ;; 1) echo WARNING ;; 2) echo CRITICAL ;; 3) echo UNKNOWN ;; *) echo "?$1" ;; esac
}

# --- configuration -------------------------------------------------------------

default_objects() {
    # Hosts with a blank, mixed case and a character that links encode; a
    # parent/child pair (Core Switch -> Branch Office) for UNREACHABLE.
    local h
    cat <<'EOF'
# Default objects of the Nagios sandbox.
define host {
    use         sandbox-host
    host_name   web01
    alias       Web server
    address     192.0.2.10
}
define host {
    use         sandbox-host
    host_name   DB-Primary
    alias       Primary database
    address     192.0.2.20
}
define host {
    use         sandbox-host
    host_name   Mail Server
    alias       Mail server
    address     192.0.2.25
}
define host {
    use         sandbox-host
    host_name   R+D Lab
    alias       Research and development lab
    address     192.0.2.30
}
define host {
    use         sandbox-host
    host_name   Core Switch
    alias       Core switch
    address     192.0.2.1
}
define host {
    use         sandbox-host
    host_name   Branch Office
    alias       Branch office router, behind the core switch
    address     192.0.2.40
    parents     Core Switch
}
EOF
    for h in web01 DB-Primary "Mail Server" "R+D Lab" "Core Switch" "Branch Office"; do
        printf 'define service {\n    use                  sandbox-service\n    host_name            %s\n    service_description  ping\n}\n' "$h"
    done
    for h in web01 DB-Primary "Mail Server" "R+D Lab"; do
        printf 'define service {\n    use                  sandbox-service\n    host_name            %s\n    service_description  Disk Usage\n}\n' "$h"
    done
    for h in web01 "R+D Lab"; do
        printf 'define service {\n    use                  sandbox-service\n    host_name            %s\n    service_description  HTTP\n}\n' "$h"
    done
    printf 'define service {\n    use                  sandbox-service\n    host_name            %s\n    service_description  %s\n}\n' \
        DB-Primary MySQL "Mail Server" SMTP "Mail Server" IMAP "Branch Office" "VPN Tunnel"
}

write_check_script() {
    local dir=$1
    cat >"$dir/bin/check-state" <<EOF
#!/bin/bash
# Check command of the Nagios sandbox: reports the state written by
# nagios-sandbox.sh set-host / set-service (UP or OK when none was written).
#   check-state host HOST | check-state service HOST SERVICE
state_dir='$dir/state'
EOF
    cat >>"$dir/bin/check-state" <<'EOF'
enc() {
    local s=${1//%/%25}
    s=${s//\//%2F}
    [[ $s == .* ]] && s="%2E${s:1}"
    printf '%s' "$s"
}
case ${1:-} in
host) file=$state_dir/host/$(enc "${2:-}"); state=UP ;;
service) file=$state_dir/service/$(enc "${2:-}")/$(enc "${3:-}"); state=OK ;;
*) echo "UNKNOWN - usage: check-state host HOST | service HOST SERVICE"; exit 3 ;;
esac
[[ -r $file ]] && read -r state <"$file"
# The output set with the state, if any, instead of the fixed text.
output=""
[[ -r $file.output ]] && IFS= read -r output <"$file.output"
case $state in
UP) echo "${output:-PING OK - sandbox host is up}"; exit 0 ;;
DOWN) echo "${output:-PING CRITICAL - sandbox host is down}"; exit 2 ;;
OK) echo "${output:-OK - sandbox service is fine}"; exit 0 ;;
WARNING) echo "${output:-WARNING - sandbox service needs attention}"; exit 1 ;;
CRITICAL) echo "${output:-CRITICAL - sandbox service has failed}"; exit 2 ;;
UNKNOWN) echo "${output:-UNKNOWN - sandbox service state is unknown}"; exit 3 ;;
*) echo "UNKNOWN - bad sandbox state '$state'"; exit 3 ;;
esac
EOF
    chmod 0755 "$dir/bin/check-state"
}

write_nagios_config() {
    local dir=$1 nagios_user=$2 nagios_group=$3
    cat >"$dir/etc/nagios.cfg" <<EOF
# Nagios main configuration of a sandbox; everything lives in $dir.
log_file=$dir/var/nagios.log
cfg_file=$dir/etc/base.cfg
cfg_file=$dir/etc/objects.cfg
object_cache_file=$dir/var/objects.cache
precached_object_file=$dir/var/objects.precache
resource_file=$dir/etc/resource.cfg
status_file=$dir/var/status.dat
status_update_interval=1
nagios_user=$nagios_user
nagios_group=$nagios_group
check_external_commands=1
command_file=$dir/var/rw/nagios.cmd
query_socket=$dir/var/rw/nagios.qh
lock_file=$dir/var/nagios.lock
temp_file=$dir/var/nagios.tmp
temp_path=$dir/var/tmp
check_result_path=$dir/var/spool/checkresults
state_retention_file=$dir/var/retention.dat
retain_state_information=0
use_retained_program_state=0
use_retained_scheduling_info=0
debug_file=$dir/var/nagios.debug
debug_level=0
log_archive_path=$dir/var/archives
log_rotation_method=n
use_syslog=0
log_initial_states=0
log_external_commands=1
log_passive_checks=0
event_broker_options=0
check_workers=2
interval_length=1
host_inter_check_delay_method=n
service_inter_check_delay_method=n
max_host_check_spread=1
max_service_check_spread=1
service_interleave_factor=1
check_result_reaper_frequency=1
max_check_result_reaper_time=1
cached_host_check_horizon=0
cached_service_check_horizon=0
execute_host_checks=1
execute_service_checks=1
accept_passive_host_checks=1
accept_passive_service_checks=1
# Notifications are on, as on a real server (the status pages show no
# "notifications disabled" icons), but the only contact takes none.
enable_notifications=1
enable_event_handlers=0
enable_flap_detection=0
process_performance_data=0
check_for_orphaned_hosts=0
check_for_orphaned_services=0
check_for_updates=0
bare_update_check=0
host_check_timeout=30
service_check_timeout=30
date_format=iso8601
admin_email=root@localhost
admin_pager=root@localhost
illegal_object_name_chars=\`~!\$%^&*|'"<>?,()=
illegal_macro_output_chars=\`~\$&|'"<>
EOF
    printf '# Macros of the sandbox (none needed).\n$USER1$=%s\n' "$CGI_DIR" >"$dir/etc/resource.cfg"

    cat >"$dir/etc/base.cfg" <<EOF
# Base definitions of the sandbox: time period, contact, commands and the two
# templates sandbox-host and sandbox-service that object files use.
define timeperiod {
    timeperiod_name  sandbox-always
    alias            Always
    sunday           00:00-24:00
    monday           00:00-24:00
    tuesday          00:00-24:00
    wednesday        00:00-24:00
    thursday         00:00-24:00
    friday           00:00-24:00
    saturday         00:00-24:00
}
define command {
    command_name  sandbox-notify
    command_line  /bin/true
}
define command {
    command_name  sandbox-check-host
    command_line  $dir/bin/check-state host '\$HOSTNAME\$'
}
define command {
    command_name  sandbox-check-service
    command_line  $dir/bin/check-state service '\$HOSTNAME\$' '\$SERVICEDESC\$'
}
define contact {
    contact_name                   sandbox-admin
    alias                          Sandbox administrator
    host_notifications_enabled     0
    service_notifications_enabled  0
    host_notification_period       sandbox-always
    service_notification_period    sandbox-always
    host_notification_options      n
    service_notification_options   n
    host_notification_commands     sandbox-notify
    service_notification_commands  sandbox-notify
}
define host {
    name                   sandbox-host
    register               0
    check_command          sandbox-check-host
    check_period           sandbox-always
    check_interval         10
    retry_interval         1
    max_check_attempts     1
    active_checks_enabled  1
    passive_checks_enabled 1
    notifications_enabled  1
    notification_period    sandbox-always
    notification_interval  0
    contacts               sandbox-admin
}
define service {
    name                   sandbox-service
    register               0
    check_command          sandbox-check-service
    check_period           sandbox-always
    check_interval         10
    retry_interval         1
    max_check_attempts     1
    active_checks_enabled  1
    passive_checks_enabled 1
    notifications_enabled  1
    notification_period    sandbox-always
    notification_interval  0
    contacts               sandbox-admin
}
EOF
}

write_cgi_config() {
    local dir=$1 user=$2 auth=0 who=nagiosadmin
    if [[ -n $user ]]; then
        auth=1
        who=$user
    fi
    cat >"$dir/etc/cgi.cfg" <<EOF
# CGI configuration of the sandbox (lighttpd passes its path in NAGIOS_CGI_CONFIG).
main_config_file=$dir/etc/nagios.cfg
physical_html_path=$HTDOCS_DIR
url_html_path=/nagios
show_context_help=0
use_pending_states=1
use_authentication=$auth
use_ssl_authentication=0
authorized_for_system_information=$who
authorized_for_configuration_information=$who
authorized_for_system_commands=$who
authorized_for_all_services=$who
authorized_for_all_hosts=$who
authorized_for_all_service_commands=$who
authorized_for_all_host_commands=$who
refresh_rate=90
result_limit=100
escape_html_tags=1
action_url_target=_blank
notes_url_target=_blank
lock_author_names=1
EOF
}

write_lighttpd_config() {
    local dir=$1 port=$2 https_port=$3 user=$4 web_user=$5 web_group=$6
    local modules='"mod_alias", "mod_setenv", "mod_auth", "mod_authn_file", "mod_cgi", "mod_accesslog"'
    [[ -n $https_port ]] && modules+=', "mod_openssl"'
    {
        echo "# lighttpd of the sandbox: the Nagios CGIs under /nagios/cgi-bin/, web files under /nagios/."
        echo "server.modules = ( $modules )"
        echo "server.bind = \"127.0.0.1\""
        echo "server.port = $port"
        echo "server.document-root = \"$dir/www\""
        echo "server.pid-file = \"$dir/lighttpd.pid\""
        echo "server.errorlog = \"$dir/log/lighttpd-error.log\""
        echo "server.tag = \"lighttpd\""
        # Every request with the client's User-Agent, as an administrator would read it.
        echo "accesslog.filename = \"$dir/log/access.log\""
        echo 'accesslog.format = "%h %t \"%r\" %>s %b \"%{User-Agent}i\""'
        if [[ -n $web_user ]]; then
            echo "server.username = \"$web_user\""
            echo "server.groupname = \"$web_group\""
        fi
        echo 'index-file.names = ( "index.html" )'
        echo 'mimetype.assign = ( ".html" => "text/html", ".css" => "text/css", ".js" => "application/javascript",'
        echo '    ".png" => "image/png", ".gif" => "image/gif", ".jpg" => "image/jpeg", ".ico" => "image/x-icon" )'
        echo "alias.url = ( \"/nagios/cgi-bin/\" => \"$CGI_DIR/\", \"/nagios/\" => \"$HTDOCS_DIR/\" )"
        echo '$HTTP["url"] =~ "^/nagios/cgi-bin/" {'
        echo '    cgi.assign = ( ".cgi" => "" )'
        echo '}'
        echo "setenv.add-environment = ( \"NAGIOS_CGI_CONFIG\" => \"$dir/etc/cgi.cfg\" )"
        if [[ -n $user ]]; then
            echo 'auth.backend = "htpasswd"'
            echo "auth.backend.htpasswd.userfile = \"$dir/etc/htpasswd\""
            echo 'auth.require = ( "/nagios/" => ( "method" => "basic", "realm" => "Nagios Access", "require" => "valid-user" ) )'
        fi
        if [[ -n $https_port ]]; then
            echo "\$SERVER[\"socket\"] == \"127.0.0.1:$https_port\" {"
            echo '    ssl.engine = "enable"'
            echo "    ssl.pemfile = \"$dir/etc/server.pem\""
            echo '}'
        fi
    } >"$dir/etc/lighttpd.conf"
}

make_certificate() {
    local dir=$1 out
    if ! out=$(openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$dir/etc/server.key" -out "$dir/etc/server.crt" -days 3650 \
        -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" 2>&1); then
        die "openssl could not make the certificate: $out"
    fi
    cat "$dir/etc/server.crt" "$dir/etc/server.key" >"$dir/etc/server.pem"
    rm -f "$dir/etc/server.key"
}

# A fourth argument "append" adds the user to the file instead of starting it.
make_htpasswd() {
    local dir=$1 user=$2 password=$3 append=${4:-} hash
    local create=(-c)
    [[ $append == append ]] && create=()
    if command -v htpasswd >/dev/null; then
        printf '%s\n' "$password" | htpasswd -i "${create[@]}" -m "$dir/etc/htpasswd" "$user" 2>/dev/null ||
            die "htpasswd could not write $dir/etc/htpasswd"
    else
        hash=$(printf '%s\n' "$password" | openssl passwd -apr1 -stdin) || die "openssl passwd failed"
        if [[ $append == append ]]; then
            printf '%s:%s\n' "$user" "$hash" >>"$dir/etc/htpasswd"
        else
            printf '%s:%s\n' "$user" "$hash" >"$dir/etc/htpasswd"
        fi
    fi
}

# --- commands ----------------------------------------------------------------

cmd_start() {
    [[ $# -ge 1 ]] || usage
    local dir=$1
    shift
    local port="" https_port="" user="" password="" objects="" owner_pid="" timeout=60
    local have_password=0 extra_user="" extra_password="" have_extra_password=0
    while [[ $# -gt 0 ]]; do
        case $1 in
        --port) port=${2:?--port needs a value}; shift 2 ;;
        --https-port) https_port=${2:?--https-port needs a value}; shift 2 ;;
        --user) user=${2:?--user needs a value}; shift 2 ;;
        --password) password=${2-}; have_password=1; shift 2 ;;
        --extra-user) extra_user=${2:?--extra-user needs a value}; shift 2 ;;
        --extra-password) extra_password=${2-}; have_extra_password=1; shift 2 ;;
        --objects) objects=${2:?--objects needs a value}; shift 2 ;;
        --owner-pid) owner_pid=${2:?--owner-pid needs a value}; shift 2 ;;
        --timeout) timeout=${2:?--timeout needs a value}; shift 2 ;;
        *) die "unknown option for start: $1" ;;
        esac
    done
    [[ $port =~ ^[0-9]+$ ]] || die "start needs --port with a number"
    [[ -z $https_port || $https_port =~ ^[0-9]+$ ]] || die "--https-port needs a number"
    [[ -z $https_port || $https_port != "$port" ]] || die "--port and --https-port must differ"
    [[ -z $user || $have_password -eq 1 ]] || die "--user needs --password"
    [[ -z $user || $user =~ ^[A-Za-z0-9._@-]+$ ]] || die "user name may hold only letters, digits and . _ @ -"
    [[ -z $extra_user || -n $user ]] || die "--extra-user needs --user"
    [[ -z $extra_user || $have_extra_password -eq 1 ]] || die "--extra-user needs --extra-password"
    [[ -z $extra_user || $extra_user =~ ^[A-Za-z0-9._@-]+$ ]] || die "user name may hold only letters, digits and . _ @ -"
    [[ -z $extra_user || $extra_user != "$user" ]] || die "--extra-user must differ from --user"
    [[ -z $owner_pid || $owner_pid =~ ^[0-9]+$ ]] || die "--owner-pid needs a number"
    [[ $timeout =~ ^[0-9]+$ ]] || die "--timeout needs a number of seconds"
    [[ -z $objects || -r $objects ]] || die "objects file $objects is not readable"
    [[ -x $NAGIOS_BIN ]] || die "$NAGIOS_BIN is missing (install the package nagios4)"
    [[ -x $CGI_DIR/status.cgi ]] || die "$CGI_DIR/status.cgi is missing (install the package nagios4-cgi)"
    [[ -x $LIGHTTPD_BIN ]] || die "$LIGHTTPD_BIN is missing (install the package lighttpd)"
    [[ -z $https_port || -e /usr/lib/lighttpd/mod_openssl.so ]] ||
        die "HTTPS needs lighttpd's mod_openssl (install the package lighttpd-mod-openssl)"
    command -v curl >/dev/null || die "curl is missing"
    [[ -z $https_port ]] || command -v openssl >/dev/null || die "openssl is missing"

    dir=$(sandbox_path "$dir")
    [[ $dir =~ ^[A-Za-z0-9._+/-]+$ ]] || die "the sandbox path may hold only letters, digits and . _ + / - : $dir"
    if [[ -e $dir ]]; then
        [[ -d $dir ]] || die "$dir exists and is not a directory"
        [[ -z $(ls -A "$dir") ]] || die "$dir is not empty (a sandbox there? stop it and use a fresh directory)"
    fi
    mkdir -p "$dir"
    touch "$dir/$MARKER"

    local nagios_user nagios_group web_user="" web_group=""
    if [[ $EUID -eq 0 ]]; then
        nagios_user=nagios
        nagios_group=nagios
        web_user=www-data
        web_group=www-data
        id nagios >/dev/null 2>&1 || die "there is no user nagios (install the package nagios4)"
        id www-data >/dev/null 2>&1 || die "there is no user www-data"
    else
        nagios_user=$(id -un)
        nagios_group=$(id -gn)
    fi

    # Clean up whatever this start has begun when it fails.
    START_DIR=$dir
    trap 'rc=$?; if [[ $rc -ne 0 ]]; then echo "$me: start failed, stopping what was started" >&2; cmd_stop "$START_DIR" >/dev/null 2>&1 || true; fi' EXIT

    mkdir -p "$dir"/{etc,bin,log,www,state/host,state/service} "$dir"/var/{rw,tmp,archives,spool/checkresults}
    printf '%s\n' "$port" "${https_port:-}" >"$dir/ports"

    write_check_script "$dir"
    write_nagios_config "$dir" "$nagios_user" "$nagios_group"
    write_cgi_config "$dir" "$user"
    write_lighttpd_config "$dir" "$port" "$https_port" "$user" "$web_user" "$web_group"
    if [[ -n $objects ]]; then
        cp "$objects" "$dir/etc/objects.cfg"
    else
        default_objects >"$dir/etc/objects.cfg"
    fi
    [[ -n $user ]] && make_htpasswd "$dir" "$user" "$password"
    [[ -n $extra_user ]] && make_htpasswd "$dir" "$extra_user" "$extra_password" append
    [[ -n $https_port ]] && make_certificate "$dir"

    # Nagios runs as $nagios_user and must reach its files; the CGIs run as
    # $web_user and read the configuration, status.dat and objects.cache.
    chmod 0755 "$dir" "$dir"/{etc,bin,www,state,state/host,state/service}
    chmod 0755 "$dir/log"
    touch "$dir/log/lighttpd-error.log" "$dir/log/access.log"
    chmod 0644 "$dir"/etc/{nagios.cfg,cgi.cfg,base.cfg,objects.cfg,resource.cfg,lighttpd.conf}
    if [[ $EUID -eq 0 ]]; then
        chown -R "$nagios_user:$nagios_group" "$dir/var"
        chmod 0755 "$dir/var"
        # cmd.cgi runs as $web_user and writes the command pipe, which Nagios
        # creates readable and writable by its group: the group of rw/ passes
        # on to the pipe.
        chgrp "$web_group" "$dir/var/rw"
        chmod 2770 "$dir/var/rw"
        # lighttpd opens its logs after dropping to $web_user.
        chown "$web_user:$web_group" "$dir/log/lighttpd-error.log" "$dir/log/access.log"
        for f in htpasswd server.pem; do
            if [[ -e $dir/etc/$f ]]; then
                chown "root:$web_group" "$dir/etc/$f"
                chmod 0640 "$dir/etc/$f"
            fi
        done
        as_user "$nagios_user" test -r "$dir/etc/nagios.cfg" -a -w "$dir/var" -a -x "$dir/bin/check-state" ||
            die "the user $nagios_user cannot reach $dir (a parent directory closed to others?)"
        as_user "$web_user" test -r "$dir/etc/cgi.cfg" ||
            die "the user $web_user cannot reach $dir (a parent directory closed to others?)"
    else
        chmod 0600 "$dir/etc/htpasswd" 2>/dev/null || true
        chmod 0600 "$dir/etc/server.pem" 2>/dev/null || true
    fi

    local out
    if ! out=$("$NAGIOS_BIN" -v "$dir/etc/nagios.cfg" 2>&1); then
        printf '%s\n' "$out" | grep -E 'Error|Warning' >&2 || printf '%s\n' "$out" >&2
        die "Nagios rejects the configuration in $dir/etc"
    fi

    # Both daemons detach; their output goes to log/, never to our caller's pipes.
    "$NAGIOS_BIN" -d "$dir/etc/nagios.cfg" </dev/null >>"$dir/log/nagios-daemon.log" 2>&1 ||
        die "nagios4 did not start: $(tail -n 5 "$dir/log/nagios-daemon.log")"
    local pid="" i
    for ((i = 0; i < 100; i++)); do
        pid=$(read_pid "$dir/var/nagios.lock")
        [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null && break
        pid=""
        sleep 0.05
    done
    [[ -n $pid ]] || die "nagios4 wrote no lock file: $(tail -n 5 "$dir/var/nagios.log" 2>/dev/null)"
    echo "$pid" >"$dir/nagios.pid"

    start_lighttpd "$dir"

    # Ready when every host and service has been checked once and status.cgi
    # serves a page without a pending object.
    local url="http://127.0.0.1:$port/nagios/cgi-bin/status.cgi?host=all&limit=0"
    local curl_auth=()
    [[ -n $user ]] && curl_auth=(--user "$user:$password")
    local deadline=$((SECONDS + timeout)) total unchecked defined code=""
    while :; do
        if ! is_our_process "$(read_pid "$dir/nagios.pid")" nagios "$dir"; then
            die "nagios4 has stopped: $(tail -n 5 "$dir/var/nagios.log" 2>/dev/null)"
        fi
        defined=$(defined_count "$dir")
        read -r total unchecked <<<"$(status_counts "$dir")"
        if [[ $defined -gt 0 && $total -ge $defined && $unchecked -eq 0 ]]; then
            code=$(curl -s -o "$dir/log/ready-page.html" -w '%{http_code}' "${curl_auth[@]}" "$url" || true)
            if [[ $code == 200 ]] && ! grep -q "statusPENDING\|statusBGPENDING\|statusHOSTPENDING" "$dir/log/ready-page.html"; then
                break
            fi
        fi
        if ((SECONDS >= deadline)); then
            die "not ready after ${timeout}s: $total of $defined objects in status.dat, $unchecked unchecked, status.cgi answered '${code:-nothing}' (see $dir/log and $dir/var/nagios.log)"
        fi
        sleep 0.1
    done
    rm -f "$dir/log/ready-page.html"

    if [[ -n $owner_pid ]]; then
        # The watchdog: once the owner has gone, stop the sandbox and remove it.
        setsid bash "$0" watch "$dir" "$owner_pid" </dev/null >>"$dir/log/watchdog.log" 2>&1 &
        echo $! >"$dir/watchdog.pid"
    fi
    trap - EXIT

    echo "Nagios sandbox running in $dir"
    echo "  http://127.0.0.1:$port/nagios/cgi-bin/status.cgi"
    [[ -n $https_port ]] && echo "  https://127.0.0.1:$https_port/nagios/cgi-bin/status.cgi"
    [[ -n $user ]] && echo "  basic authentication: user $user"
    echo "  nagios4 PID $(read_pid "$dir/nagios.pid"), lighttpd PID $(read_pid "$dir/lighttpd.pid")"
    return 0
}

start_lighttpd() {
    local dir=$1 pid="" i
    "$LIGHTTPD_BIN" -f "$dir/etc/lighttpd.conf" </dev/null >>"$dir/log/lighttpd-daemon.log" 2>&1 ||
        die "lighttpd did not start (port taken?): $(tail -n 5 "$dir/log/lighttpd-daemon.log" "$dir/log/lighttpd-error.log" 2>/dev/null)"
    for ((i = 0; i < 100; i++)); do
        pid=$(read_pid "$dir/lighttpd.pid")
        [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null && break
        pid=""
        sleep 0.05
    done
    [[ -n $pid ]] || die "lighttpd wrote no PID file: $(tail -n 5 "$dir/log/lighttpd-error.log" 2>/dev/null)"
}

stop_lighttpd() {
    local dir=$1 pid
    pid=$(read_pid "$dir/lighttpd.pid")
    if is_our_process "$pid" lighttpd "$dir"; then
        # A paused server takes its SIGTERM only once it runs again.
        kill -CONT "$pid" 2>/dev/null || true
        terminate "$pid" || return 1
    fi
    rm -f "$dir/lighttpd.pid"
}

cmd_web() {
    [[ $# -eq 2 ]] || usage
    local dir pid
    dir=$(sandbox_path "$1")
    require_sandbox "$dir"
    pid=$(read_pid "$dir/lighttpd.pid")
    case $2 in
    stop) stop_lighttpd "$dir" ;;
    start)
        is_our_process "$pid" lighttpd "$dir" && return 0
        start_lighttpd "$dir"
        ;;
    pause | resume)
        is_our_process "$pid" lighttpd "$dir" || die "the web server of $dir is not running"
        kill "-$([[ $2 == pause ]] && echo STOP || echo CONT)" "$pid"
        ;;
    *) die "web takes stop, start, pause or resume, not $2" ;;
    esac
}

cmd_stop() {
    [[ $# -eq 1 ]] || usage
    local dir pid sid rc=0 p i
    dir=$(sandbox_path "$1")
    [[ -d $dir ]] || return 0
    [[ -f $dir/$MARKER ]] || die "$dir is not a Nagios sandbox directory"

    stop_watchdog "$dir" || rc=1

    stop_lighttpd "$dir" || rc=1

    pid=$(read_pid "$dir/nagios.pid")
    [[ -n $pid ]] || pid=$(read_pid "$dir/var/nagios.lock")
    if is_our_process "$pid" nagios "$dir"; then
        sid=$pid
        terminate "$pid" || rc=1
        # Its check workers leave with it.
        terminate_stragglers session_members "$sid" || rc=1
    fi
    rm -f "$dir/nagios.pid"
    return $rc
}

cmd_watch() {
    watch_owner "$@"
}

send_command() {
    local dir=$1 line=$2
    local pipe=$dir/var/rw/nagios.cmd
    [[ -p $pipe ]] || die "no external command pipe $pipe (is the sandbox running?)"
    is_our_process "$(read_pid "$dir/nagios.pid")" nagios "$dir" || die "Nagios is not running in $dir"
    # A FIFO write blocks while nobody reads; bound it.
    SB_LINE=$line SB_PIPE=$pipe timeout 10 bash -c 'printf "%s\n" "$SB_LINE" >"$SB_PIPE"' ||
        die "could not write to $pipe"
}

write_state() {
    local file=$1 state=$2
    mkdir -p "${file%/*}"
    chmod 0755 "${file%/*}"
    printf '%s\n' "$state" >"$file.tmp.$$"
    chmod 0644 "$file.tmp.$$"
    mv -f "$file.tmp.$$" "$file"
}

cmd_set_host() {
    [[ $# -eq 3 ]] || usage
    local dir host=$2 state=$3
    dir=$(sandbox_path "$1")
    require_sandbox "$dir"
    case $state in UP | DOWN) ;; *) die "a host state is UP or DOWN, not $state" ;; esac
    object_defined "$dir" "$host" || die "no host '$host' in the sandbox"
    write_state "$dir/state/host/$(encode_name "$host")" "$state"
    send_command "$dir" "[$(date +%s)] SCHEDULE_FORCED_HOST_CHECK;$host;$(date +%s)"
}

cmd_set_service() {
    [[ $# -eq 4 || $# -eq 5 ]] || usage
    local dir host=$2 service=$3 state=$4 output=${5:-} file
    dir=$(sandbox_path "$1")
    require_sandbox "$dir"
    case $state in OK | WARNING | CRITICAL | UNKNOWN) ;; *) die "a service state is OK, WARNING, CRITICAL or UNKNOWN, not $state" ;; esac
    [[ $output != *$'\n'* ]] || die "the output is one line"
    object_defined "$dir" "$host" "$service" || die "no service '$service' on host '$host' in the sandbox"
    file="$dir/state/service/$(encode_name "$host")/$(encode_name "$service")"
    if [[ -n $output ]]; then
        write_state "$file.output" "$output"
    else
        rm -f "$file.output"
    fi
    write_state "$file" "$state"
    send_command "$dir" "[$(date +%s)] SCHEDULE_FORCED_SVC_CHECK;$host;$service;$(date +%s)"
}

cmd_wait_status() {
    [[ $# -ge 3 ]] || usage
    local dir
    dir=$(sandbox_path "$1")
    shift
    local host="" service="" expected="" timeout=60
    case $# in
    2) host=$1; expected=$2 ;;
    3)
        if [[ $3 =~ ^[0-9]+$ && $2 =~ ^(UP|DOWN|UNREACHABLE)$ ]]; then
            host=$1; expected=$2; timeout=$3
        else
            host=$1; service=$2; expected=$3
        fi
        ;;
    4) host=$1; service=$2; expected=$3; timeout=$4 ;;
    *) usage ;;
    esac
    require_sandbox "$dir"
    [[ $timeout =~ ^[0-9]+$ ]] || die "the timeout is a number of seconds, not $timeout"
    local want
    if [[ -z $service ]]; then
        case $expected in UP) want=0 ;; DOWN) want=1 ;; UNREACHABLE) want=2 ;;
        *) die "a host state is UP, DOWN or UNREACHABLE, not $expected" ;; esac
        object_defined "$dir" "$host" || die "no host '$host' in the sandbox"
    else
        case $expected in OK) want=0 ;; WARNING) want=1 ;; CRITICAL) want=2 ;; UNKNOWN) want=3 ;;
        *) die "a service state is OK, WARNING, CRITICAL or UNKNOWN, not $expected" ;; esac
        object_defined "$dir" "$host" "$service" || die "no service '$service' on host '$host' in the sandbox"
    fi
    local deadline=$((SECONDS + timeout)) checked state
    while :; do
        read -r checked state <<<"$(object_status "$dir" "$host" "$service")" || true
        [[ ${checked:-} == 1 && ${state:-} == "$want" ]] && return 0
        if ((SECONDS >= deadline)); then
            local now
            if [[ -z ${state:-} ]]; then
                now="not in status.dat"
            elif [[ ${checked:-} != 1 ]]; then
                now=PENDING
            elif [[ -z $service ]]; then
                now=$(host_state_name "$state")
            else
                now=$(service_state_name "$state")
            fi
            local what="'$host'"
            [[ -z $service ]] || what+=" / '$service'"
            die "timeout after ${timeout}s: $what is $now, not $expected"
        fi
        is_our_process "$(read_pid "$dir/nagios.pid")" nagios "$dir" || die "Nagios is not running in $dir"
        sleep 0.1
    done
}

cmd_command() {
    [[ $# -eq 2 ]] || usage
    local dir line=$2
    dir=$(sandbox_path "$1")
    require_sandbox "$dir"
    [[ $line =~ ^[A-Z_]+(\;.*)?$ && $line != *$'\n'* ]] || die "not an external command: $line"
    send_command "$dir" "[$(date +%s)] $line"
}

cmd_status_data() {
    [[ $# -eq 2 ]] || usage
    local dir
    dir=$(sandbox_path "$1")
    require_sandbox "$dir"
    # The CGIs read nagios.cfg at every request, the daemon only when it
    # starts: pointing status_file elsewhere hides the data from the CGIs alone.
    local shown="status_file=$dir/var/status.dat" hidden="status_file=$dir/var/status.hidden"
    case $2 in
    off) sed -i "s|^$shown\$|$hidden|" "$dir/etc/nagios.cfg" ;;
    on) sed -i "s|^$hidden\$|$shown|" "$dir/etc/nagios.cfg" ;;
    *) die "status-data takes off or on, not $2" ;;
    esac
}

cmd_show() {
    [[ $# -eq 1 ]] || usage
    local dir
    dir=$(sandbox_path "$1")
    require_sandbox "$dir"
    [[ -r $dir/var/status.dat ]] || die "no status.dat in $dir/var"
    awk '
        function hname(s) { return s == 0 ? "UP" : s == 1 ? "DOWN" : s == 2 ? "UNREACHABLE" : "?" s }
        function sname(s) { return s == 0 ? "OK" : s == 1 ? "WARNING" : s == 2 ? "CRITICAL" : s == 3 ? "UNKNOWN" : "?" s }
        /^(hoststatus|servicestatus) \{$/ { block = $1; hn = sd = st = chk = ""; next }
        /^\t\}$/ {
            if (block != "") {
                state = chk == "0" ? "PENDING" : block == "hoststatus" ? hname(st) : sname(st)
                if (block == "hoststatus") printf "host     %-20s %s\n", hn, state
                else printf "service  %-20s %-20s %s\n", hn, sd, state
            }
            block = ""; next
        }
        block != "" {
            line = substr($0, 2); eq = index(line, "=")
            key = substr(line, 1, eq - 1); value = substr(line, eq + 1)
            if (key == "host_name") hn = value
            else if (key == "service_description") sd = value
            else if (key == "current_state") st = value
            else if (key == "has_been_checked") chk = value
        }' "$dir/var/status.dat"
}

[[ $# -ge 1 ]] || usage
command=$1
shift
case $command in
start) cmd_start "$@" ;;
stop) cmd_stop "$@" ;;
set-host) cmd_set_host "$@" ;;
set-service) cmd_set_service "$@" ;;
wait-status) cmd_wait_status "$@" ;;
show) cmd_show "$@" ;;
command) cmd_command "$@" ;;
status-data) cmd_status_data "$@" ;;
web) cmd_web "$@" ;;
watch) cmd_watch "$@" ;;
-h | --help | help) help_text ;;
*) die "unknown command $command (start, stop, set-host, set-service, wait-status, show, command, status-data, web)" ;;
esac
