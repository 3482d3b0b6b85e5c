#!/usr/bin/env bash
# Starts or stops a private sound server for the tests, with everything it keeps in DIR:
#   sound_server.sh start pipewire|pipewire-dummy|pulseaudio DIR
#   sound_server.sh stop DIR
# PipeWire needs a session bus (WirePlumber exits without one) and keeps its runtime,
# state and configuration folders private, so the machine's own server and WirePlumber's
# remembered routes never mix in. Both servers get the same devices: an output `speakers`
# and an input `microphone`, each set as the default (without a configured default,
# PipeWire would take any new source as the default input, and WirePlumber drops its
# fallback output as soon as another sink appears). Ready when the defaults are in place.
# `pipewire-dummy` is PipeWire as on a machine without sound devices: only the dummy output
# that its PulseAudio service keeps while no other sink exists, and no default chosen.
set -euo pipefail

stop() {
  local dir=$1 pidfile
  for pidfile in "$dir"/*.pid; do
    [ -e "$pidfile" ] || continue
    kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile"
  done
}

# Starts a daemon in the background with its output in DIR/NAME.log and its pid in DIR/NAME.pid;
# nothing stays attached to our output, so CTest does not wait for the daemon's end.
spawn() {
  local dir=$1 name=$2
  shift 2
  setsid "$@" </dev/null >"$dir/$name.log" 2>&1 &
  echo $! >"$dir/$name.pid"
}

# Waits until `pactl info` has a line matching PATTERN; false after 10 s.
wait_for() {
  for _ in $(seq 200); do
    pactl info 2>/dev/null | grep -q "$1" && return 0
    sleep 0.05
  done
  return 1
}

# Waits until the socket PATH exists; false after 10 s.
wait_socket() {
  for _ in $(seq 200); do
    [ -S "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

start() {
  local kind=$1 dir=$2 ready
  [ -d "$dir" ] && stop "$dir"
  rm -rf "$dir"
  mkdir -p -m 700 "$dir" "$dir/runtime" "$dir/state" "$dir/config"
  export XDG_RUNTIME_DIR=$dir/runtime XDG_STATE_HOME=$dir/state XDG_CONFIG_HOME=$dir/config
  export PIPEWIRE_RUNTIME_DIR=$dir/runtime PULSE_SERVER=unix:$dir/runtime/pulse/native
  case $kind in
    pipewire | pipewire-dummy)
      dbus-daemon --session --fork --print-pid --address="unix:path=$dir/runtime/bus" \
        >"$dir/dbus.pid"
      export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/runtime/bus
      spawn "$dir" pipewire pipewire
      # WirePlumber and the PulseAudio service give up when PipeWire is not there yet.
      wait_socket "$dir/runtime/pipewire-0" || true
      spawn "$dir" wireplumber wireplumber
      spawn "$dir" pipewire-pulse pipewire-pulse
      # A default output shows that WirePlumber runs: its fallback sink, or a sink some
      # client made in the meantime (a route rebuilt after a restart).
      ready='^Default Sink: [[:alnum:]_]'
      if [ "$kind" = pipewire-dummy ]; then
        wait_for '^Default Sink: auto_null$' && wait_for '^Default Source: auto_null.monitor$' &&
          return 0
        fail "$kind" "$dir"
      fi
      ;;
    pulseaudio)
      cat >"$dir/config/default.pa" <<'PA'
load-module module-native-protocol-unix
PA
      # Without shared memory: PulseAudio 16 aborts now and then when a sink that clients'
      # memfd blocks went through is unloaded (memblock.c:780, "Assertion
      # 'pa_atomic_load(&b->pool->stat.n_imported) > 0' failed"), which takes every later
      # test's server away. Samples then travel over the socket, as they do to remote clients.
      spawn "$dir" pulseaudio pulseaudio -n -F "$dir/config/default.pa" --daemonize=no \
        --exit-idle-time=-1 --use-pid-file=no --log-target=stderr --disable-shm=yes
      ready='^Server Name: '
      ;;
    *)
      echo "unknown sound server: $kind" >&2
      exit 2
      ;;
  esac
  if wait_for "$ready" &&
    pactl load-module module-null-sink sink_name=speakers \
      sink_properties=device.description=Speakers >/dev/null &&
    pactl load-module module-remap-source master=speakers.monitor source_name=microphone \
      source_properties=device.description=Microphone >/dev/null &&
    pactl set-default-sink speakers && pactl set-default-source microphone &&
    wait_for '^Default Sink: speakers$' && wait_for '^Default Source: microphone$'; then
    return 0
  fi
  fail "$kind" "$dir"
}

fail() {
  echo "the $1 server did not come up with its devices; its logs:" >&2
  tail -n 20 "$2"/*.log >&2 || true
  stop "$2"
  exit 1
}

case ${1:-} in
  start) start "$2" "$3" ;;
  stop) stop "$2" ;;
  *)
    echo "usage: $0 start pipewire|pipewire-dummy|pulseaudio DIR | stop DIR" >&2
    exit 2
    ;;
esac
