#!/usr/bin/env bash
# Processor time used while one song plays: the program (player timer at 500 ms, lyrics
# window beside it) against `mpv --no-video` playing the same file, and the program with
# no song as a baseline. Both players use the same audio output path (the default
# output, falling back to the null output on a machine without a sound card).
#
#   player_cpu.sh PROGRAM [SECONDS]      needs an X display, e.g. xvfb-run -a player_cpu.sh ...
#
# Each run is measured over SECONDS (default 30) after a 3-second start, from the
# utime + stime of /proc/PID/stat (all threads of the process).
set -euo pipefail

program=${1:?usage: player_cpu.sh PROGRAM [SECONDS]}
seconds=${2:-30}
settle=3
if [ -z "${DISPLAY:-}" ]; then
    echo "player_cpu.sh: no X display; run it as: xvfb-run -a $0 $*" >&2
    exit 1
fi
for tool in ffmpeg mpv; do
    command -v "$tool" >/dev/null || {
        echo "player_cpu.sh: $tool is missing (scripts/install-deps --bench)" >&2
        exit 1
    }
done

work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

song=$work/song.mp3
ffmpeg -nostdin -loglevel error -f lavfi \
    -i "sine=frequency=440:duration=$((seconds + settle + 10))" -ac 2 "$song"
# The program keeps its list file beside itself: a copy in the scratch folder keeps the
# real one untouched.
cp "$program" "$work/tovrik"

ticks=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure LABEL COMMAND...: starts the command, waits, measures, stops it.
measure() {
    local label=$1
    shift
    "$@" >/dev/null 2>&1 &
    pid=$!
    sleep "$settle"
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "$label: ended before it could be measured" >&2
        exit 1
    fi
    local before after
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    awk -v label="$label" -v used=$((after - before)) -v hz="$ticks" -v s="$seconds" \
        'BEGIN { printf "%-34s %7.2f s CPU in %d s = %5.2f %% of one core\n",
                 label, used / hz, s, used / hz / s * 100 }'
}

measure "tovrik, no song" "$work/tovrik"
measure "tovrik, playing song.mp3" "$work/tovrik" "$song"
measure "mpv --no-video, playing song.mp3" mpv --no-video --no-config \
    --audio-fallback-to-null=yes --really-quiet "$song"
