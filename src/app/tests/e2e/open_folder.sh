#!/usr/bin/env bash
# End to end, in a real X server: the built program starts over an empty data folder, the user types a picture
# folder (which also holds a named pipe) into the path box and presses Enter, the folder's thumbnails are
# painted, the user closes the window with its close button; the program must end with code 0 and its catalogue
# must hold the pictures.
# Usage: open_folder.sh <Mirelto> <mirelto_test_pictures>
set -euo pipefail

program=$1
write_pictures=$2
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z "${DISPLAY:-}" || "${MLT_E2E_INSIDE:-}" != 1 ]]; then
  exec env MLT_E2E_INSIDE=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi

work=$(mktemp -d)
[[ -n "${MLT_E2E_KEEP:-}" ]] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/pictures" "$work/run"
chmod 700 "$work/run"
"$write_pictures" "$work/pictures" 4
# A named pipe with a picture's name, as a stalled mount would hold it: reading it must block nothing.
mkfifo "$work/pictures/pipe.jpg"
# A user who has run the program before: no first-run dialog waits in front of the window.
printf '[FirstRun]\nFirst:=1\n' > "$work/data/config.ini"
shots=${MLT_SCREENSHOT_DIR:-$work}

fail() {
  echo "FAILED: $*" >&2
  [[ -n "${window:-}" ]] && xwd -silent -id "$window" > "$work/failed.xwd" 2>/dev/null \
    && python3 "$here/xwd_picture.py" png "$work/failed.xwd" "$shots/e2e_failed.png" || true
  if [[ -n "${pid:-}" ]]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  exit 1
}

# Polls the condition every 100 ms until it holds or the seconds have passed.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

MIRELTO_DATA_DIR="$work/data" XDG_RUNTIME_DIR="$work/run" MLT_MESSAGE_BOX_LOG="$work/message-boxes.txt" \
  "$program" > "$work/program.log" 2>&1 &
pid=$!

# The main window: the program's widest shown window (the start-up notice comes and goes before it).
find_main_window() {
  local candidate size
  for candidate in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    [[ "$(xdotool getwindowname "$candidate" 2>/dev/null)" == Mirelto ]] || continue
    size=$(xdotool getwindowgeometry "$candidate" 2>/dev/null | awk '/Geometry/ {print $2}')
    if [[ -n "$size" ]] && ((${size%x*} >= 800)); then
      window=$candidate
      width=${size%x*}
      height=${size#*x}
      return 0
    fi
  done
  return 1
}
wait_for 30 find_main_window || fail "the main window did not show"
# It starts maximised even though no window manager runs to place it.
maximised() { find_main_window && ((width == 1280 && height == 1024)); }
wait_for 10 maximised || fail "the main window did not start maximised: ${width}x${height}"

# The path box lies on the history row, right of the left pane; its text is typed and confirmed with Enter.
settled() { kill -0 "$pid" && xwd -silent -id "$window" > "$work/start.xwd"; }
wait_for 10 settled || fail "the program ended at start-up"
# No window manager runs: the window gets the keyboard as a desktop would give it to the window clicked.
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 420 162 click 1
sleep 0.2
xdotool key End
xdotool key --repeat 16 --delay 5 BackSpace
xdotool type --delay 5 "$work/pictures"
xwd -silent -id "$window" > "$work/typed.xwd" && python3 "$here/xwd_picture.py" png "$work/typed.xwd" "$shots/e2e_typed.png"
xdotool key Return

# Thumbnails are painted when the grid (right of the left pane, below the history row) shows the colours of the
# pictures' bands (as mirelto_test_pictures draws them).
grid_left=215
grid_top=190
grid_right=$((width - 230))
grid_bottom=$((height - 140))
thumbnails_painted() {
  xwd -silent -id "$window" > "$work/grid.xwd" || return 1
  local near
  near=$(python3 "$here/xwd_picture.py" near "$work/grid.xwd" $grid_left $grid_top $grid_right $grid_bottom \
    200,40,120 235,13,31 14,242,198 49,215,109)
  ((near > 4000))
}
wait_for 30 thumbnails_painted || fail "no thumbnails were painted"
python3 "$here/xwd_picture.py" png "$work/grid.xwd" "$shots/e2e_thumbnails.png"

# The caption's close button, at the window's top right corner.
xdotool mousemove --window "$window" $((width - 14)) 13 click 1
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_for 30 ended || fail "the program did not end after its window was closed"
status=0
wait "$pid" || status=$?
pid=
((status == 0)) || fail "the program ended with code $status: $(tail -5 "$work/program.log")"

count=$(python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("select count(*) from PICTURE_INFO").fetchone()[0])' "$work/data/MltTb.db")
((count == 4)) || fail "the catalogue holds $count pictures, not 4"
echo "thumbnails painted, window closed with code 0, 4 pictures catalogued"
