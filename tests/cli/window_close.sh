#!/usr/bin/env bash
# Under a virtual X server the game opens a window, runs, and quits cleanly when the window is
# closed; the quit notice reaches the scene's components.
set -u
exe="$1"; closer="$2"; out="$3"
rm -rf "$out"; mkdir -p "$out"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# SDL's video start-up loads libdbus and Mesa, which keep a little memory for the life of the process.
export ASAN_OPTIONS="fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp"
# Xvfb picks a free display itself (-displayfd), so parallel runs on one machine never collide.
exec 3> "$out/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp > "$out/xvfb.txt" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$out/display")"
"$exe" --scene Demo --size 800x450 --data-dir "$out/data" > "$out/game.txt" 2>&1 &
pid=$!
if ! "$closer" Thrustfall 30; then kill $pid; cat "$out/game.txt"; exit 1; fi
wait $pid
rc=$?
cat "$out/game.txt"
if [ $rc -ne 0 ]; then echo "game exited with $rc"; exit 1; fi
grep -q "Quit notice received by World" "$out/data/thrustfall.log" || { echo "no quit notice in the log"; exit 1; }
echo "window closed cleanly"
