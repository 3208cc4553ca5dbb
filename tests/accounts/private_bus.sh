#!/bin/sh
# Runs a command on a session bus of its own that offers no services and
# activates none, with its own runtime and data directories, so a keyring
# daemon started by the command is the only Secret Service it can reach.
set -eu
dir=$(mktemp -d /tmp/tavin-private-bus.XXXXXX)
trap 'kill "$bus_pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
mkdir -p "$dir/run" "$dir/home/.local/share/keyrings"
chmod 700 "$dir/run"
cat >"$dir/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$dir/bus.conf" --nofork --print-address=3 3>"$dir/address" &
bus_pid=$!
for _ in $(seq 100); do [ -s "$dir/address" ] && break; sleep 0.05; done
[ -s "$dir/address" ] || exit 77
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/address")
export DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$dir/run" HOME="$dir/home"
export XDG_DATA_HOME="$dir/home/.local/share" XDG_CONFIG_HOME="$dir/home/.config"
unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
"$@"
