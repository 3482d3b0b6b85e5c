#!/usr/bin/env bash
# The desktop lyrics bar's cost: processor time while a word-timed song plays with the bar
# shown, against `mpv --no-video` on the same file and against the program with the bar
# hidden; with the bar shown and the song
# stopped after playing, against a bare Qt window; and the memory the bar takes, the same
# stopped program with the bar hidden as the baseline.
#
#   desktop_lyrics_cpu.sh BUILD [SECONDS]
#
# BUILD is a build folder holding src/tovrik and bench/bare_window. Needs an X display
# and a session bus (the song is stopped through the program's MPRIS service), e.g.
#   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- desktop_lyrics_cpu.sh build-bench
#
# Processor time is the run time of every thread of the process in nanoseconds
# (/proc/PID/task/*/schedstat) over SECONDS (default 30) after a 3-second start. Memory
# is the process's resident and private anonymous memory (/proc/PID/smaps_rollup).
# Prints one line per figure: "NAME VALUE UNIT".
set -euo pipefail

build=${1:?usage: desktop_lyrics_cpu.sh BUILD [SECONDS]}
seconds=${2:-30}
settle=3
for tool in ffmpeg mpv playerctl; do
    command -v "$tool" >/dev/null || {
        echo "desktop_lyrics_cpu.sh: $tool is missing" >&2
        exit 1
    }
done
[ -n "${DISPLAY:-}" ] && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || {
    echo "desktop_lyrics_cpu.sh: needs an X display and a session bus" >&2
    exit 1
}

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

song_seconds=$((2 * (seconds + settle) + 20))
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=$song_seconds" -ac 2 \
    "$work/song.mp3"
# Lines of four words each with <mm:ss.xx> tags, a new line every 0.3 to 2 s.
awk -v end=$(((song_seconds - 1) * 1000)) '
    function tag(t) { return sprintf("%02d:%02d.%02d", int(t / 60000), int(t / 1000) % 60, int(t / 10) % 100) }
    BEGIN {
        srand(7)
        for (t = 1000; t < end; t = next_t) {
            next_t = t + 310 + int(rand() * 169) * 10
            printf "[%s]", tag(t)
            for (w = 0; w < 4; ++w)
                printf "<%s>word%d ", tag(t + int((next_t - t) * w / 40) * 10), ++n
            printf "<%s>\r\n", tag(next_t - 10)
        }
    }' >"$work/song.lrc"

# run_time PID: nanoseconds every thread of the process has run so far.
run_time() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s }'; }
# percent PID: % of one core over the next $seconds.
percent() {
    local before after
    before=$(run_time "$1")
    sleep "$seconds"
    after=$(run_time "$1")
    awk -v d=$((after - before)) -v s="$seconds" 'BEGIN { printf "%.3f", d / 1e9 / s * 100 }'
}
# memory PID: resident and private anonymous kB.
memory() {
    awk '/^Rss:/ { r = $2 } /^Anonymous:/ { a = $2 } END { print r, a }' /proc/"$1"/smaps_rollup
}

# program SHOWN: starts the program with the song, the bar shown or not; sets pid.
program() {
    local folder=$work/program-$1
    mkdir -p "$folder"
    cp "$build/src/tovrik" "$folder/tovrik"
    cp "$work/song.mp3" "$work/song.lrc" "$folder/"
    printf '[DesktopLyrics]\nShown=%s\n' "$1" >"$folder/Tovrik选项.ini"
    (cd "$folder" && exec ./tovrik "$folder/song.mp3") >/dev/null 2>&1 &
    pid=$!
    sleep "$settle"
    kill -0 "$pid" 2>/dev/null || {
        echo "desktop_lyrics_cpu.sh: the program ended before it could be measured" >&2
        exit 1
    }
}
stop_song() {
    playerctl --player=tovrik stop
    sleep 1
}
end() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

program true
echo "playing_with_bar $(percent "$pid") %"
stop_song
echo "stopped_with_bar $(percent "$pid") %"
read -r rss anon <<<"$(memory "$pid")"
end
program false
echo "playing_without_bar $(percent "$pid") %"
stop_song
echo "stopped_without_bar $(percent "$pid") %"
read -r rss_without anon_without <<<"$(memory "$pid")"
end
echo "bar_rss $((rss - rss_without)) kB"
echo "bar_anonymous $((anon - anon_without)) kB"

mpv --no-video --ao=null --no-config --really-quiet "$work/song.mp3" &
pid=$!
sleep "$settle"
echo "mpv_playing $(percent "$pid") %"
end
"$build/bench/bare_window" &
pid=$!
sleep "$settle"
echo "bare_window $(percent "$pid") %"
end
