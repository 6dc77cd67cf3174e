# SPDX-License-Identifier: GPL-3.0-or-later
# Shared helpers of the whole-program tests: a private X server, a private home, and the
# program started and driven from the keyboard.
set -euo pipefail

PROGRAM=$1
WORK=$(mktemp -d)
XVFB_PID=
WM_PID=
cleanup() {
  local pid
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$WORK/app.log" ] && sed 's/^/  program: /' "$WORK/app.log" >&2
  exit 1
}

# -noreset: a server whose last client goes (the program killed, or ended) otherwise resets,
# and a program started during the reset cannot connect.
start_x() {
  exec 3> "$WORK/display"
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 200); do [ -s "$WORK/display" ] && break; sleep 0.05; done
  [ -s "$WORK/display" ] || fail "the X server did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$(head -n1 "$WORK/display")"
  export QT_QPA_PLATFORM=xcb
}

# A window manager on that server, as on a desktop: it gives a new window the keyboard and
# places, sizes and frames it. Openbox runs with its shipped defaults and no session manager.
start_wm() {
  openbox --sm-disable > "$WORK/wm.log" 2>&1 &
  WM_PID=$!
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  fail "the window manager did not start: $(cat "$WORK/wm.log")"
}

export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_STATE_HOME="$HOME/.local/state"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
DAT="$XDG_CONFIG_HOME/inkwick/Inkwick.dat"
HTM="$XDG_STATE_HOME/inkwick/Inkwick.htm"
BLOG="$WORK/blog"

# Starts the program in the background; its id is in $APP.
launch() { "$PROGRAM" > "$WORK/app.log" 2>&1 & APP=$!; }

# Waits for a window whose title matches, gives it the focus; its id is in $WIN.
# A search that meets a window going away fails with BadWindow: look again until the deadline.
window() {
  local deadline=$((SECONDS + 20))
  WIN=
  until WIN=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) && [ -n "$WIN" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no window '$1'"
    sleep 0.1
  done
  xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN"
  sleep 0.3
}

# Waits for a window whose title matches and that the window manager has made active,
# without giving it the focus itself; its id is in $WIN.
active() {
  local deadline=$((SECONDS + 20))
  WIN=
  until WIN=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) && [ -n "$WIN" ] &&
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$WIN" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no active window '$1'"
    sleep 0.1
  done
}

# True when window $1 lies inside window $2: each window's parent, up to the root.
inside() {
  local id=$1 parent
  while parent=$(xwininfo -id "$id" -tree 2>/dev/null |
    sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p') && [ -n "$parent" ] && [ "$parent" != 0x0 ]; do
    [ $((parent)) -eq $(($2)) ] && return 0
    id=$parent
  done
  return 1
}

# Waits for the live preview's window inside the main window ($MAIN); its id is in $LIVE.
embedded() {
  local deadline=$((SECONDS + 60)) id
  LIVE=
  while [ "$SECONDS" -lt "$deadline" ]; do
    for id in $(xdotool search --onlyvisible --name "^Live Preview$" 2>/dev/null); do
      inside "$id" "$MAIN" && { LIVE=$id; return 0; }
    done
    sleep 0.2
  done
  xwininfo -root -tree >&2
  fail "no live preview window inside the main window"
}

keys() { xdotool key --clearmodifiers --delay 60 "$@"; }
typed() { xdotool type --delay 20 "$1"; }

# Waits until the program has ended; its exit code is in $STATUS.
ended() {
  for _ in $(seq 200); do kill -0 "$APP" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$APP" 2>/dev/null && fail "the program did not end"
  STATUS=0; wait "$APP" || STATUS=$?
}

value() { # a key of the settings file
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get(sys.argv[2], "<absent>"))' "$DAT" "$1"
}
