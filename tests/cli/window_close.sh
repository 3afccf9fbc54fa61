#!/usr/bin/env bash
# Under a virtual X server the game opens a window, runs, and quits cleanly when the window is
# closed; the quit notice reaches the scene's components.
set -u
exe="$1"; closer="$2"; out="$3"
rm -rf "$out"; mkdir -p "$out"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# SDL's video start-up loads libdbus, which keeps a little memory for the life of the process.
export ASAN_OPTIONS="fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp"
xvfb-run -a -s "-screen 0 1280x720x24" bash -c "
  \"$exe\" --scene Demo --size 800x450 --data-dir \"$out/data\" > \"$out/game.txt\" 2>&1 &
  pid=\$!
  \"$closer\" Thrustfall 30 || { kill \$pid; exit 3; }
  wait \$pid
" 
rc=$?
cat "$out/game.txt"
if [ $rc -ne 0 ]; then echo "game exited with $rc"; exit 1; fi
grep -q "Quit notice received by World" "$out/data/thrustfall.log" || { echo "no quit notice in the log"; exit 1; }
echo "window closed cleanly"
