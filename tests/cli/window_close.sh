#!/usr/bin/env bash
# Under a virtual X server the game opens a window, runs, and quits cleanly when the window is
# closed; the quit notice reaches the scene's components.
set -u
exe="$1"; closer="$2"; out="$3"
rm -rf "$out"; mkdir -p "$out"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# SDL's video start-up loads libdbus and Mesa, which keep a little memory for the life of the process;
# their suppressions only match with slow unwinding in malloc.
export ASAN_OPTIONS="fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp"
# Mesa's LLVM rasterizer registers its compiled code while holding the unwinder's lock and allocates
# there; slow unwinding inside that allocation waits on the same lock for ever. The plain rasterizer
# has no shader compiler.
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=softpipe DRAW_USE_LLVM=0

game=""; xvfb=""
stop() {
  # Every process this test started goes, whatever the way out.
  [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap stop EXIT
fail() { echo "FAIL: $*"; [ -f "$out/game.txt" ] && cat "$out/game.txt"; exit 1; }

# Xvfb picks a free display itself (-displayfd), so parallel runs on one machine never collide.
exec 3> "$out/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp > "$out/xvfb.txt" 2>&1 &
xvfb=$!
# Each stage has its own bound, all of them together well inside the test's time limit, so a slow or
# hung stage is named here. Under a fully loaded machine a sanitized start takes several times longer.
for _ in $(seq 200); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || fail "Xvfb did not start within 20 s"
export DISPLAY=":$(head -n1 "$out/display")"

"$exe" --scene Demo --size 800x450 --data-dir "$out/data" > "$out/game.txt" 2>&1 &
game=$!
timeout -k 2 45 "$closer" Thrustfall 40 > "$out/closer.txt" 2>&1 ||
  fail "the window did not open or did not take the close request within 45 s: $(cat "$out/closer.txt")"

# The game has a few seconds to quit after the close request; a hang fails here, not at ctest's limit.
for _ in $(seq 200); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game" 2>/dev/null && fail "the game hung after the window was closed (still running 20 s later)"
wait "$game"; rc=$?; game=""
cat "$out/game.txt"
[ $rc -eq 0 ] || fail "game exited with $rc"
grep -q "Quit notice received by World" "$out/data/thrustfall.log" || fail "no quit notice in the log"
echo "window closed cleanly"
